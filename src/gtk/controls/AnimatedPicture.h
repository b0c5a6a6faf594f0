#pragma once
// The game window's picture: a still image, or a GIF of several frames cut out by core's
// splitter, each decoded on its own and drawn into an off-screen surface as core's playback
// names them. The main loop times the frames (one timeout at a time), so no second thread
// touches the surface and stopping takes effect at once. While the picture is not on screen
// (hidden, or its window hidden or in the tray) no timeout runs at all.

#include "core/controls/PicturePlayback.h"
#include "core/controls/Rect.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace gsgtk {

class AnimatedPicture {
public:
    AnimatedPicture();
    ~AnimatedPicture();
    AnimatedPicture(const AnimatedPicture&) = delete;
    AnimatedPicture& operator=(const AnimatedPicture&) = delete;

    GtkWidget* Widget() const { return m_widget; }

    // CP936 path. False, leaving the control empty, when nothing could be shown.
    bool LoadFromFile(std::string_view cp936_path);
    bool LoadFromMemory(const uint8_t* data, size_t size);
    // Still pictures are drawn once; several frames start animating. A control that already
    // animates goes on as it is. True only when a still picture was drawn.
    bool Play();
    void Stop();
    void Clear();

    bool Playing() const { return m_playback.Playing(); }
    // A frame is due: a timeout is armed.
    bool WakeArmed() const { return m_timer != 0; }
    gs::Box PictureSize() const { return {0, 0, m_width, m_height}; }

private:
    static gboolean OnDraw(GtkWidget*, cairo_t*, gpointer self) noexcept;
    static gboolean OnTimer(gpointer self) noexcept;
    static void OnMapped(GtkWidget*, gpointer self) noexcept;
    static void OnUnmapped(GtkWidget*, gpointer self) noexcept;
    bool PrepareSurface(int width, int height);
    // Does what the playback names on the surface and arms or cancels the timeout.
    void Apply(const gs::PlaybackStep& step);
    void DrawFrame(GdkPixbuf* pixbuf, const gs::Box& box);
    void FillSurface(const gs::Box& box);
    void SaveBox(const gs::Box& box);
    void RestoreBox(const gs::Box& box);

    GtkWidget* m_widget = nullptr;
    cairo_surface_t* m_surface = nullptr;
    cairo_surface_t* m_saved = nullptr;  // pixels under a "restore to previous" frame
    GdkPixbuf* m_still = nullptr;
    std::vector<GdkPixbuf*> m_frames;  // in the playback's order
    gs::PicturePlayback m_playback;
    bool m_is_gif = false;
    int m_width = 0, m_height = 0;
    guint m_timer = 0;
};

}  // namespace gsgtk
