/*
 * Points each scheme's shell open command at cmd's echo so that each launched argument is appended
 * to a temporary file, and records the registry's earlier state first. The destructor puts that
 * state back and deletes the file, and Lines reads the file as it stands.
 */
#include "OpenRecorder.h"

#include <windows.h>

#include <fstream>

namespace uitest {

OpenRecorder::OpenRecorder(std::vector<std::string> schemes) {
    char tmp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, tmp);
    // The process id keeps test processes running at once apart; the delete clears a file left by
    // an earlier run with the same id.
    m_file = std::string(tmp) + "gs-open-" + std::to_string(::GetCurrentProcessId()) + ".txt";
    ::DeleteFileA(m_file.c_str());
    char sys[MAX_PATH] = {};
    ::GetSystemDirectoryA(sys, MAX_PATH);
    // The shell puts the opened argument in place of %1, and >> appends, so several opens pile up
    // in order.
    const std::string command = std::string("\"") + sys + "\\cmd.exe\" /c echo %1>>\"" + m_file + "\"";
    for (const std::string& scheme : schemes) {
        const std::string key = scheme + "\\shell\\open\\command";
        Saved saved{scheme, false, false, {}};
        HKEY k = nullptr;
        if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, scheme.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS) {
            saved.scheme_existed = true;
            ::RegCloseKey(k);
        }
        char old[1024] = {};
        LONG size = sizeof old;
        // Reads the command key's default value; a value that doesn't fit the buffer fails the
        // query and is then treated as absent.
        if (::RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), old, &size) == ERROR_SUCCESS) {
            saved.had_command = true;
            saved.command = old;
        }
        // Saved before anything is written, so the destructor sees the state from before the test.
        m_saved.push_back(saved);
        ::RegCreateKeyExA(HKEY_CLASSES_ROOT, scheme.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
        ::RegSetValueExA(k, "URL Protocol", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
        ::RegCloseKey(k);
        ::RegSetValueA(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, command.c_str(), static_cast<DWORD>(command.size()));
    }
}

OpenRecorder::~OpenRecorder() {
    for (const Saved& s : m_saved) {
        const std::string key = s.scheme + "\\shell\\open\\command";
        // A scheme that didn't exist loses its whole key, one with a command gets it back, and one
        // without loses only its command subkey.
        if (!s.scheme_existed) {
            ::RegDeleteTreeA(HKEY_CLASSES_ROOT, s.scheme.c_str());
        } else if (s.had_command) {
            ::RegSetValueA(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, s.command.c_str(),
                           static_cast<DWORD>(s.command.size()));
        } else {
            ::RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str());
        }
    }
    ::DeleteFileA(m_file.c_str());
}

std::vector<std::string> OpenRecorder::Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(m_file);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

}  // namespace uitest
