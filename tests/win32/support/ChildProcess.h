#pragma once
// The product run as a child process in an installation folder, and its windows found and
// driven from the test like a user (or the system) would.

#include "win32/Win32.h"

#include "UiDriver.h"

#include <string>
#include <vector>

namespace uitest {

// Copies the folder `from` into `to` (created), files and subfolders.
bool CopyTree(const std::string& from, const std::string& to);

// The folder of this test program.
std::string ModuleFolder();

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() {
        if (m_pi.hProcess) {
            if (Running()) ::TerminateProcess(m_pi.hProcess, 99);
            ::WaitForSingleObject(m_pi.hProcess, 5000);
            ::CloseHandle(m_pi.hProcess);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // `args` follow the program's quoted path on its command line.
    bool Start(const std::string& exe, const std::string& folder, const std::string& args = "") {
        STARTUPINFOA si{};
        si.cb = sizeof si;
        std::string cmd = "\"" + exe + "\"";
        if (!args.empty()) cmd += " " + args;
        if (!::CreateProcessA(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &m_pi))
            return false;
        ::CloseHandle(m_pi.hThread);
        m_pi.hThread = nullptr;
        return true;
    }
    bool Running() const { return m_pi.hProcess && ::WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT; }
    // Waits for the end (a generous deadline against hangs); the exit code, or -1.
    int WaitExit(DWORD deadline_ms = 60000) {
        if (!m_pi.hProcess) return -1;
        PumpUntil([&] { return !Running(); }, deadline_ms);
        DWORD code = 0;
        if (Running() || !::GetExitCodeProcess(m_pi.hProcess, &code)) return -1;
        return static_cast<int>(code);
    }
    DWORD Id() const { return m_pi.dwProcessId; }

    // Visible top-level windows of the child, in the system's z-order.
    std::vector<HWND> Windows() const {
        struct Ctx {
            DWORD pid;
            std::vector<HWND> found;
        } ctx{m_pi.dwProcessId, {}};
        ::EnumWindows(&Collect<Ctx>, reinterpret_cast<LPARAM>(&ctx));
        return ctx.found;
    }
    // The first visible window of the child that `match` accepts, waiting for it to appear.
    template <class Match>
    HWND WaitWindow(Match match, DWORD deadline_ms = 60000) const {
        HWND found = nullptr;
        PumpUntil(
            [&] {
                for (HWND h : Windows())
                    if (match(h)) {
                        found = h;
                        return true;
                    }
                return !Running();
            },
            deadline_ms);
        return found;
    }

private:
    // A named callback: a lambda has no WINAPI calling convention on 32-bit builds.
    template <class Ctx>
    static BOOL CALLBACK Collect(HWND h, LPARAM lp) {
        auto* c = reinterpret_cast<Ctx*>(lp);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(h, &pid);
        if (pid == c->pid && ::IsWindowVisible(h)) c->found.push_back(h);
        return TRUE;
    }

    PROCESS_INFORMATION m_pi{};
};

std::string WindowText(HWND h);

std::string ClassOf(HWND h);

}  // namespace uitest
