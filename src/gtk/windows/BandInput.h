#pragma once
// The pointer on the game window's band: a press on the band moves the window, one in the
// top-left corner sizes it (with the sizing cursor over that corner), once the pointer has
// moved; a double-click switches the window mode. The buttons on the band take their own
// presses.

#include "core/controls/Rect.h"
#include "core/windows/GameLayout.h"

#include <gtk/gtk.h>

#include <functional>
#include <optional>

namespace gsgtk {

class BandInput {
public:
    // `band` is the window's layout, under its buttons and its page.
    BandInput(GtkWidget* window, GtkWidget* band);
    ~BandInput();
    BandInput(const BandInput&) = delete;
    BandInput& operator=(const BandInput&) = delete;

    // A double-click on the band, called from inside the event.
    std::function<void()> on_double_click;

private:
    static gboolean OnButtonPress(GtkWidget*, GdkEventButton*, gpointer self) noexcept;
    static gboolean OnMotion(GtkWidget*, GdkEventMotion*, gpointer self) noexcept;
    static gboolean OnButtonRelease(GtkWidget*, GdkEventButton*, gpointer self) noexcept;

    struct Press {
        gs::Point point;  // on the screen
        gs::HitZone zone;
        guint button;  // the button really held, whichever it is delivered as
    };
    void BeginDrag(const Press& press, guint32 time);

    GtkWidget* m_window;
    GtkWidget* m_band;
    gs::HitZone m_hit_zone = gs::HitZone::None;
    std::optional<Press> m_press;  // a band press that has not become a move yet
};

}  // namespace gsgtk
