#pragma once
// What the script bridge needs from the browser host that carries the calling page. Each
// shell implements it for its host; the bridge rules decide which of these run.

#include <string>
#include <string_view>

namespace gs {

// The window that owns the calling page's host.
enum class BridgeWindow { None, Login, Game };

class BridgePort {
public:
    virtual ~BridgePort() = default;

    // None when the host's parent window no longer exists.
    virtual BridgeWindow OwnerWindow() const = 0;

    virtual void Home() = 0;                           // reload the calling page
    virtual void SetName(std::string_view title) = 0;  // game window title label
    virtual void ShowGame(std::string_view url) = 0;   // login window; runs the game window
    virtual void CloseLogin() = 0;                     // minimise the login window
    virtual void ShowLogin() = 0;                      // restore the login window
    virtual void ClearCache() = 0;                     // purge the browser cache, silently
    virtual void FullScreen() = 0;                     // game window enters full screen
    virtual void SetWindow() = 0;                      // game window leaves full screen
    virtual std::string Version() = 0;                 // the configured "version" text
    // True while the game window is up (asked of the login window's port for show_game).
    virtual bool GameWindowUp() const { return false; }
};

}  // namespace gs
