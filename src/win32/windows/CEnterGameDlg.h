#pragma once
// The game window: a border-less dialog (template 100) painted from the game_ skin keys, a
// 31-pixel band of skin buttons laid out from the right edge at every size change, the title
// label, and the game page's browser host below the band. It fills the work area or is a
// 1000 x 800 window, enters full screen when its page asks, moves and sizes with the mouse,
// hides to the tray by its button or the F4 hot key, and ends with IDCANCEL. It is placed on
// the monitor that holds most of it (at its opening, the login window's), is hidden only
// while its tray icon is up to bring it back, and gives the keyboard to its page.

#include "core/windows/GameLayout.h"
#include "core/windows/HotKeyClaim.h"
#include "core/windows/TrayHotKey.h"
#include "win32/browser/IBridgeWindow.h"
#include "win32/browser/SimpleBrowser.h"
#include "win32/controls/CPictureEx.h"
#include "win32/controls/CxSkinButton.h"
#include "win32/controls/CxStatic.h"
#include "win32/controls/SkinImageSource.h"
#include "win32/framework/CDialog.h"
#include "win32/windows/CTrayIcon.h"
#include "win32/windows/DesktopMonitors.h"
#include "win32/framework/GdiObject.h"

#include <memory>
#include <optional>
#include <string>

class CEnterGameDlg : public CDialog, public IBridgeWindow {
public:
    // `preloaded`, when given, has the skin's images read ahead; it is let go once the
    // window has taken them.
    explicit CEnterGameDlg(std::unique_ptr<SkinImageSource> preloaded = nullptr);
    ~CEnterGameDlg() override;

    // Places the window by m_bFillWorkArea: the work area, or 1000 x 800, of its monitor.
    void ApplyWindowMode();
    // The window opens on the monitor of the window at `box` (the login window), not on the
    // one its template puts it on; set before DoModal.
    void OpenOnMonitorOf(const gs::Box& box) { m_openOn = box; }
    void ToggleWindowMode();
    // Saves the placement and covers the whole screen; a second call changes nothing.
    bool EnterFullScreen();
    // Restores the placement saved by EnterFullScreen; nothing when not in full screen.
    void LeaveFullScreen();
    bool IsFullScreen() const { return m_bFullScreen; }
    void HideToTray();
    void RemoveTrayIcon();

    // What the game page's script calls reach.
    gs::BridgeWindow BridgeKind() const override { return gs::BridgeWindow::Game; }
    void SetTitleText(const char* text) override;
    void EnterFullScreenFromPage() override { EnterFullScreen(); }
    void LeaveFullScreenFromPage() override { LeaveFullScreen(); }

    BOOL PreTranslateMessage(MSG* msg) override;

    // The game page's host; its window replaces placeholder 1012 at initialisation.
    SimpleBrowser m_browser;
    // Address of the game page; set by the creator before DoModal.
    std::string m_strGameUrl;

protected:
    void DoDataExchange() override;
    // Made by CreateAhead, it builds only its band here, placed over the work area, hidden;
    // OnModalStart then does the rest in the same order as a window made by DoModal.
    BOOL OnInitDialog() override;
    BOOL OnModalStart() override;
    // IDOK never ends this dialog.
    void OnOK() override {}
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // The platform actions behind F5 / the refresh button and the cache button.
    virtual void ReloadGamePage();
    virtual void PurgeCache();
    // Puts the tray icon up; true when the tray shows it.
    virtual bool ShowTrayIcon();
    // Registers F4 for this window; false when another window or program holds it.
    virtual bool RegisterF4();
    // The desktop's monitors as the system lists them now.
    virtual DesktopMonitors Monitors() const { return ListDesktopMonitors(); }
    void OnShownByLoop() override;

    CxSkinButton& Button(gs::GameButton button);
    CxStatic& Title() { return m_title; }
    CPictureEx& Picture() { return m_picture; }
    const CTrayIcon& TrayIcon() const { return m_tray; }
    bool HiddenByHotKey() const { return m_tray_state.hidden_by_hot_key; }
    bool HoldsHotKey() const { return m_hotkey.Held(); }
    int HitZoneNow() const { return m_nHitZone; }

private:
    // The window itself (CEnterGameDlg.cpp): its band's skin, layout and paint, its commands.
    void SkinTitle();
    void SkinPicture();
    void SkinButtons();
    void SkinBand();
    void CreateBrowser();
    void PlaceBrowser(int cx, int cy);
    void Layout(int cx, int cy);
    BOOL PaintSkin(HDC dc);
    bool OnCommand(UINT id);
    void OnCloseButton();
    void OnCacheButton();
    void OpenPage(gs::GameButton button);

    // Placement (CEnterGameDlgPlacement.cpp).
    void OnDisplayChanged();
    // The monitor list and the one the window at `box` belongs to; null with no monitor.
    const gs::Monitor* MonitorOf(const gs::Box& box, DesktopMonitors& desktop) const;

    // The band's pointer (CEnterGameDlgBand.cpp).
    void OnMouseMove(int x, int y);
    void OnLButtonDown(int x, int y);

    // Tray icon and hot key (CEnterGameDlgTray.cpp).
    void OnTrayMenu(gs::TrayCommand command);
    LRESULT OnTrayNotify(WPARAM wp, LPARAM lp);
    void OnTrayEvent(gs::TrayEvent event);
    void ApplyTrayEffects(uint32_t effects);
    void OnTaskbarCreated();
    void ClaimHotKey();
    void RetryHotKey();
    void ReleaseHotKey();
    void ScheduleHotKeyRetry();
    // The F4 retry timer's tick; false for any other timer.
    bool OnHotKeyTimer(UINT_PTR id);
    static bool IsTaskbarCreated(UINT msg);

    SkinImageSource& Images() { return m_preloaded ? *m_preloaded : SkinImageSource::Files(); }

    std::unique_ptr<SkinImageSource> m_preloaded;
    WINDOWPLACEMENT m_wpSaved{};
    gs::GameSkin m_skin;  // read once at initialisation
    GdiBitmap m_bmpBackground;
    GdiBitmap m_bmpCorner;
    CxSkinButton m_btnRefresh;
    CxSkinButton m_btnCache;
    CxSkinButton m_btnClose;
    CxSkinButton m_btnTray;
    CxSkinButton m_btnWindow;
    CxSkinButton m_btnMinimize;
    CxSkinButton m_btnPay;
    CxSkinButton m_btnWeb;
    CxSkinButton m_btnService;
    CxSkinButton m_btnForum;
    CPictureEx m_picture;
    CxStatic m_title;
    bool m_bFillWorkArea = false;
    bool m_bReady = false;
    int m_layouts = 0;  // layout passes so far
    // Full screen is a state of its own, apart from the window mode.
    bool m_bFullScreen = false;
    gs::TrayState m_tray_state;
    gs::HotKeyClaim m_hotkey;
    // Where the window opens until the loop has shown it.
    std::optional<gs::Box> m_openOn;
    bool m_bShown = false;
    CTrayIcon m_tray;
    OwnedIcon m_hIcon;
    int m_nHitZone = 0;  // hit-test code of the band part under the pointer
};
