#pragma once
// Where the game window hides and how F4 reaches it on a desktop: which kind of tray icon to
// use for the hosts the desktop offers, what hiding becomes without any tray, and which
// route carries the global F4.

#include "core/windows/TrayHotKey.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gs {

enum class TrayKind {
    StatusNotifier,  // a D-Bus item shown by the desktop's notifier host
    XEmbed,          // an icon window docked into a system tray
    None,            // no tray at all: the task bar stands in for it
};

struct TrayHosts {
    bool watcher = false;           // a StatusNotifier watcher owns its name
    bool watcher_has_host = false;  // ...and says a host shows its items
    bool xembed = false;            // a system tray owns its selection
};

// A watcher alone is not enough: without a host it would swallow the icon unseen.
TrayKind ChooseTray(const TrayHosts& hosts);

// The effects of a tray step for the tray at hand. Without a tray, hiding minimises to the task
// bar instead and no icon is added, so the window is never lost; showing undoes either.
uint32_t TrayEffectsFor(TrayKind kind, uint32_t effects);

// The effects of a tray step once the icon's add has been tried (`icon_shown`: this copy's icon is
// up where the desktop shows it). A window is hidden only while that icon is there to bring it
// back: otherwise every hide minimises to the task bar instead, whichever path asked for it.
// A hot key alone is not taken as a way back: the player who pressed the tray button may not
// know it, and another copy or program may take it over.
uint32_t WithWayBack(uint32_t effects, bool icon_shown);

// The desktop's tray went away (a panel or task bar that ends or restarts) or came back.
enum class TrayHostChange { Lost, Back };
// Lost: the icon went with the tray, and a window hidden into it is mapped minimised, on the
// task bar, where F4 and the task bar still reach it. Back: the icon this copy had is added
// again; the window stays where it is. `icon_added` keeps meaning "this copy has an icon", so
// an icon lost any number of times comes back each time the tray does.
TrayStep TrayHostChanged(const TrayState& state, TrayHostChange change);

enum class HotKeyRoute {
    DisplayGrab,  // the X server's key grab: F4 reaches us whatever has the focus
    Portal,       // the desktop's global-shortcuts portal
    FocusOnly,    // F4 only while a shell window has the keyboard focus
};

struct HotKeyMeans {
    bool x11_display = false;      // the shell draws on an X server...
    bool wayland_session = false;  // ...which may be the compatibility server of a Wayland session
    bool portal_bound = false;     // a shortcuts portal has bound our shortcut
};

// A grab on the compatibility server of a Wayland session sees only keys meant for its own
// clients, so it would look like a hot key and work only half the time: it is never taken there.
HotKeyRoute ChooseHotKeyRoute(const HotKeyMeans& means);

}  // namespace gs
