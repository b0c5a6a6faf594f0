#include "win32/windows/CEnterGameDlg.h"

#include "core/app/ConfigStore.h"
#include "core/app/ConfigText.h"
#include "core/windows/GameTexts.h"
#include "core/windows/LinkButtons.h"
#include "core/windows/PreTranslateRule.h"
#include "resource.h"
#include "win32/framework/CWinApp.h"
#include "win32/app/CoreEvents.h"
#include "win32/browser/PlayersBrowser.h"
#include "win32/browser/PurgeBrowserCache.h"

namespace {

ConfigStore& Config() { return *ConfigStore::Instance(); }

// Stretches the whole of `bmp` onto `box` of `dc`; nothing when the image did not load.
void StretchWhole(HDC dc, HBITMAP bmp, const gs::Box& box) {
    if (!bmp) return;
    BITMAP info{};
    if (!::GetObjectA(bmp, sizeof info, &info)) return;
    MemoryDC mem(dc);
    SelectGuard select(mem, bmp);
    ::StretchBlt(dc, box.x, box.y, box.width, box.height, mem, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
}

void MoveTo(CWnd& wnd, const gs::Box& box) {
    if (wnd.m_hWnd) wnd.MoveWindow(box.x, box.y, box.width, box.height, TRUE);
}

}  // namespace

CEnterGameDlg::CEnterGameDlg(std::unique_ptr<SkinImageSource> preloaded)
    : CDialog(IDD_GAME), m_preloaded(std::move(preloaded)) {
    m_hIcon.Reset(Images().Icon(gs::kIconPath));
}

CEnterGameDlg::~CEnterGameDlg() {
    // The window goes before the icon it shows.
    if (m_hWnd) DestroyWindow();
}

CxSkinButton& CEnterGameDlg::Button(gs::GameButton button) {
    switch (button) {
    case gs::GameButton::Close: return m_btnClose;
    case gs::GameButton::Cache: return m_btnCache;
    case gs::GameButton::Tray: return m_btnTray;
    case gs::GameButton::Window: return m_btnWindow;
    case gs::GameButton::Minimise: return m_btnMinimize;
    case gs::GameButton::Pay: return m_btnPay;
    case gs::GameButton::Web: return m_btnWeb;
    case gs::GameButton::Service: return m_btnService;
    case gs::GameButton::Forum: return m_btnForum;
    case gs::GameButton::Refresh: break;
    }
    return m_btnRefresh;
}

void CEnterGameDlg::DoDataExchange() {
    for (gs::GameButton b : gs::kInitOrder) DDX_Control(this, corewin::ControlIdOf(b), Button(b));
    DDX_Control(this, IDC_GAME_TITLE, m_title);
    DDX_Control(this, IDC_GAME_PICTURE, m_picture);
}

BOOL CEnterGameDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_skin = gs::ReadGameSkin(Config());
    // Made ahead, the window gets its band only, laid out where it will open; what the player
    // would notice early (hot key, page, foreground, the corner's animation) waits for
    // OnModalStart.
    const bool now = !CreatingAhead();
    if (now) ClaimHotKey();
    m_bReady = true;
    SkinBand();
    if (now) {
        CreateBrowser();
        SetForegroundWindow();
    }
    m_bFillWorkArea = true;
    ApplyWindowMode();
    return TRUE;
}

void CEnterGameDlg::SkinBand() {
    m_bmpBackground.Reset(Images().Bitmap(gs::SkinPath(m_skin.background)));
    SkinTitle();
    SkinPicture();
    SkinButtons();
}

BOOL CEnterGameDlg::OnModalStart() {
    ClaimHotKey();
    if (m_picture.m_hWnd) m_picture.Play();
    CreateBrowser();
    SetForegroundWindow();
    const int layouts = m_layouts;
    ApplyWindowMode();
    // Already in its place (the work area has not changed): only the new page needs moving.
    if (m_layouts == layouts) {
        RECT client{};
        GetClientRect(&client);
        PlaceBrowser(client.right - client.left, client.bottom - client.top);
    }
    return TRUE;
}

void CEnterGameDlg::CreateBrowser() {
    RECT client{};
    GetClientRect(&client);
    const gs::Box host = gs::BrowserCreationBox(client.right - client.left, client.bottom - client.top);
    // The first layout pass moves it to its place below the band.
    m_browser.CreateFromControl(host.x, host.y, host.width, host.height, this, IDC_GAME_BROWSER, m_strGameUrl.c_str());
}

void CEnterGameDlg::SkinTitle() {
    SetTitleText(m_skin.title.c_str());
    const gs::Rgb colour = m_skin.title_colour;
    m_title.SetTextColor(RGB(colour.r, colour.g, colour.b));
    m_title.SetTransparent(true);
    MoveTo(m_title, gs::TitleBox(m_skin));
}

void CEnterGameDlg::SkinPicture() {
    MoveTo(m_picture, gs::PictureBox(m_skin));
    const std::string& value = m_skin.picture;
    m_bmpCorner.Reset(Images().Bitmap(gs::SkinPath(value)));
    if (!m_picture.m_hWnd) return;
    m_picture.LoadFromFile(gs::SkinPath(value).c_str());
    // A window made ahead starts the animation when it opens.
    if (!CreatingAhead()) m_picture.Play();
    // The visible corner is m_bmpCorner, painted with the background.
    m_picture.ShowWindow(SW_HIDE);
}

void CEnterGameDlg::SkinButtons() {
    for (gs::GameButton b : gs::kInitOrder) {
        const gs::GameButtonInfo& info = gs::InfoOf(b);
        const gs::ButtonSkin& skin = gs::SkinOf(m_skin, b);
        CxSkinButton& button = Button(b);
        if (!button.m_hWnd) continue;
        const std::string normal = gs::SkinPath(skin.normal);
        const std::string down = gs::SkinPath(skin.down);
        const std::string over = gs::SkinPath(skin.over);
        button.SetSkinImages(normal.c_str(), down.c_str(), over.c_str(), Images());
        if (info.has_tip) button.SetTipText(skin.tips.c_str());
        if (info.hidden) button.ShowWindow(SW_HIDE);
    }
    // Every image is taken; what is left over (nothing, unless the skin changed) goes.
    m_preloaded.reset();
}

void CEnterGameDlg::SetTitleText(const char* text) { m_title.SetLabelText(text); }

void CEnterGameDlg::PlaceBrowser(int cx, int cy) {
    if (!m_browser.Control()) return;
    const gs::Box box = gs::BrowserLayoutBox(cx, cy);
    m_browser.MoveWindow(box.x, box.y, box.width, box.height, TRUE);
}

void CEnterGameDlg::Layout(int cx, int cy) {
    ++m_layouts;
    PlaceBrowser(cx, cy);
    if (!m_bReady) return;
    // Nothing while it already animates: one thread per picture at most. A window made ahead
    // does not animate before it opens.
    if (m_picture.m_hWnd && !CreatingAhead() && !CreatedAhead()) m_picture.Play();
    // One batch for every button, so the band repaints once per size change.
    const auto placements = gs::LayoutButtons(cx, m_skin);
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(placements.size()));
    for (const gs::ButtonPlacement& p : placements) {
        HWND hwnd = Button(p.button).m_hWnd;
        if (!hwnd) continue;
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
        if (batch) {
            batch = ::DeferWindowPos(batch, hwnd, nullptr, p.box.x, p.box.y, p.box.width, p.box.height, flags);
        } else {
            ::MoveWindow(hwnd, p.box.x, p.box.y, p.box.width, p.box.height, TRUE);
        }
    }
    if (batch) ::EndDeferWindowPos(batch);
}

BOOL CEnterGameDlg::PaintSkin(HDC dc) {
    RECT client{};
    GetClientRect(&client);
    const int cw = client.right - client.left;
    const int ch = client.bottom - client.top;
    if (m_bmpBackground) {
        StretchWhole(dc, m_bmpBackground, {0, 0, cw, ch});
    } else {
        // No background image: a plain colour rather than whatever was there before.
        ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    }
    StretchWhole(dc, m_bmpCorner, gs::kCornerImageBox);
    return TRUE;
}

// ---- commands, mouse and keys ---------------------------------------------------------

bool CEnterGameDlg::OnCommand(UINT id) {
    switch (id) {
    case IDC_GAME_CLOSE: OnCloseButton(); return true;
    case IDC_GAME_CACHE: OnCacheButton(); return true;
    case IDC_GAME_TRAY: OnTrayEvent(gs::TrayEvent::TrayButton); return true;
    case IDC_GAME_WINDOW: ToggleWindowMode(); return true;
    case IDC_GAME_MINIMIZE: ShowWindow(SW_MINIMIZE); return true;
    case IDC_GAME_REFRESH: ReloadGamePage(); return true;
    default: break;
    }
    if (const std::optional<gs::TrayCommand> command = corewin::TrayCommandOf(id)) {
        OnTrayMenu(*command);
        return true;
    }
    const std::optional<gs::GameButton> button = corewin::GameButtonOfControlId(id);
    if (button && gs::InfoOf(*button).url_key) {
        OpenPage(*button);
        return true;
    }
    return false;
}

void CEnterGameDlg::OnCloseButton() {
    const std::string question = Config().Get("game_closebtn_callbacktips");
    if (MessageBox(question.c_str(), gs::kPromptCaption, MB_OKCANCEL) == IDOK) {
        SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    }
}

void CEnterGameDlg::OnCacheButton() {
    if (MessageBox(gs::kClearCacheQuestion, gs::kPromptCaption, MB_OKCANCEL) != IDOK) return;
    PurgeCache();
    MessageBox(gs::kClearCacheDone, gs::kClearCacheDoneCaption, MB_OK);
}

void CEnterGameDlg::OpenPage(gs::GameButton button) {
    if (const std::optional<std::string> address = gs::LinkToOpen(Config(), button)) OpenInPlayersBrowser(*address);
}

void CEnterGameDlg::ReloadGamePage() { m_browser.Refresh(); }

void CEnterGameDlg::PurgeCache() { PurgeBrowserCache(); }

BOOL CEnterGameDlg::PreTranslateMessage(MSG* msg) {
    const gs::PreTranslateDecision d =
        gs::PreTranslate(corewin::InputKindOf(msg->message), corewin::KeyOfParam(msg->wParam));
    const UINT message = corewin::MessageFor(d.kind, msg->message);
    switch (d.action) {
    case gs::PreTranslateAction::Reload: ReloadGamePage(); return TRUE;
    case gs::PreTranslateAction::HotKey: OnTrayEvent(gs::TrayEvent::HotKey); return TRUE;
    case gs::PreTranslateAction::Swallow: return TRUE;
    case gs::PreTranslateAction::ForwardKey:
        msg->message = message;
        return static_cast<BOOL>(SendMessage(corewin::kWmForwardMsg, 0, reinterpret_cast<LPARAM>(msg)));
    case gs::PreTranslateAction::PassOn: break;
    }
    msg->message = message;
    // Not the dialog's own pre-translation: Tab, Enter and the arrows go to the page.
    return CWnd::PreTranslateMessage(msg);
}

void CEnterGameDlg::OnShownByLoop() {
    m_bShown = true;
    // The template's first tab stop is the close button, where Space would ask to leave: the
    // player's first keys go to the page instead.
    if (HWND page = m_browser.BrowserWindow()) ::SetFocus(page);
}

// ---- message map ---------------------------------------------------------------------

LRESULT CEnterGameDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SIZE: Layout(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))); break;
    case WM_ERASEBKGND: return PaintSkin(reinterpret_cast<HDC>(wp));
    case WM_PAINT:
        if (IsIconic()) {
            PaintIconic(m_hIcon);
            return 0;
        }
        break;
    case WM_COMMAND:
        if (HIWORD(wp) <= 1 && OnCommand(LOWORD(wp))) return 0;
        break;
    case WM_MOUSEMOVE: OnMouseMove(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))); return 0;
    case WM_LBUTTONDBLCLK: ToggleWindowMode(); return 0;
    case WM_CLOSE: ReleaseHotKey(); break;
    case WM_TIMER:
        if (OnHotKeyTimer(wp)) return 0;
        break;
    case WM_DISPLAYCHANGE: OnDisplayChanged(); break;
    case WM_DESTROY:
        // Every ending path comes here, the tray menu's close (which skips WM_CLOSE) too.
        OnTrayEvent(gs::TrayEvent::WindowDestroyed);
        break;
    default:
        if (msg == corewin::kWmTrayNotify) return OnTrayNotify(wp, lp);
        if (IsTaskbarCreated(msg)) {
            OnTaskbarCreated();
            return 0;
        }
        break;
    }
    return CDialog::WindowProc(msg, wp, lp);
}
