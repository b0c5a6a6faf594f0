#include "core/app/check/CheckCommand.h"

namespace gs {

CheckArguments CheckCommand::Parse(const std::vector<std::string>& args) {
    CheckArguments r;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help" || a == "/?") {
            r.action = CheckArguments::Action::Help;
            return r;
        }
        if (a == "--exe-dir") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                r.error = "--exe-dir needs a folder";
                return r;
            }
            r.exe_folder = args[++i];
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            r.error = "unknown option " + a;
            return r;
        } else if (r.installation.empty() && !a.empty()) {
            r.installation = a;
        } else {
            r.error = "only one installation folder can be checked at a time";
            return r;
        }
    }
    if (r.installation.empty()) {
        r.error = "no installation folder given";
        return r;
    }
    if (r.exe_folder.empty()) r.exe_folder = r.installation;
    r.action = CheckArguments::Action::Check;
    return r;
}

std::string CheckCommand::Usage(const std::string& program) {
    return "usage: " + program + " [--exe-dir FOLDER] INSTALLATION\n"
           "Checks a gameshell installation (the folder with config.xml and data) and reports every\n"
           "setting the shell would read wrongly, every image it could not load and every button\n"
           "that would sit badly. The game window's band is checked at 1000 and 1920 pixels wide.\n"
           "--exe-dir names the folder of the shell's executable, where the login background is\n"
           "looked for (default: the installation folder).\n"
           "Exit code: 0 clean, 1 findings, 2 usage error.\n";
}

std::string CheckCommand::Report(const std::vector<SkinFinding>& findings, const std::string& installation) {
    std::string out;
    for (const SkinFinding& f : findings) out += std::string(FindingKindName(f.kind)) + ": " + f.text + "\n";
    if (findings.empty())
        out += installation + ": no findings\n";
    else
        out += installation + ": " + std::to_string(findings.size()) + (findings.size() == 1 ? " finding\n" : " findings\n");
    return out;
}

}  // namespace gs
