/*
 * Grabs F4 on the X root window in each Caps Lock and Num Lock state, and turns every press into a
 * call of the stored handler through a GDK filter on that root window. Register sets up the grab
 * and the filter together; Unregister removes both and is also run by the destructor. No other
 * member touches the X server.
 */
#include "gtk/windows/HotKey.h"

#include <gdk/gdkx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace gsgtk {
namespace {

// X counts Caps Lock (LockMask) and Num Lock (usually Mod2Mask) as modifiers, so a grab with no
// modifiers alone would miss F4 pressed while either lock is on; these four masks cover every
// combination of the two.
constexpr unsigned kModifierVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

}  // namespace

bool HotKey::X11Display() {
    GdkDisplay* display = gdk_display_get_default();
    return display && GDK_IS_X11_DISPLAY(display);
}

bool HotKey::Register(std::function<void()> on_press) {
    // A second Register keeps the first grab and its handler, ignores the new one and still
    // reports success.
    if (m_root) return true;
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return false;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    m_keycode = XKeysymToKeycode(x, XK_F4);
    // Zero means the keyboard map has no key for F4, so there is nothing to grab.
    if (m_keycode == 0) return false;
    m_on_press = std::move(on_press);
    m_root = gdk_get_default_root_window();
    // A grab already held by another client comes back as an X error after the request; the trap
    // collects it here so it becomes a false return rather than reaching the default error
    // handler.
    gdk_x11_display_error_trap_push(display);
    for (unsigned mods : kModifierVariants)
        XGrabKey(x, m_keycode, mods, GDK_WINDOW_XID(m_root), False, GrabModeAsync, GrabModeAsync);
    XFlush(x);
    if (gdk_x11_display_error_trap_pop(display) != 0) {
        // Someone else holds F4: drop whatever part of the grab we got.
        gdk_x11_display_error_trap_push(display);
        for (unsigned mods : kModifierVariants) XUngrabKey(x, m_keycode, mods, GDK_WINDOW_XID(m_root));
        gdk_x11_display_error_trap_pop_ignored(display);
        m_root = nullptr;
        m_on_press = nullptr;
        return false;
    }
    // The filter is added only once the whole grab has succeeded, so a failed Register leaves no
    // filter behind.
    gdk_window_add_filter(m_root, Filter, this);
    return true;
}

void HotKey::Unregister() {
    if (!m_root) return;
    gdk_window_remove_filter(m_root, Filter, this);
    GdkDisplay* display = gdk_window_get_display(m_root);
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    gdk_x11_display_error_trap_push(display);
    for (unsigned mods : kModifierVariants) XUngrabKey(x, m_keycode, mods, GDK_WINDOW_XID(m_root));
    XFlush(x);
    gdk_x11_display_error_trap_pop_ignored(display);
    m_root = nullptr;
    m_on_press = nullptr;
}

GdkFilterReturn HotKey::Filter(GdkXEvent* xevent, GdkEvent*, gpointer data) noexcept {
    auto* self = static_cast<HotKey*>(data);
    auto* event = static_cast<XEvent*>(xevent);
    // The release of the grabbed key is consumed as well, so GTK never sees a release without its
    // press.
    if (event->type == KeyRelease && static_cast<int>(event->xkey.keycode) == self->m_keycode) return GDK_FILTER_REMOVE;
    if (event->type != KeyPress || static_cast<int>(event->xkey.keycode) != self->m_keycode) return GDK_FILTER_CONTINUE;
    if (self->m_on_press) {
        // Unregister clears m_on_press, which would destroy the callable while it still runs; the
        // local copy keeps it alive until the call returns.
        auto on_press = self->m_on_press;  // the handler may unregister
        on_press();
    }
    return GDK_FILTER_REMOVE;
}

}  // namespace gsgtk
