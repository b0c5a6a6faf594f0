#pragma once
// The global F4 hot key: a passive grab of F4 without modifiers on the root window (also
// with Caps Lock and Num Lock, which X counts as modifiers), seen through a GDK filter. While
// registered, F4 reaches this process whatever window has the focus, and no other client.

#include <gdk/gdk.h>

#include <functional>

namespace gsgtk {

class HotKey {
public:
    HotKey() = default;
    ~HotKey() { Unregister(); }
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

    // False when F4 could not be had (another client holds it, or no X display); true when it
    // is held, from now or before.
    bool Register(std::function<void()> on_press);
    // True when GDK draws on an X server (which may be a Wayland session's compatibility one).
    static bool X11Display();
    void Unregister();

private:
    static GdkFilterReturn Filter(GdkXEvent* xevent, GdkEvent*, gpointer self) noexcept;

    std::function<void()> m_on_press;
    GdkWindow* m_root = nullptr;
    int m_keycode = 0;
};

}  // namespace gsgtk
