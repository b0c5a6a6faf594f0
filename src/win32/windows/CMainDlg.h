#pragma once
// The login window: the operator's login page in a browser host and two skin buttons,
// minimise and close, floating over the login_bg image (the CImgWnd pair on template 129).
// Every place, size, address and face comes from the login_ keys. The page reaches it
// through the bridge: show_game runs the game window modally inside the script call,
// close_login and show_login minimise and restore the pair.

#include "win32/browser/IBridgeWindow.h"
#include "win32/browser/SimpleBrowser.h"
#include "win32/controls/CxSkinButton.h"
#include "win32/windows/CImgWnd.h"

class CMainDlg : public CImgWnd, public IBridgeWindow {
public:
    CMainDlg();
    ~CMainDlg() override;

    gs::BridgeWindow BridgeKind() const override { return gs::BridgeWindow::Login; }
    // Hides the background window and runs the game window on `url` as the registered main
    // window; returns when it has ended.
    void ShowGame(const char* url) override;
    void ShowBackground(int show_cmd) override;

    // Only the tool-tip relay: Tab, Enter, Esc and the arrows reach the page untranslated.
    BOOL PreTranslateMessage(MSG* msg) override;

    CxSkinButton& MinimiseButton() { return m_btnMinimize; }
    CxSkinButton& CloseButton() { return m_btnClose; }
    SimpleBrowser& Browser() { return m_browser; }

protected:
    void DoDataExchange() override;
    BOOL OnInitDialog() override;
    // Enter, Esc and close requests never end the login window.
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void SkinButton(CxSkinButton& button, const char* key_prefix, const char* tip);
    void OnCloseClicked();
    void OnMinimiseClicked();
    void OnPaint();

    CxSkinButton m_btnMinimize;
    CxSkinButton m_btnClose;
    SimpleBrowser m_browser;
    HICON m_hIcon = nullptr;
};
