#pragma once
// The game window: border-less, filling the work area (or a 1000 x 800 window), painted
// from the game skin, with the title, ten skin buttons laid out from the right edge at every
// size change, and the game page below the band. It moves and sizes with the mouse, reloads
// on F5, swallows Esc, hides to the tray by its button or the F4 hot key, and enters and
// leaves full screen when the page asks.

#include "core/browser/BridgePort.h"
#include "core/controls/Rect.h"
#include "core/windows/GameLayout.h"
#include "core/windows/PreTranslateRule.h"
#include "gtk/browser/WebHost.h"
#include "gtk/controls/AnimatedPicture.h"
#include "gtk/controls/SkinButton.h"
#include "gtk/controls/SkinImage.h"
#include "gtk/controls/TitleLabel.h"
#include "gtk/windows/BandInput.h"
#include "gtk/windows/GamePlacement.h"
#include "gtk/windows/GameTrayHotKey.h"

#include <gtk/gtk.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace gsgtk {

class ShellApp;

class GameWindow : public gs::BridgePort {
public:
    // `opening` is the login window's placement: the game window opens on its monitor.
    GameWindow(ShellApp& app, const std::string& cp936_url, const gs::Box& opening);
    ~GameWindow() override;
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // The window shows once its page has committed or failed, or after a bound.
    void Show();
    // The process is about to end at once: the tray icon and the hot key go now.
    void LeaveDesktop();

    // Script bridge.
    gs::BridgeWindow OwnerWindow() const override;
    void Home() override;
    void SetName(std::string_view title) override;
    void ShowGame(std::string_view) override {}
    void CloseLogin() override {}
    void ShowLogin() override {}
    void ClearCache() override;
    void FullScreen() override;
    void SetWindow() override;
    std::string Version() override;

private:
    static void OnSizeAllocate(GtkWidget*, GdkRectangle*, gpointer self) noexcept;
    static gboolean OnLayoutIdle(gpointer self) noexcept;
    static gboolean OnDraw(GtkWidget*, cairo_t*, gpointer self) noexcept;
    static gboolean OnKey(GtkWidget*, GdkEventKey*, gpointer self) noexcept;
    // The window's filter over its input; true when the event is consumed.
    bool PreTranslate(gs::InputKind kind, gs::Key key);
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self) noexcept;

    // The steps that make the window after the page's load has started.
    void PlaceBrowser();
    void PaintBand();
    void AddButton(gs::GameButton button);
    void ShowNow();
    void PageReady();
    void ShowWhenReady();
    static gboolean OnShowTimer(gpointer self) noexcept;
    void Layout(int cx, int cy);
    void OnCommand(gs::GameButton button);
    void OpenPage(gs::GameButton button);
    void AskAndClose();
    void AskAndClearCache();
    // Every ending: the hot key goes, the icon goes, the run ends.
    void End();

    ShellApp& m_app;
    GtkWidget* m_window = nullptr;
    gs::Box m_opening;  // the login window's placement
    GtkWidget* m_layout = nullptr;
    WebHost m_browser;
    const gs::GameSkin m_skin;  // read once, before anything is skinned
    std::array<std::unique_ptr<SkinButton>, gs::kGameButtonCount> m_buttons;
    TitleLabel m_title;
    SkinImage m_background;
    SkinImage m_corner;
    AnimatedPicture m_picture;
    SkinImage m_icon;
    // Made with the window, which they act on; they go before it.
    std::optional<GamePlacement> m_placement;
    std::optional<GameTrayHotKey> m_tray;
    std::optional<BandInput> m_band_input;
    bool m_ready = false;
    bool m_ended = false;
    int m_cx = -1, m_cy = -1;
    guint m_layout_source = 0;
    guint m_show_timer = 0;
    bool m_show_asked = false;
    bool m_page_ready = false;
    bool m_show_queued = false;
};

}  // namespace gsgtk
