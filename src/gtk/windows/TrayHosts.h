#pragma once
// What the desktop offers to show a tray icon: a StatusNotifier watcher on the session bus
// (followed in the background, so asking never waits on the bus) and an X system tray.

#include "core/windows/TrayChoice.h"

#include <gio/gio.h>

#include <functional>

namespace gsgtk {

class TrayHosts {
public:
    TrayHosts() = default;
    ~TrayHosts();
    TrayHosts(const TrayHosts&) = delete;
    TrayHosts& operator=(const TrayHosts&) = delete;

    // Connects to the session bus and follows the watcher; nothing blocks.
    void Start();
    gs::TrayHosts Now() const;
    // Whether the bus has said what it offers (a watcher with or without a host, none, or no
    // bus at all); on_settled is called once when it first has.
    bool Settled() const { return m_settled; }
    std::function<void()> on_settled;
    // The session bus, once connected (null before, or without one).
    GDBusConnection* Bus() const { return m_bus; }

    // The watcher or its host went away; or both are there again (also the first time).
    std::function<void()> on_lost;
    std::function<void()> on_back;

private:
    static void OnBus(GObject*, GAsyncResult* result, gpointer self) noexcept;
    static void OnAppeared(GDBusConnection*, const char*, const char*, gpointer self) noexcept;
    static void OnVanished(GDBusConnection*, const char*, gpointer self) noexcept;
    static void OnSignal(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*,
                         gpointer self) noexcept;
    static void OnHostAnswer(GObject*, GAsyncResult* result, gpointer self) noexcept;
    void AskHost();
    void SetHost(bool has_host);
    void Settle();

    GCancellable* m_cancel = g_cancellable_new();
    GDBusConnection* m_bus = nullptr;
    guint m_watch = 0;
    guint m_signals = 0;
    bool m_watcher = false;
    bool m_has_host = false;
    bool m_settled = false;
};

// True when an X system tray owns its selection on the default display.
bool XEmbedTrayPresent();

}  // namespace gsgtk
