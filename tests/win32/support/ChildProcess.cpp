/*
 * Helpers for tests that run the product as a child process: a recursive folder copy, the folder
 * of the running test program, and a window's text and class name read as narrow strings.
 */
#include "ChildProcess.h"

namespace uitest {

bool CopyTree(const std::string& from, const std::string& to) {
    ::CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((from + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        const std::string n = fd.cFileName;
        // Skips the entries for this folder and its parent, which would otherwise recurse forever.
        if (n == "." || n == "..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The call comes before `&& ok`, so copying goes on after a failure; any failed entry
            // still makes the result false.
            ok = CopyTree(from + "\\" + n, to + "\\" + n) && ok;
        } else {
            // FALSE lets an existing file in `to` be overwritten.
            ok = ::CopyFileA((from + "\\" + n).c_str(), (to + "\\" + n).c_str(), FALSE) && ok;
        }
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
    return ok;
}

std::string ModuleFolder() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    // Cuts at the last backslash; a path without one comes back whole.
    return s.substr(0, s.find_last_of('\\'));
}

std::string WindowText(HWND h) {
    // Text longer than 511 characters comes back cut short.
    char buf[512] = {};
    ::GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

std::string ClassOf(HWND h) {
    char buf[256] = {};
    ::GetClassNameA(h, buf, sizeof buf);
    return buf;
}

}  // namespace uitest
