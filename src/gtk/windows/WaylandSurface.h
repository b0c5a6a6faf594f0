#pragma once
// What a top-level window does differently on a Wayland compositor: a client cannot place
// itself there, and a compositor may draw its own title bar over a window that has none.

#include "core/controls/Rect.h"

#include <gtk/gtk.h>

namespace gsgtk {

// True when the widget's display is a Wayland connection (false before a display exists).
bool OnWaylandDisplay(GtkWidget* widget);

// Tells the compositor the window draws its own frame, so it adds no title bar or border
// over the skin. Takes effect when the window is realised; does nothing on other displays.
void AnnounceOwnFrame(GtkWindow* window);

// A launch context for starting another program from this window on a Wayland display (a
// new reference, or null elsewhere): it carries an activation token, so the desktop raises
// the started program instead of only announcing that it is ready.
GAppLaunchContext* NewWaylandLaunchContext(GtkWidget* widget);

// Places a top-level on a Wayland compositor, where a client cannot choose its position:
// filling the work area is the compositor's maximised state (or only the work area's size
// where the compositor never maximises, as a floating sway window), and a size of the
// window's own is asked for once the compositor has let go of the maximised state, since
// its answer to the unmaximise carries a size of its own.
class WaylandPlacement {
public:
    WaylandPlacement() = default;
    WaylandPlacement(const WaylandPlacement&) = delete;
    WaylandPlacement& operator=(const WaylandPlacement&) = delete;

    // Before the window is first shown; Detach before it is destroyed.
    void Attach(GtkWindow* window);
    void Detach();
    void FillWorkArea(const gs::Box& area);
    void Resize(int width, int height);

private:
    static gboolean OnState(GtkWidget*, GdkEventWindowState* event, gpointer self) noexcept;

    GtkWindow* m_window = nullptr;
    bool m_maximise_seen = false;
    int m_width_after_unmaximise = 0;
    int m_height_after_unmaximise = 0;
};

}  // namespace gsgtk
