/*
 * Shows a still picture or a multi-frame GIF in a GTK drawing area. A load checks the size bounds,
 * decodes the picture into pixbufs and prepares an RGB24 surface the size of the picture or of the
 * GIF's logical screen; the draw handler only copies that surface. For an animation, the playback
 * object decides the steps. Each step is a list of surface operations (fill, save, restore, draw
 * frame) plus a change to the timer, and Apply carries both out. Mapping and unmapping tell
 * playback whether the picture is shown, and the timer ticks it. Clear resets everything and runs
 * before each load and in the destructor.
 */
#include "gtk/controls/AnimatedPicture.h"

#include "core/controls/GifSplitter.h"
#include "core/controls/PictureBound.h"
#include "gtk/controls/PictureDecode.h"

#include <string>

namespace gsgtk {
namespace {

// The surface starts in the menu colour and frames are cleared to the button-face colour.
constexpr double kMenuGrey = 0.94;
// Both greys hold the same value; they are kept apart by what they paint.
constexpr double kFaceGrey = 0.94;

// The decoder's pixbuf belongs to the caller, which drops it with g_object_unref in Clear.
GdkPixbuf* Decode(const uint8_t* data, size_t size) { return DecodePicture(data, size); }

}  // namespace

AnimatedPicture::AnimatedPicture() {
    m_widget = gtk_drawing_area_new();
    // Sinking the floating reference keeps the widget owned here after a container takes it; the
    // destructor removes it from its parent and drops that reference.
    g_object_ref_sink(m_widget);
    g_signal_connect(m_widget, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(m_widget, "map", G_CALLBACK(OnMapped), this);
    g_signal_connect(m_widget, "unmap", G_CALLBACK(OnUnmapped), this);
    // Not on screen until mapped.
    m_playback.SetShown(false);
}

AnimatedPicture::~AnimatedPicture() {
    Clear();
    g_signal_handlers_disconnect_by_data(m_widget, this);
    if (GtkWidget* parent = gtk_widget_get_parent(m_widget)) gtk_container_remove(GTK_CONTAINER(parent), m_widget);
    g_object_unref(m_widget);
}

bool AnimatedPicture::LoadFromFile(std::string_view cp936_path) {
    Clear();
    std::string bytes;
    if (!ReadPictureFile(std::string(cp936_path), bytes)) return false;
    return LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool AnimatedPicture::LoadFromMemory(const uint8_t* data, size_t size) {
    Clear();
    if (!data) return false;
    // A picture over the size bound is a missing one; a GIF counts its screen once a frame.
    if (!gs::PictureHeaderWithinBound(data, size)) return false;
    const gs::GifSplit split = gs::SplitGif(data, size);
    if (split.is_gif) {
        m_is_gif = true;
        // A GIF with no frames, or one over the bound, fails. m_is_gif stays set until the next
        // Clear.
        if (split.frame_count == 0 || !gs::GifWithinBound(split)) return false;
        // A single-frame GIF is decoded whole and handled as a still picture.
        if (split.frame_count == 1) {
            m_still = Decode(data, size);
            if (!m_still) return false;
        } else {
            std::vector<gs::PlaybackFrame> timings;
            for (const gs::GifFrameFile& f : split.frames) {
                GdkPixbuf* pixbuf = Decode(f.bytes.data(), f.bytes.size());
                // A timing is pushed only for a frame that decoded, so frame indexes in later
                // steps line up with m_frames.
                if (!pixbuf) continue;  // an undecodable frame is left out
                m_frames.push_back(pixbuf);
                timings.push_back({{f.left, f.top, f.width, f.height}, f.delay, f.disposal});
            }
            if (m_frames.empty()) return false;
            m_playback.Load(static_cast<int>(split.screen_width), static_cast<int>(split.screen_height),
                            std::move(timings));
        }
        // The surface has the logical screen's size, not the size of any one frame.
        return PrepareSurface(static_cast<int>(split.screen_width), static_cast<int>(split.screen_height));
    }
    m_still = Decode(data, size);
    if (!m_still) return false;
    return PrepareSurface(gdk_pixbuf_get_width(m_still), gdk_pixbuf_get_height(m_still));
}

bool AnimatedPicture::PrepareSurface(int width, int height) {
    // Zero or negative sizes fail and leave m_surface null, so Play then returns false.
    if (width <= 0 || height <= 0) return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // Cairo returns an error surface rather than null, and that surface still has to be destroyed.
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
    if (m_still) {
        cairo_t* cr = cairo_create(m_surface);
        // The scale is 1 when the surface was sized from the picture. A single-frame GIF's pixbuf
        // is stretched to the screen: a 100×50 pixbuf on a 200×50 screen scales x by 2.
        cairo_scale(cr, static_cast<double>(m_width) / gdk_pixbuf_get_width(m_still),
                    static_cast<double>(m_height) / gdk_pixbuf_get_height(m_still));
        gdk_cairo_set_source_pixbuf(cr, m_still, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        gtk_widget_queue_draw(m_widget);
        return true;
    }
    // The first step is applied at once, and its wake change arms the first timer.
    const gs::PlaybackStep step = m_playback.Start();
    Apply(step);
    // Only the one frame that decoded of an animation counts as a still picture drawn.
    return m_frames.size() == 1 && !step.ops.empty();
}

void AnimatedPicture::Apply(const gs::PlaybackStep& step) {
    for (const gs::SurfaceOp& op : step.ops) {
        switch (op.kind) {
        case gs::SurfaceOpKind::FillBox: FillSurface(op.box); break;
        case gs::SurfaceOpKind::SaveBox: SaveBox(op.box); break;
        case gs::SurfaceOpKind::RestoreBox: RestoreBox(op.box); break;
        case gs::SurfaceOpKind::DrawFrame:
            if (op.frame < m_frames.size()) DrawFrame(m_frames[op.frame], op.box);
            break;
        }
    }
    if (!step.ops.empty()) gtk_widget_queue_draw(m_widget);
    // Keep leaves the running timer alone. Any other change removes it, and only Arm sets a new
    // one.
    if (step.wake == gs::WakeChange::Keep) return;
    if (m_timer) g_source_remove(m_timer);
    m_timer = 0;
    if (step.wake == gs::WakeChange::Arm) m_timer = g_timeout_add(step.wake_after_ms, OnTimer, this);
}

gboolean AnimatedPicture::OnTimer(gpointer data) noexcept {
    auto* self = static_cast<AnimatedPicture*>(data);
    // Zeroed before Apply, because returning G_SOURCE_REMOVE ends this source and Apply must not
    // remove it again.
    self->m_timer = 0;
    self->Apply(self->m_playback.Tick());
    return G_SOURCE_REMOVE;
}

void AnimatedPicture::OnMapped(GtkWidget*, gpointer data) noexcept {
    auto* self = static_cast<AnimatedPicture*>(data);
    self->Apply(self->m_playback.SetShown(true));
}

void AnimatedPicture::OnUnmapped(GtkWidget*, gpointer data) noexcept {
    auto* self = static_cast<AnimatedPicture*>(data);
    self->Apply(self->m_playback.SetShown(false));
}

void AnimatedPicture::SaveBox(const gs::Box& box) {
    // Only one box is held at a time; a new save drops the one before.
    if (m_saved) cairo_surface_destroy(m_saved);
    m_saved = nullptr;
    if (box.width <= 0 || box.height <= 0) return;
    m_saved = cairo_image_surface_create(CAIRO_FORMAT_RGB24, box.width, box.height);
    cairo_t* cr = cairo_create(m_saved);
    // The negative offset copies the box's area to the saved surface's origin.
    cairo_set_source_surface(cr, m_surface, -box.x, -box.y);
    cairo_paint(cr);
    cairo_destroy(cr);
}

void AnimatedPicture::RestoreBox(const gs::Box& box) {
    // A restore with nothing saved does nothing. A restore uses up the saved copy.
    if (!m_saved) return;
    cairo_t* cr = cairo_create(m_surface);
    cairo_set_source_surface(cr, m_saved, box.x, box.y);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(m_saved);
    m_saved = nullptr;
}

void AnimatedPicture::DrawFrame(GdkPixbuf* pixbuf, const gs::Box& box) {
    if (box.width <= 0 || box.height <= 0) return;
    cairo_t* cr = cairo_create(m_surface);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
    const int pw = gdk_pixbuf_get_width(pixbuf), ph = gdk_pixbuf_get_height(pixbuf);
    // The frame is placed whole when its size equals the screen's; otherwise it is fitted into its
    // box.
    if (pw == m_width && ph == m_height) {
        // The decoder placed the frame on the whole logical screen already.
        gdk_cairo_set_source_pixbuf(cr, pixbuf, 0, 0);
    } else {
        cairo_translate(cr, box.x, box.y);
        // A 20×10 box holding a 10×5 pixbuf scales both axes by 2.
        cairo_scale(cr, static_cast<double>(box.width) / pw, static_cast<double>(box.height) / ph);
        gdk_cairo_set_source_pixbuf(cr, pixbuf, 0, 0);
    }
    cairo_paint(cr);  // transparent pixels leave the surface as it was
    cairo_destroy(cr);
}

void AnimatedPicture::FillSurface(const gs::Box& box) {
    cairo_t* cr = cairo_create(m_surface);
    cairo_set_source_rgb(cr, kFaceGrey, kFaceGrey, kFaceGrey);
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_fill(cr);
    cairo_destroy(cr);
}

void AnimatedPicture::Stop() { Apply(m_playback.Stop()); }

void AnimatedPicture::Clear() {
    // Stop runs first, so the timer is gone before the frames it would draw are freed. Loading an
    // empty playback resets its state.
    Stop();
    m_playback.Load(0, 0, {});
    for (GdkPixbuf* f : m_frames) g_object_unref(f);
    m_frames.clear();
    if (m_still) g_object_unref(m_still);
    m_still = nullptr;
    if (m_surface) cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    if (m_saved) cairo_surface_destroy(m_saved);
    m_saved = nullptr;
    m_is_gif = false;
    m_width = m_height = 0;
}

gboolean AnimatedPicture::OnDraw(GtkWidget*, cairo_t* cr, gpointer data) noexcept {
    auto* self = static_cast<AnimatedPicture*>(data);
    // Without a surface, FALSE lets the area draw as it would. Returning TRUE after the copy stops
    // further draw handlers.
    if (!self->m_surface) return FALSE;
    cairo_set_source_surface(cr, self->m_surface, 0, 0);
    cairo_rectangle(cr, 0, 0, self->m_width, self->m_height);
    cairo_fill(cr);
    return TRUE;
}

}  // namespace gsgtk
