#include "gtk/windows/GameTrayHotKey.h"

#include "core/windows/TrayChoice.h"
#include "gtk/app/ShellApp.h"

namespace gsgtk {
namespace {

// The longest a tray event waits for the desktop to say which tray it offers.
constexpr guint kTrayWaitBoundMs = 1000;

}  // namespace

GameTrayHotKey::GameTrayHotKey(ShellApp& app, GtkWidget* window, const SkinImage& icon)
    : m_app(app), m_window(window), m_icon(icon) {
    // Tray callbacks can come from another process in the middle of anything: each runs
    // from the main loop, and not at all once the window is gone.
    m_tray.on_double_click = [this]() { m_app.Defer(this, [this]() { Event(gs::TrayEvent::IconDoubleClick); }); };
    m_tray.on_menu_command = [this](gs::TrayCommand command) {
        m_app.Defer(this, [this, command]() { OnTrayMenu(command); });
    };
    // A refused item is a tray that is not there for us.
    m_tray.on_failed = [this]() {
        m_app.Defer(this, [this]() { TrayHostChanged(gs::TrayKind::StatusNotifier, gs::TrayHostChange::Lost); });
    };
    m_tray.on_embedded = [this](bool embedded) {
        m_app.Defer(this, [this, embedded]() {
            TrayHostChanged(gs::TrayKind::XEmbed, embedded ? gs::TrayHostChange::Back : gs::TrayHostChange::Lost);
        });
    };
}

GameTrayHotKey::~GameTrayHotKey() {
    m_app.CancelDeferred(this);
    if (m_start_timer) g_source_remove(m_start_timer);
    if (m_tray_wait_timer) g_source_remove(m_tray_wait_timer);
    if (m_hot_key_retry) g_source_remove(m_hot_key_retry);
    m_hot_key.Unregister();
    m_tray.Remove();
}

void GameTrayHotKey::StartWithin(guint bound_ms) { m_start_timer = g_timeout_add(bound_ms, OnStartTimer, this); }

gboolean GameTrayHotKey::OnStartTimer(gpointer data) noexcept {
    auto* self = static_cast<GameTrayHotKey*>(data);
    self->m_start_timer = 0;
    self->Start();
    return G_SOURCE_REMOVE;
}

void GameTrayHotKey::Start() {
    if (m_started) return;
    m_started = true;
    if (m_start_timer) g_source_remove(m_start_timer);
    m_start_timer = 0;
    m_hosts.on_settled = [this]() { m_app.Defer(this, [this]() { RunWaitingTrayEvents(); }); };
    m_hosts.Start();
    m_hosts.on_lost = [this]() {
        m_app.Defer(this, [this]() { TrayHostChanged(gs::TrayKind::StatusNotifier, gs::TrayHostChange::Lost); });
    };
    m_hosts.on_back = [this]() {
        m_app.Defer(this, [this]() { TrayHostChanged(gs::TrayKind::StatusNotifier, gs::TrayHostChange::Back); });
    };
    // F4 from anywhere: the display's grab on X, else the desktop's shortcuts portal. F4 in
    // the window itself works on top of either (its key filter).
    const auto toggle = [this]() {
        m_app.Defer(this, [this]() {
            if (on_hot_key) on_hot_key();
        });
    };
    const char* wayland = g_getenv("WAYLAND_DISPLAY");
    gs::HotKeyMeans means;
    means.x11_display = HotKey::X11Display();
    means.wayland_session = (wayland && *wayland) || g_strcmp0(g_getenv("XDG_SESSION_TYPE"), "wayland") == 0;
    if (gs::ChooseHotKeyRoute(means) == gs::HotKeyRoute::DisplayGrab) {
        m_hot_key_toggle = toggle;
        m_hot_key_claim.Wanted(m_hot_key.Register(toggle));
        WaitForHotKey();
    } else {
        m_portal.Start(toggle);
    }
}

void GameTrayHotKey::WaitForHotKey() {
    if (m_hot_key_retry || m_ended || m_hot_key_claim.State() != gs::HotKeyClaimState::Waiting) return;
    m_hot_key_retry = g_timeout_add(static_cast<guint>(m_hot_key_claim.RetryDelayMs()), OnHotKeyRetry, this);
}

gboolean GameTrayHotKey::OnHotKeyRetry(gpointer data) noexcept {
    auto* self = static_cast<GameTrayHotKey*>(data);
    self->m_hot_key_retry = 0;
    self->m_hot_key_claim.Retried(self->m_hot_key.Register(self->m_hot_key_toggle));
    self->WaitForHotKey();
    return G_SOURCE_REMOVE;
}

void GameTrayHotKey::Event(gs::TrayEvent event) {
    if (m_ended) return;
    // The desktop is asked which tray it offers only after the game page's load: an event
    // before its answer waits for it (or a bound, for a bus that never answers), so that the
    // window goes where the desktop's tray would take it and not to the task bar.
    if (!m_tray.Present() && !m_hosts.Settled() && !m_tray_wait_over) {
        m_tray_waiting.push_back(event);
        if (!m_tray_wait_timer) m_tray_wait_timer = g_timeout_add(kTrayWaitBoundMs, OnTrayWaitOver, this);
        Start();
        return;
    }
    const gs::TrayStep step = gs::Next(m_tray_state, event);
    m_tray_state = step.state;
    // An icon in place keeps its kind; otherwise the desktop as it is now decides.
    const gs::TrayKind kind = m_tray.Present() ? m_tray_kind : gs::ChooseTray(m_hosts.Now());
    uint32_t effects = gs::TrayEffectsFor(kind, step.effects);
    if (effects & gs::kAddIcon) {
        if (m_tray.Add(kind, m_hosts.Bus(), m_icon.Pixbuf(), m_app.Config().Get("game_traybtn_tips")))
            m_tray_kind = kind;
        else effects = gs::WithWayBack(effects, false);
    }
    if (effects & gs::kHideWindow) gtk_widget_hide(m_window);
    if (effects & gs::kMinimiseWindow) gtk_window_iconify(GTK_WINDOW(m_window));
    if (effects & gs::kShowWindow) {
        gtk_widget_show(m_window);
        gtk_window_deiconify(GTK_WINDOW(m_window));
        gtk_window_present(GTK_WINDOW(m_window));
    }
    if (effects & gs::kRemoveIcon) m_tray.Remove();
}

gboolean GameTrayHotKey::OnTrayWaitOver(gpointer data) noexcept {
    auto* self = static_cast<GameTrayHotKey*>(data);
    self->m_tray_wait_timer = 0;
    self->RunWaitingTrayEvents();
    return G_SOURCE_REMOVE;
}

void GameTrayHotKey::RunWaitingTrayEvents() {
    if (m_tray_wait_timer) g_source_remove(m_tray_wait_timer);
    m_tray_wait_timer = 0;
    m_tray_wait_over = true;
    std::vector<gs::TrayEvent> events;
    events.swap(m_tray_waiting);
    for (gs::TrayEvent event : events) Event(event);
}

void GameTrayHotKey::TrayHostChanged(gs::TrayKind kind, gs::TrayHostChange change) {
    if (m_ended) return;
    const bool ours = m_tray.Present() && m_tray_kind == kind;
    // A tray we are not in can go; one coming back matters only to an icon that is not up.
    if (change == gs::TrayHostChange::Lost ? !ours : m_tray.Present()) return;
    const gs::TrayStep step = gs::TrayHostChanged(m_tray_state, change);
    m_tray_state = step.state;
    // The toolkit's X tray icon waits for the next tray itself and says when it is in again.
    if ((step.effects & gs::kRemoveIcon) && kind != gs::TrayKind::XEmbed) m_tray.Remove();
    if (step.effects & gs::kMinimiseWindow) {
        // Mapped minimised: reachable from the task bar, and F4 still toggles as before.
        gtk_window_iconify(GTK_WINDOW(m_window));
        gtk_widget_show(m_window);
    }
    if (step.effects & gs::kAddIcon) {
        const gs::TrayKind now = gs::ChooseTray(m_hosts.Now());
        if (m_tray.Add(now, m_hosts.Bus(), m_icon.Pixbuf(), m_app.Config().Get("game_traybtn_tips"))) m_tray_kind = now;
    }
}

void GameTrayHotKey::OnTrayMenu(gs::TrayCommand command) {
    switch (gs::TrayMenuActionFor(command)) {
    case gs::TrayMenuAction::EndWindow:  // "关闭": no question asked
        if (on_close) on_close();
        break;
    case gs::TrayMenuAction::ShowWindow: Event(gs::TrayEvent::IconDoubleClick); break;
    case gs::TrayMenuAction::None: break;
    }
}

void GameTrayHotKey::End() {
    if (m_ended) return;
    m_ended = true;
    m_hot_key_claim.Released();
    if (m_hot_key_retry) g_source_remove(m_hot_key_retry);
    m_hot_key_retry = 0;
    m_hot_key.Unregister();
    m_tray.Remove();
}

void GameTrayHotKey::LeaveDesktop() {
    m_hot_key.Unregister();
    m_tray.Remove();
}

}  // namespace gsgtk
