/*
 * Turns each seven-field row of the monitor table into a MonitorCase. A box is written
 * "x,y,width,height". The screen list separates screens with ';' and puts '/' between a screen's
 * bounds and its work area. The primary and chosen screens are written as indices into that list.
 * Any box or screen that does not parse throws, which stops the test just as a row with the wrong
 * field count does in ReadTableRows.
 */
#pragma once
// The monitor table under tests/fixtures/desktops, run by the core's tests and the Windows
// shell's tests. Standard library only.

#include "TableFile.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace gstest {

struct MonitorCaseBox {
    int x = 0, y = 0, width = 0, height = 0;
};

struct MonitorCaseScreen {
    MonitorCaseBox bounds;
    MonitorCaseBox work_area;
};

struct MonitorCase {
    std::string name;
    std::vector<MonitorCaseScreen> monitors;
    size_t primary = 0;
    MonitorCaseBox window;
    size_t chosen = 0;
    MonitorCaseBox kept_filling;
    MonitorCaseBox kept_window_mode;
};

inline MonitorCaseBox ParseMonitorCaseBox(const std::string& text) {
    MonitorCaseBox b;
    char c1 = 0, c2 = 0, c3 = 0;
    std::istringstream in(text);
    // Each separator must be a comma, and negative numbers are read: "-1920,0,1920,1080" parses,
    // while "0 0 1920 1080" fails. Text after the height is not looked at.
    if (!(in >> b.x >> c1 >> b.y >> c2 >> b.width >> c3 >> b.height) || c1 != ',' || c2 != ',' || c3 != ',')
        throw std::runtime_error("not a box: " + text);
    return b;
}

inline std::vector<MonitorCase> LoadMonitorCases(const std::string& file) {
    std::vector<MonitorCase> cases;
    for (const auto& f : ReadTableRows(file, 7)) {
        MonitorCase c;
        c.name = f[0];
        std::istringstream list(f[1]);
        // A screen such as "0,0,1920,1080/0,0,1920,1040" splits at its first '/'. An empty entry,
        // as in ";a", has no '/' and throws.
        for (std::string one; std::getline(list, one, ';');) {
            const size_t slash = one.find('/');
            if (slash == std::string::npos) throw std::runtime_error("no work area: " + one);
            c.monitors.push_back(
                {ParseMonitorCaseBox(one.substr(0, slash)), ParseMonitorCaseBox(one.substr(slash + 1))});
        }
        // std::stoul throws on text with no leading digits. The value is used as a position in
        // monitors.
        c.primary = std::stoul(f[2]);
        c.window = ParseMonitorCaseBox(f[3]);
        c.chosen = std::stoul(f[4]);
        c.kept_filling = ParseMonitorCaseBox(f[5]);
        c.kept_window_mode = ParseMonitorCaseBox(f[6]);
        cases.push_back(c);
    }
    return cases;
}

}  // namespace gstest
