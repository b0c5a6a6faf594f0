#pragma once
// The login window: one undecorated top-level window with an RGBA visual that paints the
// login background with its alpha and takes the X shape (bounding and input) of the image's
// opaque part plus its controls, so it is free-form without a compositing manager. It holds
// the login page's browser and the minimise and close skin buttons, and is dragged with the
// mouse anywhere on the image. Without a background image it is a plain rectangle that
// still works.

#include "core/browser/BridgePort.h"
#include "core/controls/Rect.h"
#include "gtk/browser/WebHost.h"
#include "gtk/controls/SkinButton.h"
#include "gtk/controls/SkinImage.h"

#include <gtk/gtk.h>

#include <string>

namespace gsgtk {

class ShellApp;

class LoginWindow : public gs::BridgePort {
public:
    explicit LoginWindow(ShellApp& app);
    ~LoginWindow() override;
    LoginWindow(const LoginWindow&) = delete;
    LoginWindow& operator=(const LoginWindow&) = delete;

    void Show();
    // show_game: the background disappears; the page and the buttons keep their state.
    void HideBackground();
    // The login page again, on the rendering path the shell has now.
    void Reload() { m_browser.ReloadOnSafePath(); }
    GtkWindow* Window() const { return GTK_WINDOW(m_window); }
    // Where the window is on the screen, as the window system last reported it.
    gs::Box Placement() const;

    // Script bridge.
    gs::BridgeWindow OwnerWindow() const override;
    void Home() override;
    void SetName(std::string_view) override {}
    void ShowGame(std::string_view url) override;
    bool GameWindowUp() const override;
    void CloseLogin() override;
    void ShowLogin() override;
    void ClearCache() override;
    void FullScreen() override {}
    void SetWindow() override {}
    std::string Version() override;

private:
    static gboolean OnDraw(GtkWidget*, cairo_t*, gpointer self) noexcept;
    static gboolean OnButtonPress(GtkWidget*, GdkEventButton*, gpointer self) noexcept;
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer) noexcept;
    static gboolean OnKey(GtkWidget*, GdkEventKey*, gpointer self) noexcept;
    void PlaceControl(GtkWidget* widget, const gs::Box& box);
    void ApplyShape();
    void Minimise();
    void OnCloseClicked();

    ShellApp& m_app;
    GtkWidget* m_window = nullptr;
    GtkWidget* m_layout = nullptr;
    WebHost m_browser;
    SkinButton m_minimise;
    SkinButton m_close;
    SkinImage m_background;
    gs::Box m_browser_box, m_minimise_box, m_close_box;
    int m_width = 0, m_height = 0;
    bool m_background_hidden = false;
};

}  // namespace gsgtk
