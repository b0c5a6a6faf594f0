// gameshell-check for Linux: the core's checker over LinuxSkinSource; file names and report
// text converted between CP936 and UTF-8 with iconv.
#include "LinuxSkinSource.h"
#include "core/app/check/CheckCommand.h"

#include <iostream>
#include <sys/stat.h>

namespace {

// stat follows symbolic links, so a link to a folder passes; a path that cannot be stat'ed is not
// a folder.
bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Used for settings and report text; bytes that are not valid CP936 come out as '?'.
std::string Utf8(const std::string& cp936) { return gscheck::Convert(cp936, "UTF-8", "CP936"); }

}  // namespace

// The steps run in a fixed order: help and usage errors first, then listings that need no
// installation, then the folder check, then settings or layout printing, and last the skin check,
// whose findings decide the exit code.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string program = "gameshell-check";
    const gs::CheckArguments parsed = gs::CheckCommand::Parse(args);
    using Action = gs::CheckArguments::Action;
    if (parsed.action == Action::Help) {
        std::cout << gs::CheckCommand::Usage(program);
        return gs::CheckCommand::kClean;
    }
    if (parsed.action == Action::UsageError) {
        std::cerr << program << ": " << parsed.error << "\n" << gs::CheckCommand::Usage(program);
        return gs::CheckCommand::kUsage;
    }
    if (const std::optional<std::string> listing = gs::CheckCommand::ProgramListing(parsed)) {
        std::cout << *listing << std::flush;
        return gs::CheckCommand::kClean;
    }
    // Both folders must exist before any source is built; if either fails, the program ends with
    // the usage exit code.
    for (const std::string& folder : {parsed.installation, parsed.exe_folder}) {
        if (!IsFolder(folder)) {
            std::cerr << program << ": " << folder << " is not a folder\n";
            return gs::CheckCommand::kUsage;
        }
    }
    gscheck::LinuxSkinSource source(parsed.installation, parsed.exe_folder);
    if (parsed.action != Action::Check) {
        // A file the reader rejects leaves the store empty, as it leaves the shell's.
        ConfigStore store;
        // The return value is not checked, so whatever the store holds is printed.
        source.ReadConfig(store);
        if (parsed.action == Action::PrintSettings)
            std::cout << gs::CheckCommand::SettingsListing(store.Values(), Utf8);
        else
            std::cout << gs::CheckCommand::LayoutListing(
                gs::CheckCommand::Layout(store, parsed.layout_width, parsed.layout_height));
        return gs::CheckCommand::kClean;
    }
    const std::vector<gs::SkinFinding> findings = gs::SkinCheck(source).Run();
    // The report is converted from CP936 before printing; the exit code comes from the findings,
    // not from the printing.
    std::cout << Utf8(gs::CheckCommand::Report(findings, parsed.installation));
    return gs::CheckCommand::ExitCode(findings);
}
