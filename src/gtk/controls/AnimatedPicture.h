#pragma once
// The game window's picture: a still image, or a GIF of several frames cut out by core's
// splitter, each decoded on its own and drawn into an off-screen surface after its delay
// and the disposal of the frame before it. The main loop times the frames (one timeout at a
// time), so no second thread touches the surface and stopping takes effect at once.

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

    bool Playing() const { return m_timer != 0; }
    gs::Box PictureSize() const { return {0, 0, m_width, m_height}; }

private:
    struct Frame {
        GdkPixbuf* pixbuf = nullptr;
        gs::Box box;
        uint32_t delay = 0;
        int disposal = 0;
    };

    static gboolean OnDraw(GtkWidget*, cairo_t*, gpointer self) noexcept;
    static gboolean OnTimer(gpointer self) noexcept;
    bool PrepareSurface(int width, int height);
    void DrawFrame(const Frame& f);
    void Dispose(const Frame& f);
    void FillSurface(const gs::Box& box);
    void ShowCurrentAndWait();

    GtkWidget* m_widget = nullptr;
    cairo_surface_t* m_surface = nullptr;
    cairo_surface_t* m_saved = nullptr;  // pixels under a "restore to previous" frame
    GdkPixbuf* m_still = nullptr;
    std::vector<Frame> m_frames;
    bool m_is_gif = false;
    int m_width = 0, m_height = 0;
    size_t m_current = 0;
    guint m_timer = 0;
};

}  // namespace gsgtk
