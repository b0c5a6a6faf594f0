#include "gtk/controls/AnimatedPicture.h"

#include "core/controls/GifSplitter.h"
#include "gtk/app/TextCodec.h"

#include <string>

namespace gsgtk {
namespace {

// The surface starts in the menu colour and frames are cleared to the button-face colour.
constexpr double kMenuGrey = 0.94;
constexpr double kFaceGrey = 0.94;
// A frame with no graphic control extension, or a delay below 5, shows for 100 ms.
constexpr uint32_t kShortDelayMs = 100;
// Largest file taken into memory for a picture.
constexpr gsize kMaxPictureFile = 64u << 20;

GdkPixbuf* Decode(const uint8_t* data, size_t size) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GdkPixbuf* pixbuf = nullptr;
    const bool written = gdk_pixbuf_loader_write(loader, data, size, nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    if (written && closed) {
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        if (pixbuf) g_object_ref(pixbuf);
    }
    g_object_unref(loader);
    return pixbuf;
}

uint32_t DelayMs(uint32_t delay) {
    if (delay == gs::GifFrameFile::kNoDelay || delay < 5) return kShortDelayMs;
    return delay * 10;  // at most 655350 ms: no overflow
}

}  // namespace

AnimatedPicture::AnimatedPicture() {
    m_widget = gtk_drawing_area_new();
    g_object_ref_sink(m_widget);
    g_signal_connect(m_widget, "draw", G_CALLBACK(OnDraw), this);
}

AnimatedPicture::~AnimatedPicture() {
    Clear();
    g_signal_handlers_disconnect_by_data(m_widget, this);
    if (GtkWidget* parent = gtk_widget_get_parent(m_widget))
        gtk_container_remove(GTK_CONTAINER(parent), m_widget);
    g_object_unref(m_widget);
}

bool AnimatedPicture::LoadFromFile(std::string_view cp936_path) {
    const std::string path = TextCodec::LocalPath(cp936_path);
    Clear();
    if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return false;
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return false;
    const bool ok = length <= kMaxPictureFile &&
                    LoadFromMemory(reinterpret_cast<const uint8_t*>(contents), length);
    g_free(contents);
    return ok;
}

bool AnimatedPicture::LoadFromMemory(const uint8_t* data, size_t size) {
    Clear();
    if (!data) return false;
    const gs::GifSplit split = gs::SplitGif(data, size);
    if (split.is_gif) {
        m_is_gif = true;
        if (split.frame_count == 0) return false;
        if (split.frame_count == 1) {
            m_still = Decode(data, size);
            if (!m_still) return false;
        } else {
            for (const gs::GifFrameFile& f : split.frames) {
                GdkPixbuf* pixbuf = Decode(f.bytes.data(), f.bytes.size());
                if (!pixbuf) continue;  // an undecodable frame is left out
                m_frames.push_back({pixbuf, {f.left, f.top, f.width, f.height}, f.delay, f.disposal});
            }
            if (m_frames.empty()) return false;
        }
        return PrepareSurface(static_cast<int>(split.screen_width),
                              static_cast<int>(split.screen_height));
    }
    m_still = Decode(data, size);
    if (!m_still) return false;
    return PrepareSurface(gdk_pixbuf_get_width(m_still), gdk_pixbuf_get_height(m_still));
}

bool AnimatedPicture::PrepareSurface(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    m_surface = surface;
    m_width = width;
    m_height = height;
    // The control takes the picture's size, whatever its owner gave it.
    gtk_widget_set_size_request(m_widget, width, height);
    cairo_t* cr = cairo_create(m_surface);
    cairo_set_source_rgb(cr, kMenuGrey, kMenuGrey, kMenuGrey);
    cairo_paint(cr);
    cairo_destroy(cr);
    return true;
}

bool AnimatedPicture::Play() {
    if (!m_surface) return false;
    if (m_is_gif && m_frames.size() > 1) {
        if (m_timer) return false;  // one animation per control
        Dispose(m_frames[m_current]);
        ShowCurrentAndWait();
        return false;
    }
    if (!m_still) return false;
    cairo_t* cr = cairo_create(m_surface);
    cairo_scale(cr, static_cast<double>(m_width) / gdk_pixbuf_get_width(m_still),
                static_cast<double>(m_height) / gdk_pixbuf_get_height(m_still));
    gdk_cairo_set_source_pixbuf(cr, m_still, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    gtk_widget_queue_draw(m_widget);
    return true;
}

void AnimatedPicture::ShowCurrentAndWait() {
    const Frame& f = m_frames[m_current];
    if (f.disposal == 3 && f.box.width > 0 && f.box.height > 0) {
        if (m_saved) cairo_surface_destroy(m_saved);
        m_saved = cairo_image_surface_create(CAIRO_FORMAT_RGB24, f.box.width, f.box.height);
        cairo_t* cr = cairo_create(m_saved);
        cairo_set_source_surface(cr, m_surface, -f.box.x, -f.box.y);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    DrawFrame(f);
    gtk_widget_queue_draw(m_widget);
    m_timer = g_timeout_add(DelayMs(f.delay), OnTimer, this);
}

gboolean AnimatedPicture::OnTimer(gpointer data) noexcept {
    auto* self = static_cast<AnimatedPicture*>(data);
    self->m_timer = 0;
    self->Dispose(self->m_frames[self->m_current]);
    if (++self->m_current >= self->m_frames.size()) {
        self->m_current = 0;
        self->FillSurface({0, 0, self->m_width, self->m_height});
    }
    self->ShowCurrentAndWait();
    return G_SOURCE_REMOVE;
}

void AnimatedPicture::DrawFrame(const Frame& f) {
    if (f.box.width <= 0 || f.box.height <= 0) return;
    cairo_t* cr = cairo_create(m_surface);
    cairo_rectangle(cr, f.box.x, f.box.y, f.box.width, f.box.height);
    cairo_clip(cr);
    const int pw = gdk_pixbuf_get_width(f.pixbuf), ph = gdk_pixbuf_get_height(f.pixbuf);
    if (pw == m_width && ph == m_height) {
        // The decoder placed the frame on the whole logical screen already.
        gdk_cairo_set_source_pixbuf(cr, f.pixbuf, 0, 0);
    } else {
        cairo_translate(cr, f.box.x, f.box.y);
        cairo_scale(cr, static_cast<double>(f.box.width) / pw, static_cast<double>(f.box.height) / ph);
        gdk_cairo_set_source_pixbuf(cr, f.pixbuf, 0, 0);
    }
    cairo_paint(cr);  // transparent pixels leave the surface as it was
    cairo_destroy(cr);
}

void AnimatedPicture::Dispose(const Frame& f) {
    if (f.disposal == 2) {
        FillSurface(f.box);
    } else if (f.disposal == 3 && m_saved) {
        cairo_t* cr = cairo_create(m_surface);
        cairo_set_source_surface(cr, m_saved, f.box.x, f.box.y);
        cairo_rectangle(cr, f.box.x, f.box.y, f.box.width, f.box.height);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(m_saved);
        m_saved = nullptr;
    }
}

void AnimatedPicture::FillSurface(const gs::Box& box) {
    cairo_t* cr = cairo_create(m_surface);
    cairo_set_source_rgb(cr, kFaceGrey, kFaceGrey, kFaceGrey);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_fill(cr);
    cairo_destroy(cr);
}

void AnimatedPicture::Stop() {
    if (m_timer) g_source_remove(m_timer);
    m_timer = 0;
}

void AnimatedPicture::Clear() {
    Stop();
    for (Frame& f : m_frames) g_object_unref(f.pixbuf);
    m_frames.clear();
    if (m_still) g_object_unref(m_still);
    m_still = nullptr;
    if (m_surface) cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    if (m_saved) cairo_surface_destroy(m_saved);
    m_saved = nullptr;
    m_is_gif = false;
    m_width = m_height = 0;
    m_current = 0;
}

gboolean AnimatedPicture::OnDraw(GtkWidget*, cairo_t* cr, gpointer data) noexcept {
    auto* self = static_cast<AnimatedPicture*>(data);
    if (!self->m_surface) return FALSE;
    cairo_set_source_surface(cr, self->m_surface, 0, 0);
    cairo_rectangle(cr, 0, 0, self->m_width, self->m_height);
    cairo_fill(cr);
    return TRUE;
}

}  // namespace gsgtk
