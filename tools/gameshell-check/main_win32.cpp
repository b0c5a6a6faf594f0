// gameshell-check.exe: files through the C run time with ANSI paths, config.xml through
// the same MSXML reader the shell uses, report text in the ANSI code page.
#include "Win32SkinSource.h"
#include "core/app/check/CheckCommand.h"
#include "win32/Win32.h"
#include "win32/framework/ComSession.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>

namespace {

bool IsFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string program = "gameshell-check";
    const gs::CheckArguments parsed = gs::CheckCommand::Parse(args);
    if (parsed.action == gs::CheckArguments::Action::Help) {
        std::cout << gs::CheckCommand::Usage(program);
        return gs::CheckCommand::kClean;
    }
    if (parsed.action == gs::CheckArguments::Action::UsageError) {
        std::cerr << program << ": " << parsed.error << "\n" << gs::CheckCommand::Usage(program);
        return gs::CheckCommand::kUsage;
    }
    if (const std::optional<std::string> listing = gs::CheckCommand::ProgramListing(parsed)) {
        ::_setmode(::_fileno(stdout), _O_BINARY);  // line ends as on Linux
        std::fwrite(listing->data(), 1, listing->size(), stdout);
        std::fflush(stdout);
        return gs::CheckCommand::kClean;
    }
    for (const std::string& folder : {parsed.installation, parsed.exe_folder}) {
        if (!IsFolder(folder)) {
            std::cerr << program << ": " << folder << " is not a folder\n";
            return gs::CheckCommand::kUsage;
        }
    }
    const ComSession com;  // MSXML is a COM object
    gscheck::Win32SkinSource source(parsed.installation, parsed.exe_folder);
    if (parsed.action != gs::CheckArguments::Action::Check) {
        // A file the reader rejects leaves the store empty, as it leaves the shell's.
        ConfigStore store;
        source.ReadConfig(store);
        std::string out;
        if (parsed.action == gs::CheckArguments::Action::PrintSettings)
            out = gs::CheckCommand::SettingsListing(store.Values(), gscheck::Utf8FromCp936);
        else
            out = gs::CheckCommand::LayoutListing(
                gs::CheckCommand::Layout(store, parsed.layout_width, parsed.layout_height));
        // Line ends as on Linux, so both checkers print the same bytes.
        ::_setmode(::_fileno(stdout), _O_BINARY);
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
        return gs::CheckCommand::kClean;
    }
    const std::vector<gs::SkinFinding> findings = gs::SkinCheck(source).Run();
    std::cout << gs::CheckCommand::Report(findings, parsed.installation) << std::flush;
    return gs::CheckCommand::ExitCode(findings);
}
