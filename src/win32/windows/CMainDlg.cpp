#include "win32/windows/CMainDlg.h"

#include "core/app/ConfigStore.h"
#include "core/app/ConfigText.h"
#include "core/windows/GameLayout.h"
#include "core/windows/LoginTexts.h"
#include "core/windows/PreTranslateRule.h"
#include "resource.h"
#include "win32/framework/CWinApp.h"
#include "win32/app/CoreEvents.h"
#include "win32/windows/BackgroundDecoder.h"
#include "win32/windows/CEnterGameDlg.h"
#include "win32/windows/CTranslucentDialog.h"
#include "win32/windows/DesktopMonitors.h"
#include "win32/framework/GdiObject.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The login background's path as UTF-16; empty when it does not convert.
std::wstring LoginBackgroundWide() {
    const std::string narrow = ConfigStore::Instance()->LoginBackgroundPath();
    const int n = ::MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, narrow.c_str(), -1, nullptr, 0);
    if (n <= 0) return {};
    std::vector<wchar_t> wide(static_cast<size_t>(n));
    if (::MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, narrow.c_str(), -1, wide.data(), n) <= 0) return {};
    return std::wstring(wide.data());
}

}  // namespace

// The background decodes on a worker while the two windows, the browser control and the
// buttons are built; the background window waits for it when it draws its surface.
CMainDlg::CMainDlg() : CImgWnd(std::make_unique<BackgroundDecoder>(LoginBackgroundWide()), IDD_LOGIN) {
    // The same file the background window has just read for its own icon: a copy of that
    // instead of decoding it again.
    CTranslucentDialog* background = Background();
    m_hIcon.Reset(background && background->Icon() ? ::CopyIcon(background->Icon()) : nullptr);
}

CMainDlg::~CMainDlg() = default;

void CMainDlg::DoDataExchange() {
    DDX_Control(this, IDC_LOGIN_MINIMIZE, m_btnMinimize);
    DDX_Control(this, IDC_LOGIN_CLOSE, m_btnClose);
}

BOOL CMainDlg::PreTranslateMessage(MSG* msg) {
    // F5 gives a login page that failed (a player who started offline) another try; every
    // other key reaches the page.
    const gs::PreTranslateDecision d =
        gs::LoginPreTranslate(corewin::InputKindOf(msg->message), corewin::KeyOfParam(msg->wParam));
    if (d.action == gs::PreTranslateAction::Reload) {
        ReloadLoginPage();
        return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

void CMainDlg::ReloadLoginPage() { m_browser.Refresh(); }

gs::Box CMainDlg::ScreenBox() const {
    const CTranslucentDialog* background = Background();
    return ScreenBoxOf(background && background->m_hWnd ? background->m_hWnd : m_hWnd);
}

BOOL CMainDlg::OnInitDialog() {
    // Binds the buttons and makes this window colour-keyed.
    CImgWnd::OnInitDialog();

    const gs::LoginSkin skin = gs::ReadLoginSkin(*ConfigStore::Instance());
    // The rectangle is taken as screen coordinates; this window lies at the screen origin
    // without a frame for now, so they are its client coordinates as well.
    m_browser.CreateFromControl(skin.browser.x, skin.browser.y, skin.browser.width, skin.browser.height, this,
                                IDC_LOGIN_BROWSER, skin.url.c_str());

    SkinButton(m_btnMinimize, skin.minimise, gs::TextOf(gs::LoginText::MinimiseTip));
    SkinButton(m_btnClose, skin.close, gs::TextOf(gs::LoginText::CloseTip));

    SetForegroundWindow();
    return TRUE;
}

void CMainDlg::SkinButton(CxSkinButton& button, const gs::ButtonSkin& skin, const char* tip) {
    button.MoveWindow(skin.box.x, skin.box.y, skin.box.width, skin.box.height, TRUE);
    const std::string normal = gs::SkinPath(skin.normal);
    const std::string down = gs::SkinPath(skin.down);
    const std::string over = gs::SkinPath(skin.over);
    button.SetSkinImages(normal.c_str(), down.c_str(), over.c_str());
    button.SetTipText(tip);
}

void CMainDlg::OnCloseClicked() {
    if (MessageBox(gs::TextOf(gs::LoginText::CloseQuestion), gs::TextOf(gs::LoginText::CloseQuestionCaption),
                   MB_OKCANCEL) == IDOK)
        std::exit(0);
}

void CMainDlg::OnMinimiseClicked() { ShowBackground(SW_MINIMIZE); }

void CMainDlg::ShowBackground(int show_cmd) {
    CTranslucentDialog* background = Background();
    if (background && background->m_hWnd) background->ShowWindow(show_cmd);
}

// The game window is made while the player is at the login page, after the pair is on the
// screen so that the start is not slowed: its images are read on a worker, then its band is
// built from them, hidden. show_game then only opens it (hot key, page, foreground, place)
// instead of building some fifteen windows and reading thirty files while the player waits.
void CMainDlg::OnPairShown() {
    // The template's first tab stop is the close button, where Space would ask to leave: the
    // player's first keys go to the page instead.
    if (HWND page = m_browser.BrowserWindow()) ::SetFocus(page);
    if (m_gameImages || m_gamePrepared || m_gameShown) return;
    ConfigStore& config = *ConfigStore::Instance();
    std::vector<std::string> bitmaps;
    for (const std::string& value : gs::GameSkinImages(gs::ReadGameSkin(config)))
        bitmaps.push_back(gs::SkinPath(value));
    m_gameImages = std::make_unique<SkinPreloader>(std::move(bitmaps), std::vector<std::string>{gs::kIconPath}, m_hWnd,
                                                   kGameImagesRead);
}

void CMainDlg::BuildGameWindowAhead() {
    // Not once show_game has come: that window was made from what there was.
    if (m_gameShown || m_gameWindow) return;
    m_gamePrepared = true;
    auto game = std::make_unique<CEnterGameDlg>(std::move(m_gameImages));
    game->OpenOnMonitorOf(ScreenBox());
    if (game->CreateAhead()) m_gameWindow = std::move(game);
}

void CMainDlg::ShowGame(const char* url) {
    // The game window opens on the monitor the player has the login window on.
    const gs::Box login_box = ScreenBox();
    ShowBackground(SW_HIDE);
    m_gameShown = true;
    // The window made ahead, once; a later call builds its own.
    std::unique_ptr<CEnterGameDlg> game = std::move(m_gameWindow);
    if (!game || !game->CreatedAhead()) game = std::make_unique<CEnterGameDlg>(std::move(m_gameImages));
    game->m_strGameUrl = url ? url : "";
    game->OpenOnMonitorOf(login_box);
    // Its end posts the quit that also ends this window's loop.
    if (CWinApp* app = AfxGetApp()) app->m_pMainWnd = game.get();
    // The login page keeps running behind the game window; the bridge asks this while it is
    // up, so a second call opens no second, nested game window.
    m_gameRunning = true;
    game->DoModal();
    m_gameRunning = false;
}

void CMainDlg::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    PaintIconic(m_hIcon);
}

LRESULT CMainDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: OnPaint(); return 0;
    case kGameImagesRead: BuildGameWindowAhead(); return 0;
    case WM_COMMAND:
        if (HIWORD(wp) == BN_CLICKED) {
            if (LOWORD(wp) == IDC_LOGIN_CLOSE) {
                OnCloseClicked();
                return 0;
            }
            if (LOWORD(wp) == IDC_LOGIN_MINIMIZE) {
                OnMinimiseClicked();
                return 0;
            }
        }
        break;
    default: break;
    }
    return CImgWnd::WindowProc(msg, wp, lp);
}
