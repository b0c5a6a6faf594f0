// The login window's texts and the tray menu's entries as the Linux shell shows them: the
// core's CP936 bytes turned into the UTF-8 a player reads, against the tables the core and the
// Windows shell's tests share.
#include "core/windows/LoginTexts.h"
#include "core/windows/TrayMenu.h"
#include "gtk/app/TextCodec.h"

#include "common/LoginTextCases.h"
#include "common/TrayMenuCases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kFixtures = std::string(GS_SOURCE_DIR) + "/tests/fixtures";

TEST(FixedTexts, LoginTextsReadAsTheTableSays) {
    const auto cases = gstest::LoadLoginTextCases(kFixtures + "/texts/login.txt");
    const struct {
        const char* name;
        gs::LoginText which;
    } names[] = {
        {"minimise_tip", gs::LoginText::MinimiseTip},
        {"close_tip", gs::LoginText::CloseTip},
        {"close_question", gs::LoginText::CloseQuestion},
        {"close_question_caption", gs::LoginText::CloseQuestionCaption},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        const gstest::LoginTextCase c = gstest::LoginTextNamed(cases, n.name);
        EXPECT_EQ(gsgtk::TextCodec::Utf8FromCp936(gs::TextOf(n.which)), c.utf8);
        // The table's two columns are one text.
        EXPECT_EQ(gsgtk::TextCodec::Cp936FromUtf8(c.utf8), c.cp936);
    }
}

TEST(FixedTexts, TrayMenuEntriesReadAsTheTableSays) {
    const auto cases = gstest::LoadTrayMenuCases(kFixtures + "/tray/menu.txt");
    ASSERT_EQ(cases.size(), std::size(gs::kTrayMenu));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(gsgtk::TextCodec::Utf8FromCp936(gs::kTrayMenu[c.position - 1].text), c.utf8);
        EXPECT_EQ(gsgtk::TextCodec::Cp936FromUtf8(c.utf8), c.cp936);
    }
}

}  // namespace
