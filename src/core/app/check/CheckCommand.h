#pragma once
// The command-line face of the skin checker, shared by its Linux and Windows programs:
// argument rules, the report text and the exit code.

#include "core/app/ConfigStore.h"
#include "core/app/check/SkinCheck.h"
#include "core/controls/Rect.h"
#include "core/windows/MonitorChoice.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gs {

struct CheckArguments {
    enum class Action { Check, PrintSettings, PrintLayout, PrintKeys, PrintMethods, PrintPlacement, Help, UsageError };
    Action action = Action::UsageError;
    std::string installation;   // folder holding config.xml and data ("." for the print actions
                                // that read one, empty for those that do not)
    std::string exe_folder;     // where the shell's executable sits; defaults to installation
    int layout_width = 0;       // PrintLayout: the game window's client width
    int layout_height = -1;     // and its height when given as WIDTHxHEIGHT, else -1
    Monitor placement_monitor;  // PrintPlacement: the monitor's work area and bounds
    std::string error;          // for UsageError
};

// One element a window places: the game window's band buttons by their configuration
// name ("closebtn"), its title, picture, corner image and page, the login window's controls.
struct LaidOutElement {
    std::string name;
    Box box;
    bool hidden = false;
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

    // "key=value" a line in the store's order, keys and values through `to_utf8`; a
    // newline in them is written \n and a backslash \\, so every setting stays one line.
    static std::string SettingsListing(const ConfigStore::Map& values,
                                       const std::function<std::string(const std::string&)>& to_utf8);
    // What the shell places for a game window `width` pixels wide (the page too when
    // `height` is not negative), then the login window's controls.
    static std::vector<LaidOutElement> Layout(ConfigStore& config, int width, int height);
    // "name x y width height", with " hidden" after a control the shell hides.
    static std::string LayoutListing(const std::vector<LaidOutElement>& elements);

    // The listings that come from the program itself and read no installation: every
    // setting the shells read, "name kind" a line (kind: number, text, image or address),
    // or every window.external method, "name arguments window" a line (window: either,
    // login or game), or where the game window goes on a monitor: "name x y width height" for
    // window mode ("window"), the work area it opens filling ("work_area") and full screen
    // ("full_screen"). nullopt for the other actions.
    static std::optional<std::string> ProgramListing(const CheckArguments& arguments);
};

}  // namespace gs
