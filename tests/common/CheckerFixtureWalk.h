#pragma once
// The skin checker against the configuration fixture table, for either shell: the checker
// reads config.xml exactly as the shell's own reader does, calls a file broken only when that
// reader rejects it, and prints the reader's settings. The shell's part comes as Shell:
//   Shell::Folder                  an empty temporary folder: Path(), Write(name, bytes)
//   Shell::Join(folder, name)      the path of a file in a folder
//   Shell::ReadWithShell(path, store)   the shell's reader on config.xml
//   Shell::Source                  the checker's skin source, made from (skin folder, exe folder)
//   Shell::Utf8(cp936)             the checker's conversion for printing

#include "ConfigFixtures.h"
#include "core/app/ConfigStore.h"
#include "core/app/check/CheckCommand.h"
#include "core/app/check/SkinCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gstest {

inline bool Reports(const std::vector<gs::SkinFinding>& findings, gs::SkinFinding::Kind kind) {
    for (const auto& f : findings)
        if (f.kind == kind) return true;
    return false;
}

template <class Shell>
void CheckerAgreesWithTheShellsReader(const std::string& fixtures) {
    const auto cases = LoadConfigCases(fixtures);
    ASSERT_GE(cases.size(), 15u);
    int rejected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        typename Shell::Folder dir;
        if (c.input != "-") dir.Write("config.xml", ReadFileBytes(Shell::Join(fixtures, c.input)));
        ConfigStore by_reader;
        const bool accepted = Shell::ReadWithShell(Shell::Join(dir.Path(), "config.xml"), by_reader);
        rejected += !accepted;

        typename Shell::Source source(dir.Path(), dir.Path());
        const auto findings = gs::SkinCheck(source).Run();
        EXPECT_EQ(Reports(findings, gs::SkinFinding::Kind::NoConfig), !accepted);
        // A file both readers take is not an encoding problem either.
        if (accepted) {
            EXPECT_FALSE(Reports(findings, gs::SkinFinding::Kind::Encoding));
        }

        // --print-settings gives the fixture's map.
        ConfigStore by_checker;
        EXPECT_EQ(source.ReadConfig(by_checker), accepted);
        const auto want = LoadExpectedMap(Shell::Join(fixtures, c.expected));
        EXPECT_EQ(MapDifferences(want, by_checker.Values()), "");
        EXPECT_EQ(gs::CheckCommand::SettingsListing(by_checker.Values(), Shell::Utf8),
                  gs::CheckCommand::SettingsListing(want, Shell::Utf8));
    }
    EXPECT_GE(rejected, 5);  // the table has both kinds
}

}  // namespace gstest
