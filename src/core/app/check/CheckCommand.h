#pragma once
// The command-line face of the skin checker, shared by its Linux and Windows programs:
// argument rules, the report text and the exit code.

#include "core/app/check/SkinCheck.h"

#include <string>
#include <vector>

namespace gs {

struct CheckArguments {
    enum class Action { Check, Help, UsageError };
    Action action = Action::UsageError;
    std::string installation;  // folder holding config.xml and data
    std::string exe_folder;    // where the shell's executable sits; defaults to installation
    std::string error;         // for UsageError
};

class CheckCommand {
public:
    static constexpr int kClean = 0, kFindings = 1, kUsage = 2;

    // Arguments after the program name.
    static CheckArguments Parse(const std::vector<std::string>& args);
    static std::string Usage(const std::string& program);
    // One line per finding, then a closing line.
    static std::string Report(const std::vector<SkinFinding>& findings, const std::string& installation);
    static int ExitCode(const std::vector<SkinFinding>& findings) { return findings.empty() ? kClean : kFindings; }
};

}  // namespace gs
