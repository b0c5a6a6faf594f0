// The hand-over to the installed game client: a recording stand-in is installed where the
// shell looks for the client (the prefix's Program Files folder), top-level navigations are
// fired at the host as the control fires them, and the command line the client was started
// with is read back. The end of the process is checked in a child run of this program.
#include "../support/BrowserTestSupport.h"

#include "../support/UiDriver.h"
#include "win32/browser/CDocHostUIHandler.h"
#include "win32/browser/ClientLaunch.h"

#include "../../common/HandOverCases.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace browsertest;

namespace {

std::string ModuleDir() {
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.find_last_of('\\'));
}

std::string RecordFile() {
    char tmp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, tmp);
    return std::string(tmp) + "gs-client-command-line.txt";
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Whether a process of this prefix runs from a file of that name.
bool ProcessRunning(const char* file_name) {
    HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    for (BOOL more = ::Process32First(snap, &entry); more && !found; more = ::Process32Next(snap, &entry))
        found = ::lstrcmpiA(entry.szExeFile, file_name) == 0;
    ::CloseHandle(snap);
    return found;
}

int g_exit_calls = 0;
int g_exit_code = -1;
void RecordExit(int code) {
    ++g_exit_calls;
    g_exit_code = code;
}

// Puts the recording client at <Program Files>\velko\webgame\jvkwebgame.exe for the test's
// duration and points it at a fresh record file.
class InstalledClient {
public:
    InstalledClient() {
        const auto folder = ProgramFilesFolder();
        EXPECT_TRUE(folder.has_value());
        m_velko = folder.value_or("") + "\\velko";
        ::CreateDirectoryA(m_velko.c_str(), nullptr);
        ::CreateDirectoryA((m_velko + "\\webgame").c_str(), nullptr);
        path = m_velko + "\\webgame\\jvkwebgame.exe";
        // A client an earlier test started may still be on its way out, its file in use.
        const std::string recorder = ModuleDir() + "\\jvkwebgame_recorder.exe";
        installed =
            uitest::PumpUntil([&] { return ::CopyFileA(recorder.c_str(), path.c_str(), FALSE) != FALSE; }, 60000);
        record = RecordFile();
        ::DeleteFileA(record.c_str());
        ::SetEnvironmentVariableA("GS_RECORD_FILE", record.c_str());
    }
    ~InstalledClient() {
        ::DeleteFileA(record.c_str());
        // The client's file can go once the client has ended; the next test installs it anew.
        uitest::PumpUntil(
            [&] {
                return ::DeleteFileA(path.c_str()) || ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
            },
            60000);
        ::RemoveDirectoryA((m_velko + "\\webgame").c_str());
        ::RemoveDirectoryA(m_velko.c_str());
    }
    // The client's command line once it has run; empty if it never did.
    // Read until it gives the line: the file shows up under its name while the client may
    // still hold it open from the rename, and then it cannot be read yet.
    std::string CommandLine(DWORD wait_ms = 60000) const {
        std::string line;
        uitest::PumpUntil([&] { return !(line = ReadFile(record)).empty(); }, wait_ms);
        return line;
    }
    bool Started() const { return ::GetFileAttributesA(record.c_str()) != INVALID_FILE_ATTRIBUTES; }

    std::string path, record;
    bool installed = false;

private:
    std::string m_velko;
};

class ClientLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        InitOle();
        ProcessNavigationState().web_main_seen = false;
        m_saved_exit = g_exitAfterClientLaunch;
        g_exitAfterClientLaunch = &RecordExit;
        g_exit_calls = 0;
        g_exit_code = -1;
        ASSERT_TRUE(client.installed);
        ASSERT_TRUE(dlg.Open());
        ASSERT_TRUE(dlg.browser.CreateFromControl(&dlg, dlg.BrowserId(), "http://127.0.0.1:9/"));
        // The control's own first navigation is not one of the test's.
        uitest::PumpUntil([&] { return !dlg.browser.before_navigate.empty(); });
        dlg.browser.before_navigate.clear();
        top = ControlDispatch(dlg.browser);
    }
    void TearDown() override {
        g_exitAfterClientLaunch = m_saved_exit;
        ProcessNavigationState().web_main_seen = false;
        if (dlg.m_hWnd) dlg.DestroyWindow();
    }
    // One top-level navigation; returns the Cancel the host wrote.
    VARIANT_BOOL Navigate(const wchar_t* url, IDispatch* window = nullptr) {
        auto e = FiredEvent::BeforeNavigate2(window ? window : top, url);
        EXPECT_EQ(e.FireAt(dlg.browser.EventSink(), DISPID_BEFORENAVIGATE2), S_OK);
        return e.Cancel();
    }

    InstalledClient client;
    HostDialog dlg{gs::BridgeWindow::Login};
    IDispatch* top = nullptr;

private:
    ProcessExitFn m_saved_exit = nullptr;
};

}  // namespace

TEST_F(ClientLaunch, ArmedRuleStartsTheClientWithFragmentAndBaseThenEnds) {
    // Holds "web\main" and "http://" but no '#': arms the rule, the page loads.
    EXPECT_EQ(Navigate(L"http://127.0.0.1:9/web\\main/login.htm"), VARIANT_FALSE);
    EXPECT_TRUE(ProcessNavigationState().web_main_seen);
    EXPECT_EQ(g_exit_calls, 0);

    EXPECT_EQ(Navigate(L"http://127.0.0.1:9/game/start.htm#sid=3&name=张三"), VARIANT_FALSE);
    const std::string args = "sid=3&name=" + Gbk(L"张三") + "|http://127.0.0.1:9/game/";
    EXPECT_EQ(dlg.browser.LaunchArgs(), args);
    EXPECT_EQ(g_exit_calls, 1);
    EXPECT_EQ(g_exit_code, 0);

    // The client really ran from the Program Files folder with that parameter text.
    const std::string line = client.CommandLine();
    ASSERT_FALSE(line.empty());
    EXPECT_NE(line.find(client.path), std::string::npos) << line;
    ASSERT_GE(line.size(), args.size() + 1);
    EXPECT_EQ(line.substr(line.size() - args.size() - 1), " " + args) << line;
}

TEST_F(ClientLaunch, ArmingAndLaunchInOneAddress) {
    EXPECT_EQ(Navigate(L"http://127.0.0.1:9/web\\main/index.htm#"), VARIANT_FALSE);
    EXPECT_EQ(dlg.browser.LaunchArgs(), "|http://127.0.0.1:9/web\\main/");
    EXPECT_EQ(g_exit_calls, 1);
    const std::string line = client.CommandLine();
    EXPECT_EQ(line.substr(line.size() - dlg.browser.LaunchArgs().size()), dlg.browser.LaunchArgs()) << line;
}

TEST_F(ClientLaunch, OtherNavigationsGoThroughUntouched) {
    struct Case {
        const char* name;
        const wchar_t* url;
        bool armed_after;
    };
    const Case cases[] = {
        {"not armed yet", L"http://127.0.0.1:9/game/start.htm#sid=3", false},
        {"forward slash does not arm", L"http://127.0.0.1:9/web/main/start.htm#sid=3", false},
        {"arms, no fragment", L"http://127.0.0.1:9/web\\main/login.htm", true},
        {"https only", L"https://127.0.0.1:9/game/start.htm#sid=3", true},
        {"no fragment", L"http://127.0.0.1:9/game/start.htm", true},
        {"local page", L"C:\\server\\index.htm#top", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Navigate(c.url), VARIANT_FALSE);
        EXPECT_EQ(ProcessNavigationState().web_main_seen, c.armed_after);
    }
    EXPECT_EQ(dlg.browser.LaunchArgs(), "");
    EXPECT_EQ(g_exit_calls, 0);
    EXPECT_EQ(dlg.browser.before_navigate.size(), std::size(cases));
    // The shell starts the client before the event returns: one started by any of these would
    // run now, or would have left its record already.
    EXPECT_FALSE(ProcessRunning("jvkwebgame.exe"));
    EXPECT_FALSE(client.Started());
}

namespace {

std::wstring WideFromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// The expected bytes, written here rather than by the shell's own converter: no best fit.
std::string Cp936FromWide(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = ::WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), nullptr,
                                        0, "?", nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), out.data(), n, "?",
                          nullptr);
    return out;
}

}  // namespace

// The shared hand-over table: the address as the control reports it gives the table's
// launch text, or no launch.
TEST_F(ClientLaunch, HandOverTable) {
    const auto cases = gstest::LoadHandOverCases("../fixtures/handover/cases.txt");  // run from tests/win32
    ASSERT_GE(cases.size(), 10u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessNavigationState().web_main_seen = c.armed;
        const int exits = g_exit_calls;
        // The table is UTF-8: the control reports the address in UTF-16, and the client gets
        // the launch text in CP936, '?' for a character the code page lacks.
        const std::wstring address = WideFromUtf8(c.address);
        EXPECT_EQ(Navigate(address.c_str()), VARIANT_FALSE);
        ASSERT_EQ(g_exit_calls - exits, c.launches ? 1 : 0);
        if (c.launches) {
            EXPECT_EQ(dlg.browser.LaunchArgs(), Cp936FromWide(WideFromUtf8(c.launch_text)));
        }
    }
}

// A move to a fragment of the document already shown loads nothing and hands nothing over,
// as a history change by script does not on Linux; the same address from another document
// is a real navigation and launches.
TEST_F(ClientLaunch, AFragmentMoveWithinTheShownDocumentNeverLaunches) {
    ProcessNavigationState().web_main_seen = true;
    ASSERT_EQ(FiredEvent::WindowAndUrl(top, L"http://127.0.0.1:9/a/start.htm")
                  .FireAt(dlg.browser.EventSink(), DISPID_NAVIGATECOMPLETE2),
              S_OK);
    EXPECT_EQ(Navigate(L"http://127.0.0.1:9/a/start.htm#sid=3"), VARIANT_FALSE);
    EXPECT_EQ(g_exit_calls, 0);
    EXPECT_EQ(dlg.browser.LaunchArgs(), "");

    ASSERT_EQ(FiredEvent::WindowAndUrl(top, L"http://127.0.0.1:9/a/login.htm")
                  .FireAt(dlg.browser.EventSink(), DISPID_NAVIGATECOMPLETE2),
              S_OK);
    EXPECT_EQ(Navigate(L"http://127.0.0.1:9/a/start.htm#sid=3"), VARIANT_FALSE);
    EXPECT_EQ(g_exit_calls, 1);
    EXPECT_EQ(dlg.browser.LaunchArgs(), "sid=3|http://127.0.0.1:9/a/");
}

TEST_F(ClientLaunch, AFramesNavigationNeverLaunches) {
    ProcessNavigationState().web_main_seen = true;
    // Any window object other than the control's own is a frame.
    CDocHostUIHandler* not_the_control = dlg.browser.UIHandler();
    EXPECT_EQ(Navigate(L"http://127.0.0.1:9/game/start.htm#sid=3", &not_the_control->Bridge()), 0x5A5A);
    EXPECT_EQ(g_exit_calls, 0);
    EXPECT_EQ(dlg.browser.LaunchArgs(), "");
}

// Run only as a child of the next test: the launch with the real end of the process.
TEST(ClientLaunchChild, EndsTheProcess) {
    if (::GetEnvironmentVariableA("GS_LAUNCH_CHILD", nullptr, 0) == 0) GTEST_SKIP() << "runs as a child only";
    InitOle();
    HostDialog dlg(gs::BridgeWindow::Game);
    ASSERT_TRUE(dlg.Open());
    ASSERT_TRUE(dlg.browser.CreateFromControl(0, 24, 300, 200, &dlg, IDC_GAME_BROWSER, "http://127.0.0.1:9/"));
    auto e = FiredEvent::BeforeNavigate2(ControlDispatch(dlg.browser), L"http://127.0.0.1:9/web\\main/go.htm#child");
    e.FireAt(dlg.browser.EventSink(), DISPID_BEFORENAVIGATE2);
    ADD_FAILURE() << "the process went on after the client launch";
}

TEST_F(ClientLaunch, TheProcessEndsWithCodeZeroRightAfterTheLaunch) {
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string command = std::string("\"") + self + "\" --gtest_filter=ClientLaunchChild.EndsTheProcess";
    ::SetEnvironmentVariableA("GS_LAUNCH_CHILD", "1");
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE nul = ::CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = nul;
    si.hStdError = nul;
    si.hStdInput = nul;
    PROCESS_INFORMATION pi{};
    const BOOL started = ::CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    ::SetEnvironmentVariableA("GS_LAUNCH_CHILD", nullptr);
    ::CloseHandle(nul);
    ASSERT_TRUE(started);
    ASSERT_EQ(::WaitForSingleObject(pi.hProcess, 180000), WAIT_OBJECT_0);
    DWORD code = 99;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 0u);
    const std::string line = client.CommandLine();
    ASSERT_FALSE(line.empty()) << "the client recorded no command line";
    EXPECT_NE(line.find(client.path), std::string::npos) << line;
    EXPECT_NE(line.find(" child|http://127.0.0.1:9/web\\main/"), std::string::npos) << line;
}
