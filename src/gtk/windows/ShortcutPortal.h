#pragma once
// F4 on Wayland: the desktop's global-shortcuts portal. One session per run; the shortcut is
// bound once and reused (a portal that remembers it from an earlier run is not asked again).
// Everything is asynchronous with a time limit, so a portal that refuses or never answers
// leaves F4 to the shell's own windows and holds nothing up.

#include <gio/gio.h>

#include <functional>
#include <string>

namespace gsgtk {

class ShortcutPortal {
public:
    ShortcutPortal() = default;
    ~ShortcutPortal();
    ShortcutPortal(const ShortcutPortal&) = delete;
    ShortcutPortal& operator=(const ShortcutPortal&) = delete;

    void Start(std::function<void()> on_activated);
    bool Bound() const { return m_step == Step::Bound; }

private:
    enum class Step { Idle, Connecting, Registering, Creating, Listing, Binding, Bound, Failed };

    static void OnBus(GObject*, GAsyncResult* result, gpointer self) noexcept;
    static void OnRegistered(GObject*, GAsyncResult* result, gpointer self) noexcept;
    static void OnRequestMade(GObject*, GAsyncResult* result, gpointer self) noexcept;
    static void OnResponse(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                           gpointer self) noexcept;
    static void OnActivated(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                            gpointer self) noexcept;
    static gboolean OnTimeout(gpointer self) noexcept;

    void CreateSession();
    // Calls a portal method that answers through the Response signal of the request object
    // named by `token` (whose options carry it as handle_token).
    void Request(const char* method, GVariant* parameters, const std::string& token);
    void Answered(guint32 response, GVariant* results);
    void Fail();
    void StopWaiting();
    std::string NextToken();

    std::function<void()> m_on_activated;
    Step m_step = Step::Idle;
    GCancellable* m_cancel = nullptr;
    GDBusConnection* m_bus = nullptr;
    guint m_response = 0;  // the signal subscription of the request under way
    guint m_activated = 0;
    guint m_timeout = 0;
    std::string m_request_path;
    std::string m_session;
    unsigned m_tokens = 0;
};

}  // namespace gsgtk
