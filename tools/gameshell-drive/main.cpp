// gameshell-drive: gameshell.exe's own run with one page call added, for Wine, where the
// login window's browser loads no page and so nothing ever calls window.external.
//
// It runs the very same application object. Once the login window is up (both windows of the
// pair visible, its browser host created, the game window made ahead, as it is long before
// a player has logged in) it does what the demo login page's main button
// does: window.external.show_game(<game page>) through the login host's bridge, with
// GetIDsOfNames and Invoke as a script engine calls it. The call returns when the game window
// has ended; the run then ends as the product's does.
//
//   gameshell-drive.exe [--wait-for FILE] [--switch-report FILE] [--soak ROUNDS FILE]
//                       [--idle SECONDS FILE] [GAME_ADDRESS]
//     --wait-for FILE  make the call only once FILE exists (a script's cue, e.g. after it has
//                      taken a screenshot of the login window)
//     --switch-report FILE  write to FILE the milliseconds from the call to the game window
//                      shown with its browser created and navigating ("switch_ms N"), then
//                      close the game window (unless --soak follows)
//     --soak ROUNDS FILE  once the game window is up, run ROUNDS rounds of tray and back,
//                      F4 twice, full screen and back, window mode and back, writing after each
//                      round one line "round private_bytes handles gdi_objects user_objects"
//                      to FILE; then close the game window
//     --idle SECONDS FILE  leave the login window alone for SECONDS, then make the call and
//                      leave the game window alone, then hide it to the tray and leave that
//                      alone, each state settled first, and write to FILE per state how
//                      often the GUI thread woke (see IdleWatch.h); then close the game window
//     GAME_ADDRESS     the game page; without it, game.htm beside the login page, the address
//                      the demo login page offers
// Exit code: the application's (0 once the game window has closed); 3 when the call failed,
// after the login window has been closed.

#include "core/app/ConfigStore.h"
#include "core/browser/NavigationRule.h"
#include "win32/Win32.h"
#include "win32/app/CoreEvents.h"
#include "win32/app/CMainApp.h"
#include "win32/framework/ComPtr.h"
#include "win32/browser/CDocHostUIHandler.h"
#include "core/windows/TrayHotKey.h"
#include "win32/windows/CEnterGameDlg.h"
#include "win32/windows/CMainDlg.h"
#include "win32/windows/CTranslucentDialog.h"
#include "IdleWatch.h"

#include <exdispid.h>
#include <mshtmhst.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

CMainApp theApp;

namespace {

struct DriveOptions {
    std::wstring wait_for;
    std::wstring game_address;  // empty: beside the login page
    std::wstring switch_report;
    int soak_rounds = 0;
    std::wstring soak_report;
    double idle_seconds = 0;
    std::wstring idle_report;
};

DriveOptions g_options;
UINT_PTR g_timer = 0;
bool g_called = false;
HRESULT g_result = S_OK;
const char* g_failed_step = nullptr;

// The game phase's probe: a thread timer that runs inside the game window's loop.
LARGE_INTEGER g_call_start{};
UINT_PTR g_probe = 0;
bool g_switch_written = false;
int g_soak_step = 0;
FILE* g_soak_file = nullptr;
IdleWatch* g_idle = nullptr;
CEnterGameDlg* g_idle_game = nullptr;

double MsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, freq;
    ::QueryPerformanceCounter(&now);
    ::QueryPerformanceFrequency(&freq);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart);
}

// The game window of this process, once it is on the screen with its browser host.
CEnterGameDlg* GameWindowUp() {
    for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(h, &pid);
        if (pid != ::GetCurrentProcessId()) continue;
        auto* game = dynamic_cast<CEnterGameDlg*>(CWnd::FromHandle(h));
        if (game && game->IsWindowVisible() && game->m_browser.Control()) return game;
    }
    return nullptr;
}

// Committed private memory: what a task manager calls private bytes.
unsigned long long PrivateBytes() {
    unsigned long long total = 0;
    MEMORY_BASIC_INFORMATION info;
    for (const char* p = nullptr; ::VirtualQuery(p, &info, sizeof info) == sizeof info;) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
        const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
        if (next <= p) break;
        p = next;
    }
    return total;
}

unsigned long HandleCount() {
    DWORD handles = 0;
    if (::GetProcessHandleCount(::GetCurrentProcess(), &handles) && handles) return handles;
    // Where the system does not count them (Wine), every handle value that answers.
    unsigned long n = 0;
    DWORD flags = 0;
    for (uintptr_t h = 4; h < 0x10000; h += 4)
        if (::GetHandleInformation(reinterpret_cast<HANDLE>(h), &flags)) ++n;
    return n;
}

unsigned long GdiObjectCount() {
    if (const DWORD n = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS)) return n;
    // Wine keeps no such count, but its GDI handles are indexes into one table (the high word
    // only checks the entry's generation), so every index that GDI names a type for is one
    // live object of this process, stock objects included.
    unsigned long n = 0;
    for (uintptr_t index = 1; index < 0x10000; ++index)
        if (::GetObjectType(reinterpret_cast<HGDIOBJ>(index))) ++n;
    return n;
}

BOOL CALLBACK CountWindow(HWND, LPARAM counter) {
    ++*reinterpret_cast<unsigned long*>(counter);
    return TRUE;
}

// A top-level window and all its descendants.
BOOL CALLBACK CountWindowTree(HWND h, LPARAM counter) {
    ++*reinterpret_cast<unsigned long*>(counter);
    ::EnumChildWindows(h, &CountWindow, counter);
    return TRUE;
}

// The process's windows, top-level and child (a count the system keeps everywhere).
unsigned long WindowCount() {
    unsigned long n = 0;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CountWindowTree, reinterpret_cast<LPARAM>(&n));
    return n;
}

void WriteSoakLine(int round) {
    std::fprintf(g_soak_file, "%d %llu %lu %lu %lu\n", round, PrivateBytes(), HandleCount(), GdiObjectCount(),
                 WindowCount());
    std::fflush(g_soak_file);
}

// One step of a soak round per tick, so every step's messages are handled before the next.
// Each round: tray and back by the icon, F4 away and back, full screen and back, window mode
// and back.
bool SoakStep(CEnterGameDlg& game) {
    constexpr int kSteps = 8;
    const int round = g_soak_step / kSteps;
    if (round >= g_options.soak_rounds) return false;
    switch (g_soak_step % kSteps) {
    case 0: game.HideToTray(); break;
    case 1: game.SendMessage(corewin::kWmTrayNotify, corewin::kTrayIconId, WM_LBUTTONDBLCLK); break;
    // Posted, as the system delivers it: the window's loop picks the hot key out of the queue.
    case 2:
    case 3: game.PostMessage(WM_HOTKEY, corewin::kHotKeyId, MAKELPARAM(0, VK_F4)); break;
    case 4: game.EnterFullScreen(); break;
    case 5: game.LeaveFullScreen(); break;
    case 6: game.ToggleWindowMode(); break;
    case 7:
        game.ToggleWindowMode();
        WriteSoakLine(round + 1);
        break;
    }
    ++g_soak_step;
    return true;
}

void CALLBACK OnProbe(HWND, UINT, UINT_PTR, DWORD) {
    // Only the game window's visibility counts, not the steps' own hiding.
    CEnterGameDlg* game = g_switch_written ? nullptr : GameWindowUp();
    if (!g_switch_written) {
        if (!game) return;
        const double ms = MsSince(g_call_start);
        g_switch_written = true;
        if (!g_options.switch_report.empty()) {
            if (FILE* f = _wfopen(g_options.switch_report.c_str(), L"w")) {
                std::fprintf(f, "switch_ms %.2f\n", ms);
                std::fclose(f);
            }
        }
        if (g_soak_file) WriteSoakLine(0);
        if (g_idle) {
            // Nothing of the drive's may wake the game window while it is watched.
            ::KillTimer(nullptr, g_probe);
            g_probe = 0;
            g_idle_game = game;
            g_idle->StateReached();
            return;
        }
    }
    for (HWND h = ::GetTopWindow(nullptr); h && !game; h = ::GetWindow(h, GW_HWNDNEXT)) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(h, &pid);
        if (pid == ::GetCurrentProcessId()) game = dynamic_cast<CEnterGameDlg*>(CWnd::FromHandle(h));
    }
    if (!game) return;
    if (g_soak_file && SoakStep(*game)) return;
    ::KillTimer(nullptr, g_probe);
    g_probe = 0;
    game->PostMessage(WM_CLOSE);
}

std::wstring Wide(const std::string& narrow) {
    const int n = ::MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, nullptr, 0);
    if (n <= 0) return {};
    std::vector<wchar_t> w(static_cast<size_t>(n));
    ::MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, w.data(), n);
    return std::wstring(w.data());
}

std::string Utf8(const std::wstring& wide) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::vector<char> s(static_cast<size_t>(n));
    ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, s.data(), n, nullptr, nullptr);
    return std::string(s.data());
}

// The login window of this process, once it and its background are on the screen and its
// browser host is there.
CMainDlg* LoginWindowUp() {
    for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(h, &pid);
        if (pid != ::GetCurrentProcessId()) continue;
        auto* login = dynamic_cast<CMainDlg*>(CWnd::FromHandle(h));
        if (!login) continue;
        CTranslucentDialog* background = login->Background();
        // A player reaches the page's button only after the game window has been made ahead
        // (its images read, its band built: milliseconds of the seconds a login takes).
        if (login->IsWindowVisible() && background && background->m_hWnd && background->IsWindowVisible() &&
            login->Browser().Control() && login->GameWindowPrepared())
            return login;
        return nullptr;
    }
    return nullptr;
}

// The address the login host opened, as the page sees its own location: the engine reports
// a local path it opened as a file: address ("C:\a\b.htm" as "file:///C:/a/b.htm").
std::wstring LoginPageAddress(const SimpleBrowser& browser) {
    if (!browser.InitialUrl().empty()) return Wide(browser.InitialUrl());
    char cwd[MAX_PATH] = {};
    const DWORD n = ::GetCurrentDirectoryA(MAX_PATH, cwd);
    const auto page = gs::LocalPagePath(
        n > 0 && n < MAX_PATH ? std::optional<std::string_view>(std::string_view(cwd, n)) : std::nullopt);
    if (!page) return std::wstring();
    std::wstring address = L"file:///" + Wide(*page);
    for (wchar_t& c : address)
        if (c == L'\\') c = L'/';
    return address;
}

// game.htm beside `page`, query and fragment dropped: what the demo page's gameAddress() gives.
std::wstring GameAddressBeside(std::wstring page) {
    const size_t query = page.find_first_of(L"?#");
    if (query != std::wstring::npos) page.resize(query);
    const size_t slash = page.find_last_of(L"/\\");
    page.resize(slash == std::wstring::npos ? 0 : slash + 1);
    return page + L"game.htm";
}

// What the control fires when the login page has loaded: under Wine it never does, and the
// host fills the bridge's table on it.
void FireLoginPageLoaded(SimpleBrowser& browser, const std::wstring& address) {
    IDispatch* sink = browser.EventSink();
    ComPtr<IDispatch> top;
    if (!sink || !browser.Control() || FAILED(browser.Control()->QueryInterface(IID_IDispatch, top.PutVoid()))) return;
    VARIANT url;
    ::VariantInit(&url);
    V_VT(&url) = VT_BSTR;
    V_BSTR(&url) = ::SysAllocString(address.c_str());
    VARIANT args[2];  // last argument first: URL (by reference), pDisp
    ::VariantInit(&args[0]);
    ::VariantInit(&args[1]);
    V_VT(&args[0]) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&args[0]) = &url;
    V_VT(&args[1]) = VT_DISPATCH;
    V_DISPATCH(&args[1]) = top.Get();
    DISPPARAMS params{args, nullptr, 2, 0};
    sink->Invoke(DISPID_NAVIGATECOMPLETE2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                 nullptr);
    ::VariantClear(&url);
}

DISPID IdOf(IDispatch* external, const wchar_t* name, HRESULT* hr) {
    std::wstring copy(name);
    LPOLESTR names[] = {&copy[0]};
    DISPID id = DISPID_UNKNOWN;
    *hr = external->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    return id;
}

// window.external.show_game(address) from the login page's script. Returns when the game
// window has ended.
HRESULT CallShowGame(CMainDlg& login) {
    SimpleBrowser& browser = login.Browser();
    const std::wstring page = LoginPageAddress(browser);
    const std::wstring game = g_options.game_address.empty() ? GameAddressBeside(page) : g_options.game_address;

    // The document asks its host's UI handler for the external object.
    ComPtr<IDocHostUIHandler> ui;
    ComPtr<IDispatch> external;
    HRESULT hr = browser.UIHandler()->QueryInterface(IID_IDocHostUIHandler, ui.PutVoid());
    if (SUCCEEDED(hr)) hr = ui->GetExternal(external.Put());
    if (FAILED(hr) || !external) {
        g_failed_step = "GetExternal";
        return FAILED(hr) ? hr : E_POINTER;
    }
    DISPID id = IdOf(external.Get(), L"show_game", &hr);
    // The bridge knows its methods once a page has loaded in the host.
    if (FAILED(hr)) {
        FireLoginPageLoaded(browser, page);
        id = IdOf(external.Get(), L"show_game", &hr);
    }
    if (FAILED(hr)) {
        g_failed_step = "GetIDsOfNames(show_game)";
        return hr;
    }
    std::fprintf(stderr, "gameshell-drive: window.external.show_game(\"%s\") (DISPID %ld)\n", Utf8(game).c_str(),
                 static_cast<long>(id));
    std::fflush(stderr);

    VARIANT arg;
    ::VariantInit(&arg);
    V_VT(&arg) = VT_BSTR;
    V_BSTR(&arg) = ::SysAllocString(game.c_str());
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT result;
    ::VariantInit(&result);
    EXCEPINFO error{};
    UINT bad_arg = 0;
    if (!g_options.switch_report.empty() || g_soak_file || g_idle) {
        g_probe = ::SetTimer(nullptr, 0, 1, &OnProbe);
        ::QueryPerformanceCounter(&g_call_start);
    }
    hr = external->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &error, &bad_arg);
    ::VariantClear(&arg);
    ::VariantClear(&result);
    if (FAILED(hr)) g_failed_step = "Invoke(show_game)";
    return hr;
}

void ShowGameNow(CMainDlg& login);

void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD) {
    if (g_called) return;
    CMainDlg* login = LoginWindowUp();
    if (!login) return;
    if (!g_options.wait_for.empty() && ::GetFileAttributesW(g_options.wait_for.c_str()) == INVALID_FILE_ATTRIBUTES)
        return;
    // The game window's loop runs inside the call; no more ticks are wanted there.
    ::KillTimer(nullptr, g_timer);
    g_timer = 0;
    if (g_idle) {
        // The call waits until the login window has been watched.
        g_idle->StateReached();
        return;
    }
    ShowGameNow(*login);
}

// What the idle watch asks for when it has watched a state.
LRESULT CALLBACK DriveWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_APP) return ::DefWindowProcA(hwnd, msg, wp, lp);
    if (wp == IdleWatch::kShowGame) {
        if (CMainDlg* login = LoginWindowUp()) ShowGameNow(*login);
    } else if (wp == IdleWatch::kHideToTray && g_idle_game) {
        g_idle_game->HideToTray();
        g_idle->StateReached();
    } else if (wp == IdleWatch::kCloseGame && g_idle_game) {
        g_idle_game->PostMessage(WM_CLOSE);
    }
    return 0;
}

void ShowGameNow(CMainDlg& login) {
    g_called = true;
    g_result = CallShowGame(login);
    if (FAILED(g_result)) {
        std::fprintf(stderr, "gameshell-drive: %s failed: 0x%08lX\n", g_failed_step,
                     static_cast<unsigned long>(g_result));
        // A close request to the background window ends the login window's loop.
        if (CMainDlg* still = LoginWindowUp()) still->Background()->PostMessage(WM_CLOSE);
    }
}

bool ParseArguments() {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv) return false;
    bool ok = true;
    for (int i = 1; i < argc && ok; ++i) {
        const std::wstring a = argv[i];
        if (a == L"--wait-for" && i + 1 < argc) {
            g_options.wait_for = argv[++i];
        } else if (a == L"--switch-report" && i + 1 < argc) {
            g_options.switch_report = argv[++i];
        } else if (a == L"--soak" && i + 2 < argc) {
            g_options.soak_rounds = _wtoi(argv[++i]);
            g_options.soak_report = argv[++i];
        } else if (a == L"--idle" && i + 2 < argc) {
            g_options.idle_seconds = _wtof(argv[++i]);
            g_options.idle_report = argv[++i];
        } else if (!a.empty() && a[0] != L'-' && g_options.game_address.empty()) {
            g_options.game_address = a;
        } else {
            ok = false;
        }
    }
    ::LocalFree(argv);
    return ok;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (!ParseArguments()) {
        std::fprintf(stderr,
                     "usage: gameshell-drive.exe [--wait-for FILE] [--switch-report FILE] [--soak ROUNDS FILE] "
                     "[--idle SECONDS FILE] [GAME_ADDRESS]\n");
        return 2;
    }
    if (!g_options.soak_report.empty() && !(g_soak_file = _wfopen(g_options.soak_report.c_str(), L"w"))) {
        std::fprintf(stderr, "gameshell-drive: cannot write the soak report\n");
        return 2;
    }
    std::unique_ptr<IdleWatch> idle;
    if (g_options.idle_seconds > 0) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DriveWindowProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = "gameshell-drive";
        ::RegisterClassA(&wc);
        // A message-only window: the idle watch's requests arrive through whichever loop runs.
        HWND drive =
            ::CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        _wremove(g_options.idle_report.c_str());
        idle = std::make_unique<IdleWatch>(g_options.idle_seconds, g_options.idle_report, drive);
        if (!drive || !idle->Start()) {
            std::fprintf(stderr, "gameshell-drive: cannot watch the idle states\n");
            return 2;
        }
        g_idle = idle.get();
    }
    // A thread timer fires inside whichever modal loop runs; the first tick that finds the
    // login window up makes the page's call.
    g_timer = ::SetTimer(nullptr, 0, 50, &OnTick);
    const int code = theApp.Run();
    g_idle = nullptr;
    if (g_soak_file) std::fclose(g_soak_file);
    if (FAILED(g_result)) return 3;
    if (!g_called) {
        std::fprintf(stderr, "gameshell-drive: the login window ended before show_game was called\n");
        return 4;
    }
    return code;
}
