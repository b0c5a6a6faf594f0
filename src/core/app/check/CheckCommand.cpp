/*
 * Implements the skin checker's command line. Parse runs the arguments through ParseArguments and
 * turns any recorded error into UsageError. The remaining members turn data into text: Report
 * prints findings, SettingsListing prints the store, Layout and LayoutListing print where the
 * windows place their elements, and ProgramListing prints the program's own key, method and
 * placement tables. The number parsers check length and digits before calling stoi or stoll, so
 * those calls cannot throw.
 */
#include "core/app/check/CheckCommand.h"

#include "core/app/ConfigText.h"
#include "core/app/SettingKeys.h"
#include "core/app/SkinSettings.h"
#include "core/browser/BridgeTable.h"
#include "core/windows/GameLayout.h"

#include <cctype>
#include <climits>

namespace gs {
namespace {

// WIDTH or WIDTHxHEIGHT, plain decimal numbers from 1 to 100000.
bool ParseSize(const std::string& text, int& width, int& height) {
    // At most six digits keeps std::stoi within int range, and the range test then limits the
    // value to 1..100000. For example, "0" and "1000000" both fail.
    auto number = [](const std::string& s, int& out) {
        if (s.empty() || s.size() > 6) return false;
        for (char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        out = std::stoi(s);
        return out >= 1 && out <= 100000;
    };
    const size_t x = text.find('x');
    // Set before splitting, so a plain width such as "1000" leaves height at -1, which Layout
    // reads as "no page".
    height = -1;
    if (x == std::string::npos) return number(text, width);
    // Splits at the first 'x': "1920x1080" gives 1920 and 1080. "1920x" fails on the empty height,
    // and "1x2x3" fails because "2x3" is not all digits.
    return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

// X,Y,WIDTH,HEIGHT in the screen's pixels: a corner from -100000 to 100000 (monitors left of
// or above the primary one have negative corners) and a size from 1 to 100000.
bool ParseArea(const std::string& text, Rect& out) {
    // Fields are split at the first three commas, and the fourth runs to the end, so "1,2,3,4,5"
    // fails on "4,5". Only x and y may carry a leading minus.
    long long v[4];
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t end = i < 3 ? text.find(',', at) : text.size();
        if (end == std::string::npos) return false;
        std::string s = text.substr(at, end - at);
        const bool negative = i < 2 && !s.empty() && s[0] == '-';
        if (negative) s.erase(0, 1);
        // A lone "-" becomes empty and "--5" keeps a '-', so both are rejected.
        if (s.empty() || s.size() > 6) return false;
        for (char c : s)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        v[i] = negative ? -std::stoll(s) : std::stoll(s);
        if (v[i] > 100000 || v[i] < (i < 2 ? -100000 : 1)) return false;
        at = end + 1;
    }
    // Stores corners rather than sizes: "-1920,0,1920,1040" gives -1920, 0, 0, 1040. The sums stay
    // within ±200000, so they fit an int.
    out = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[0] + v[2]),
           static_cast<int>(v[1] + v[3])};
    return true;
}

// "name x y width height": one line of the layout and placement listings, without its end.
std::string BoxFields(const std::string& name, const Box& b) {
    return name + " " + std::to_string(b.x) + " " + std::to_string(b.y) + " " + std::to_string(b.width) + " " +
           std::to_string(b.height);
}

// Doubling the backslash first keeps the two apart: a literal backslash-n becomes \\n, while a
// real newline becomes \n. Other control characters such as '\r' pass through unchanged.
void Escape(const std::string& text, std::string& out) {
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
}

// Declared here so that Parse, which is defined before ParseArguments' body, can call it.
CheckArguments ParseArguments(const std::vector<std::string>& args);

// The action a --print option asks for; UsageError for any other argument.
CheckArguments::Action PrintAction(const std::string& arg) {
    if (arg == "--print-settings") return CheckArguments::Action::PrintSettings;
    if (arg == "--print-layout") return CheckArguments::Action::PrintLayout;
    if (arg == "--print-keys") return CheckArguments::Action::PrintKeys;
    if (arg == "--print-methods") return CheckArguments::Action::PrintMethods;
    if (arg == "--print-placement") return CheckArguments::Action::PrintPlacement;
    return CheckArguments::Action::UsageError;
}

const char* KindName(SettingKind kind) {
    switch (kind) {
    case SettingKind::Number: return "number";
    case SettingKind::Text: return "text";
    case SettingKind::Image: return "image";
    case SettingKind::Address: return "address";
    }
    // A value outside the enumerators falls back to "text". TargetName below likewise falls back
    // to "either".
    return "text";
}

const char* TargetName(BridgeTarget target) {
    switch (target) {
    case BridgeTarget::Either: return "either";
    case BridgeTarget::Login: return "login";
    case BridgeTarget::Game: return "game";
    }
    return "either";
}

}  // namespace

CheckArguments CheckCommand::Parse(const std::vector<std::string>& args) {
    CheckArguments r = ParseArguments(args);
    // Any error wins over an action already chosen. For example, "--print-keys FOLDER" sets
    // PrintKeys and then an error, and the result is UsageError.
    if (!r.error.empty()) r.action = CheckArguments::Action::UsageError;
    return r;
}

namespace {

// The action stays UsageError until a print option or the end of the arguments sets it.
CheckArguments ParseArguments(const std::vector<std::string>& args) {
    CheckArguments r;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help returns at once, so arguments after it are never examined. Arguments before it that
        // were invalid have already returned their own error.
        if (a == "-h" || a == "--help" || a == "/?") {
            r.action = CheckArguments::Action::Help;
            return r;
        }
        const CheckArguments::Action print = PrintAction(a);
        if (print != CheckArguments::Action::UsageError) {
            // r.action is still UsageError until the first print option, so a second print option
            // is caught here.
            if (r.action != CheckArguments::Action::UsageError) {
                r.error = "only one --print option can be given";
                return r;
            }
            if (print == CheckArguments::Action::PrintLayout) {
                // Takes the next argument as the size even if it looks like an option, and skips
                // past it on success.
                if (i + 1 >= args.size() || !ParseSize(args[i + 1], r.layout_width, r.layout_height)) {
                    r.error = "--print-layout needs a width in pixels (or WIDTHxHEIGHT)";
                    return r;
                }
                ++i;
            }
            if (print == CheckArguments::Action::PrintPlacement) {
                // Needs two more arguments, the work area and then the bounds, and both must
                // parse.
                if (i + 2 >= args.size() || !ParseArea(args[i + 1], r.placement_monitor.work_area) ||
                    !ParseArea(args[i + 2], r.placement_monitor.bounds)) {
                    r.error = "--print-placement needs a work area and the monitor's bounds, each X,Y,WIDTH,HEIGHT";
                    return r;
                }
                i += 2;
            }
            r.action = print;
        } else if (a == "--exe-dir") {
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
    // Recorded before the action is overwritten, because the defaults below depend on whether a
    // print option was given.
    const bool printing = r.action != CheckArguments::Action::UsageError;
    // These three actions return before the folder defaults apply, so their installation and
    // exe_folder stay empty.
    if (r.action == CheckArguments::Action::PrintKeys || r.action == CheckArguments::Action::PrintMethods ||
        r.action == CheckArguments::Action::PrintPlacement) {
        // These list the program's own names; a folder given with them is a mistake.
        if (!r.installation.empty() || !r.exe_folder.empty()) r.error = "this --print option reads no installation";
        return r;
    }
    // The shell reads the folder it runs in, so printing defaults to the current one.
    if (r.installation.empty() && printing) r.installation = ".";
    if (r.installation.empty()) {
        r.error = "no installation folder given";
        return r;
    }
    if (r.exe_folder.empty()) r.exe_folder = r.installation;
    // Reaching here without a print option means a plain check of the named folder.
    if (!printing) r.action = CheckArguments::Action::Check;
    return r;
}

}  // namespace

std::string CheckCommand::Usage(const std::string& program) {
    return "usage: " + program +
           " [--exe-dir FOLDER] INSTALLATION\n"
           "Checks a gameshell installation (the folder with config.xml and data) and reports every\n"
           "setting the shell would read wrongly, every image it could not load and every button\n"
           "that would sit badly. The game window's band is checked at 1000 and 1920 pixels wide.\n"
           "--exe-dir names the folder of the shell's executable, where the login background is\n"
           "looked for (default: the installation folder).\n"
           "Exit code: 0 clean, 1 findings, 2 usage error.\n"
           "\n"
           "       " +
           program +
           " --print-settings [INSTALLATION]\n"
           "       " +
           program +
           " --print-layout WIDTH[xHEIGHT] [INSTALLATION]\n"
           "Print what the shell will use, read with its own reader from INSTALLATION (default: the\n"
           "current folder): every setting as key=value in UTF-8 (a newline in a value as \\n, a\n"
           "backslash as \\\\), or every element the windows place as \"name x y width height\", with\n"
           "\"hidden\" after a control the shell hides. Exit code 0, or 2 on a usage error.\n"
           "\n"
           "       " +
           program +
           " --print-keys\n"
           "       " +
           program +
           " --print-methods\n"
           "Print what the shell itself knows, from no installation: every setting it reads from\n"
           "config.xml as \"name kind\" (kind: number, text, image or address; \"optional\" follows\n"
           "a setting an installation may leave out), or every\n"
           "window.external method as \"name arguments window\" (window: either, login or game).\n"
           "\n"
           "       " +
           program +
           " --print-placement WORKAREA BOUNDS\n"
           "Print where the game window goes on a monitor whose work area and bounds are given, each\n"
           "as X,Y,WIDTH,HEIGHT in the screen's pixels: \"window x y width height\" for window mode,\n"
           "\"work_area ...\" for the work-area placement it opens in, \"full_screen ...\" for full screen.\n";
}

// For example, two findings give two "kind: text" lines followed by "FOLDER: 2 findings". No
// findings give just "FOLDER: no findings".
std::string CheckCommand::Report(const std::vector<SkinFinding>& findings, const std::string& installation) {
    std::string out;
    for (const SkinFinding& f : findings) out += std::string(FindingKindName(f.kind)) + ": " + f.text + "\n";
    if (findings.empty()) out += installation + ": no findings\n";
    else
        out += installation + ": " + std::to_string(findings.size()) +
               (findings.size() == 1 ? " finding\n" : " findings\n");
    return out;
}

std::string CheckCommand::SettingsListing(const ConfigStore::Map& values,
                                          const std::function<std::string(const std::string&)>& to_utf8) {
    std::string out;
    // Converting before escaping means Escape sees UTF-8, where every 0x5C or 0x0A byte is the
    // character itself and never part of a multibyte sequence.
    for (const auto& [key, value] : values) {
        Escape(to_utf8(key), out);
        out += '=';
        Escape(to_utf8(value), out);
        out += '\n';
    }
    return out;
}

std::vector<LaidOutElement> CheckCommand::Layout(ConfigStore& config, int width, int height) {
    // Both skins are read every time. The band buttons come from LayoutButtons at this width, in
    // the order it returns them.
    const GameSkin game = ReadGameSkin(config);
    const LoginSkin login = ReadLoginSkin(config);
    std::vector<LaidOutElement> out;
    for (const ButtonPlacement& p : LayoutButtons(width, game)) {
        std::string name = InfoOf(p.button).key_prefix;  // "game_closebtn_"
        // Drops the first five characters and the last one: "game_closebtn_" (14 characters)
        // becomes substr(5, 8), which is "closebtn". Every key_prefix used here must be at least
        // six characters long.
        name = name.substr(5, name.size() - 6);
        out.push_back({name, p.box, InfoOf(p.button).hidden});
    }
    out.push_back({"title", TitleBox(game)});
    out.push_back({"gamepic", PictureBox(game)});
    out.push_back({"corner", kCornerImageBox});
    // The page is listed only when a height was given; a plain width leaves height at -1.
    if (height >= 0) out.push_back({"browser", BrowserLayoutBox(width, height)});
    // The login controls are listed at their configured boxes, with no layout applied.
    out.push_back({"login_browserctrl", login.browser});
    out.push_back({"login_minibtn", login.minimise.box});
    out.push_back({"login_closebtn", login.close.box});
    return out;
}

std::string CheckCommand::LayoutListing(const std::vector<LaidOutElement>& elements) {
    std::string out;
    for (const LaidOutElement& e : elements) {
        // An element named "x" at 1,2 with size 3 by 4 that is hidden gives the line "x 1 2 3 4
        // hidden".
        out += BoxFields(e.name, e.box) + (e.hidden ? " hidden\n" : "\n");
    }
    return out;
}

std::optional<std::string> CheckCommand::ProgramListing(const CheckArguments& arguments) {
    std::string out;
    if (arguments.action == CheckArguments::Action::PrintKeys) {
        for (const SettingKey& key : SettingKeys())
            out += key.name + " " + KindName(key.kind) + (key.optional ? " optional" : "") + "\n";
        return out;
    }
    if (arguments.action == CheckArguments::Action::PrintMethods) {
        for (const BridgeMethod& m : StandardBridgeMethods())
            out += std::string(m.name) + " " + std::to_string(m.arg_count) + " " + TargetName(m.target) + "\n";
        return out;
    }
    if (arguments.action == CheckArguments::Action::PrintPlacement) {
        const Monitor& m = arguments.placement_monitor;
        // All three boxes come from the same monitor. The false and true arguments select the
        // plain window-mode box and the work-area box.
        return BoxFields("window", WindowModeTargetOn(false, m)) + "\n" +
               BoxFields("work_area", WindowModeTargetOn(true, m)) + "\n" +
               BoxFields("full_screen", FullScreenTargetOn(m)) + "\n";
    }
    // Check, PrintSettings, PrintLayout, Help and UsageError all get nullopt here and are handled
    // by the caller.
    return std::nullopt;
}

}  // namespace gs
