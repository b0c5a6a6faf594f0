/*
 * Measures each idle state on a thread of its own. Run waits for StateReached to signal m_reached.
 * Measure then lets the shell's message loops settle and counts, over m_seconds, the messages they
 * took and, when a thread id is known, the GUI thread's context switches from /proc. It appends
 * one line to the report, and Run then posts the next Step to the notify window. m_stop is set in
 * the destructor and cuts every wait short.
 */
#include "IdleWatch.h"

#include "win32/framework/MessageLoopCount.h"

#include <process.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Switches = IdleWatch::Switches;

// The text of a file of the system under the program (Wine's view of it); empty elsewhere.
std::string ReadSystemFile(const std::string& unix_path) {
    std::string path = "\\\\?\\unix" + unix_path;
    for (char& c : path)
        if (c == '/') c = '\\';
    HANDLE f = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    if (f == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buf[4096];
    DWORD got = 0;
    while (::ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
    ::CloseHandle(f);
    return text;
}

// The number after "field:" in a /proc status text, -1 when absent.
long long StatusField(const std::string& text, const char* field) {
    // The leading newline ties the key to the start of a line, so "voluntary_ctxt_switches" never
    // matches inside "nonvoluntary_ctxt_switches"; strtoll skips the whitespace after the colon.
    const std::string key = std::string("\n") + field + ":";
    const size_t at = text.find(key);
    if (at == std::string::npos) return -1;
    return std::strtoll(text.c_str() + at + key.size(), nullptr, 10);
}

Switches ThreadSwitches(unsigned long tid) {
    Switches s;
    // Without a thread id, both counts stay -1 and the report shows "-".
    if (!tid) return s;
    const std::string text =
        ReadSystemFile("/proc/" + std::to_string(tid) + "/task/" + std::to_string(tid) + "/status");
    s.voluntary = StatusField(text, "voluntary_ctxt_switches");
    s.involuntary = StatusField(text, "nonvoluntary_ctxt_switches");
    return s;
}

std::string Difference(long long before, long long after) {
    return before < 0 || after < 0 ? "-" : std::to_string(after - before);
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER freq;
    ::QueryPerformanceFrequency(&freq);
    // Counter ticks divided by frequency; Measure keeps six characters of std::to_string's
    // six-decimal text, so 10.5 s prints as "10.500".
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(freq.QuadPart);
}

}  // namespace

// m_reached resets as soon as one wait takes it, so each StateReached releases one stage; m_stop
// stays set, so it also ends every later wait.
IdleWatch::IdleWatch(double seconds, std::wstring report, HWND notify)
    : m_seconds(seconds),
      m_report_path(std::move(report)),
      m_notify(notify),
      m_reached(::CreateEventA(nullptr, FALSE, FALSE, nullptr)),
      m_stop(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

// The thread is joined before the events are closed, because it waits on both.
IdleWatch::~IdleWatch() {
    ::SetEvent(m_stop);
    if (m_thread) {
        ::WaitForSingleObject(m_thread, INFINITE);
        ::CloseHandle(m_thread);
    }
    ::CloseHandle(m_reached);
    ::CloseHandle(m_stop);
}

bool IdleWatch::Start() {
    // Wine's server opens files for the program, so /proc/self would be the server: the
    // caller names the process (GS_UNIX_PID), whose first thread runs the program's first
    // thread, this GUI thread.
    char pid[32] = {};
    const DWORD n = ::GetEnvironmentVariableA("GS_UNIX_PID", pid, sizeof pid);
    // A result of sizeof pid or more means the value did not fit; that case, a missing variable or
    // a non-number all leave the thread id at 0.
    const unsigned long value = n > 0 && n < sizeof pid ? std::strtoul(pid, nullptr, 10) : 0;
    m_gui_tid = value;
    m_last = ThreadSwitches(m_gui_tid);
    m_thread = reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, &IdleWatch::ThreadMain, this, 0, nullptr));
    return m_thread != nullptr;
}

unsigned __stdcall IdleWatch::ThreadMain(void* self) {
    static_cast<IdleWatch*>(self)->Run();
    return 0;
}

void IdleWatch::Run() {
    struct Stage {
        const char* state;
        Step next;
    };
    const Stage stages[] = {{"login", kShowGame}, {"game", kHideToTray}, {"tray", kCloseGame}};
    for (const Stage& stage : stages) {
        HANDLE wait[] = {m_reached, m_stop};
        // Index 0 is m_reached; a stop, a failed wait or two minutes without the state end the
        // run, and no later Step is posted.
        if (::WaitForMultipleObjects(2, wait, FALSE, 120000) != WAIT_OBJECT_0) return;
        Measure(stage.state);
        ::PostMessageA(m_notify, WM_APP, stage.next, 0);
    }
}

void IdleWatch::Measure(const char* state) {
    // Settled: a whole second in which the loops took nothing (at most half a minute).
    for (int i = 0; i < 30; ++i) {
        const unsigned long before = loopcount::Taken();
        if (::WaitForSingleObject(m_stop, 1000) == WAIT_OBJECT_0) return;
        if (loopcount::Taken() == before) break;
    }
    LARGE_INTEGER start, end;
    const unsigned long taken_before = loopcount::Taken();
    const Switches before = ThreadSwitches(m_gui_tid);
    ::QueryPerformanceCounter(&start);
    // A stop during the period drops this state's line.
    if (::WaitForSingleObject(m_stop, static_cast<DWORD>(m_seconds * 1000)) == WAIT_OBJECT_0) return;
    const Switches after = ThreadSwitches(m_gui_tid);
    const unsigned long taken = loopcount::Taken() - taken_before;
    ::QueryPerformanceCounter(&end);

    // The wake-ups since the last period (the state's coming and settling) show that the count
    // is the busy GUI thread's.
    std::string line = std::string(state) + " " + std::to_string(Seconds(start, end)).substr(0, 6) + " " +
                       std::to_string(taken) + " " + Difference(before.voluntary, after.voluntary) + " " +
                       Difference(before.involuntary, after.involuntary) + " " +
                       Difference(m_last.voluntary, before.voluntary);
    // The next state's BEFORE column counts from the end of this period.
    m_last = after;
    const auto recent = loopcount::Recent();
    // Lists only this period's messages, at most recent.size() of them: with taken 3 and 10 recent
    // entries, entries 7 to 9 are listed.
    const size_t shown = taken < recent.size() ? taken : recent.size();
    for (size_t i = recent.size() - shown; i < recent.size(); ++i) {
        char name[64] = "-";
        if (recent[i].hwnd) ::GetClassNameA(recent[i].hwnd, name, sizeof name);
        char item[96];
        std::snprintf(item, sizeof item, " 0x%04X@%s", recent[i].message, name);
        line += item;
    }
    // The report is appended to; if it cannot be opened, the line is lost.
    if (FILE* f = _wfopen(m_report_path.c_str(), L"a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}
