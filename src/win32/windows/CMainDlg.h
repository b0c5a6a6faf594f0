#pragma once
// The login window: the operator's login page in a browser host and two skin buttons,
// minimise and close, floating over the login_bg image (the CImgWnd pair on template 129).
// Every place, size, address and face comes from the login_ keys. The page reaches it
// through the bridge: show_game runs the game window modally inside the script call,
// close_login and show_login minimise and restore the pair.

#include "core/app/SkinSettings.h"
#include "core/controls/Rect.h"
#include "win32/browser/IBridgeWindow.h"
#include "win32/browser/SimpleBrowser.h"
#include "win32/controls/CxSkinButton.h"
#include "win32/windows/CImgWnd.h"
#include "win32/framework/GdiObject.h"
#include "win32/windows/SkinPreloader.h"

#include <memory>

class CEnterGameDlg;

class CMainDlg : public CImgWnd, public IBridgeWindow {
public:
    CMainDlg();
    ~CMainDlg() override;

    gs::BridgeWindow BridgeKind() const override { return gs::BridgeWindow::Login; }
    // Hides the background window and runs the game window on `url` as the registered main
    // window; returns when it has ended.
    void ShowGame(const char* url) override;
    bool GameWindowUp() const override { return m_gameRunning; }
    void ShowBackground(int show_cmd) override;

    // F5 down reloads the login page; Tab, Enter, Esc and the arrows reach the page
    // untranslated.
    BOOL PreTranslateMessage(MSG* msg) override;

    CxSkinButton& MinimiseButton() { return m_btnMinimize; }
    CxSkinButton& CloseButton() { return m_btnClose; }
    SimpleBrowser& Browser() { return m_browser; }
    // The game window's images, being read since the pair was shown; null before that, and
    // once the game window has them.
    const SkinPreloader* GameImages() const { return m_gameImages.get(); }
    // The game window made ahead of show_game, hidden; null before that and once it runs.
    const CEnterGameDlg* GameWindowAhead() const { return m_gameWindow.get(); }
    // The work done ahead for the game window has ended (made or not).
    bool GameWindowPrepared() const { return m_gamePrepared; }

protected:
    void DoDataExchange() override;
    BOOL OnInitDialog() override;
    // Enter, Esc and close requests never end the login window.
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void OnPairShown() override;
    // The platform action behind F5.
    virtual void ReloadLoginPage();

private:
    // Posted by the image reader once the game window's images are read.
    static constexpr UINT kGameImagesRead = WM_APP + 0x3A1;

    void BuildGameWindowAhead();
    // Where the pair is on the screen: the background image's box.
    gs::Box ScreenBox() const;
    void SkinButton(CxSkinButton& button, const gs::ButtonSkin& skin, const char* tip);
    void OnCloseClicked();
    void OnMinimiseClicked();
    void OnPaint();

    CxSkinButton m_btnMinimize;
    CxSkinButton m_btnClose;
    SimpleBrowser m_browser;
    OwnedIcon m_hIcon;
    std::unique_ptr<SkinPreloader> m_gameImages;
    std::unique_ptr<CEnterGameDlg> m_gameWindow;
    bool m_gamePrepared = false;
    bool m_gameShown = false;
    bool m_gameRunning = false;  // inside the game window's modal loop
};
