#pragma once
// The process: the configuration, the one web context both browsers share, the login
// window and, once the login page asks for it, the game window. The run ends when the game
// window ends (exit code 0); the login window's confirmed close and the client hand-over end
// the process at once with exit(0).

#include "core/app/ConfigStore.h"
#include "core/app/SkinSettings.h"
#include "core/browser/NavigationRule.h"
#include "gtk/app/RenderSetup.h"
#include "gtk/controls/SkinImageCache.h"

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gsgtk {

class LoginWindow;
class GameWindow;

class ShellApp {
public:
    ShellApp();
    ~ShellApp();
    ShellApp(const ShellApp&) = delete;
    ShellApp& operator=(const ShellApp&) = delete;

    int Run();

    ConfigStore& Config() { return *ConfigStore::Instance(); }
    WebKitWebContext* WebContext() const { return m_context; }
    // The first browser view made and still alive (the login page's); later views share its
    // web process.
    WebKitWebView* FirstView() const { return m_first_view; }
    void ViewCreated(WebKitWebView* view) {
        if (!m_first_view) m_first_view = view;
    }
    void ViewGone(WebKitWebView* view) {
        if (m_first_view == view) m_first_view = nullptr;
    }
    // Everything the shell and its engine keep between runs: caches and website data.
    static std::string CacheFolder();
    // The engine's cache of this copy: the cache folder, or a folder of its own when another
    // running copy holds that one (see CacheSlots).
    const std::string& CopyCacheFolder() const { return m_copy_cache; }
    RenderSetup& Render() { return m_render; }

    // Every top-level navigation of either browser (CP936 address). On a hand-over the
    // client is started and the process ends here.
    void OnNavigation(const std::string& cp936_url);

    // Runs fn from the main loop; CancelDeferred drops whatever `owner` still has queued,
    // and whatever it waits for at the end of a cache clear.
    void Defer(const void* owner, std::function<void()> fn);
    void CancelDeferred(const void* owner);

    // The login page's show_game: the game window opens on the address (CP936). The
    // bridge's rules have decided it may (one game window: see GameUp).
    void ShowGame(const std::string& cp936_url);
    bool GameUp() const { return m_game != nullptr; }
    // Opens a web address (UTF-8) in the player's default browser, as the link buttons do;
    // `near` is the widget whose window asks. Failures are not reported.
    void OpenInBrowser(GtkWidget* near, const std::string& uri);
    // The game window has ended: the run is over.
    void GameEnded();
    // Ends the process now with exit code 0 (the hand-over, the login window's confirmed
    // close), after taking the tray icon and F4 off the desktop.
    [[noreturn]] void EndAtOnce();
    // Empties the engine's caches; `done` runs once they are gone, unless `owner` has
    // cancelled its calls by then.
    void ClearCache(std::function<void()> done, const void* owner = nullptr);

    // The login page finished loading (for GAMESHELL_READY_FD); the game window's skin is
    // then read ahead while the player is at the login page.
    void LoginPageLoaded(const std::string& uri);
    // The game window's skin and its images: as read ahead, or read now.
    const gs::GameSkin& GameSkin();
    const SkinImageCache& GameImages() const { return m_game_images; }

private:
    static gboolean RunDeferred(gpointer self) noexcept;
    static gboolean OnFirstPageLate(gpointer self) noexcept;
    static gboolean ReadGameSkinAhead(gpointer self) noexcept;
    static void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) noexcept;
    std::optional<std::string> ProgramFilesFolder() const;

    RenderSetup m_render;   // first: it sets what the engine reads when it starts
    int m_cache_lock = -1;  // held open for the run: the slot's lock
    std::string m_copy_cache;
    WebKitWebContext* m_context = nullptr;
    WebKitWebView* m_first_view = nullptr;
    guint m_first_page_timer = 0;
    std::unique_ptr<LoginWindow> m_login;
    std::unique_ptr<GameWindow> m_game;
    gs::NavigationState m_navigation;
    std::deque<std::pair<const void*, std::function<void()>>> m_deferred;
    guint m_deferred_source = 0;
    int m_ready_fd = -1;
    int m_clears_running = 0;
    std::vector<std::pair<const void*, std::function<void()>>> m_clear_waiters;
    bool m_clear_again = false;
    // Cancels the engine's clear when the application goes first.
    GCancellable* m_clear_cancel = nullptr;
    std::optional<gs::GameSkin> m_game_skin;
    SkinImageCache m_game_images;
    std::vector<std::string> m_game_images_ahead;  // still to read, last first
    guint m_read_ahead_source = 0;
};

}  // namespace gsgtk
