#include "gtk/app/ShellApp.h"

#include "core/app/ConfigText.h"
#include "core/windows/GameLayout.h"
#include "gtk/app/TextCodec.h"
#include "gtk/windows/GameWindow.h"
#include "gtk/windows/LoginWindow.h"
#include "gtk/windows/WaylandSurface.h"

#include "core/browser/CacheSlots.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace gsgtk {
namespace {

constexpr WebKitWebsiteDataTypes kCacheKinds = static_cast<WebKitWebsiteDataTypes>(
    WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE | WEBKIT_WEBSITE_DATA_OFFLINE_APPLICATION_CACHE);

// Where the installed game client lives: GAMESHELL_PROGRAM_FILES, else /opt.
constexpr char kProgramFilesVariable[] = "GAMESHELL_PROGRAM_FILES";
constexpr char kDefaultProgramFiles[] = "/opt";
// The bench's "login page loaded" signal: a file descriptor number to write one line to per
// finished login page load. Unset in normal use.
constexpr char kReadyFdVariable[] = "GAMESHELL_READY_FD";
// The shell's folder under the user's cache folder (the engine's own default name for it).
constexpr char kCacheFolderName[] = "gameshell";
// The file in each cache slot that the copy using it holds locked while it runs.
constexpr char kSlotLockName[] = "in-use.lock";

// The first slot no running copy holds, locked for this one; the lock goes with the process,
// however it ends. Slot 0 when none can be had, as every copy shared it before.
std::string TakeCacheSlot(const std::string& base, int* lock_fd) {
    for (int slot = 0; slot < gs::kCacheSlots; ++slot) {
        const std::string folder = gs::CacheSlotFolder(base, slot);
        if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) break;
        const std::string lock = folder + "/" + kSlotLockName;
        const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) break;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            *lock_fd = fd;
            return folder;
        }
        close(fd);
    }
    return base;
}

// A first page that has not loaded by then is taken as a rendering path that does not work.
constexpr guint kFirstPageSeconds = 30;

}  // namespace

ShellApp::ShellApp() : m_render(CacheFolder()) {
    // The engine keeps its website data (storage, HSTS list, salts) beside its cache: the
    // player's data folder stays free of it, and it goes where caches may be dropped.
    // Website data stays one for every copy: the player's logins and page storage are the same
    // whichever copy runs. Only the cache, which a clear empties, is each copy's own.
    const std::string cache = CacheFolder();
    m_copy_cache = TakeCacheSlot(cache, &m_cache_lock);
    char* data = g_build_filename(cache.c_str(), "website-data", nullptr);
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-cache-directory", m_copy_cache.c_str(),
                                                                        "base-data-directory", data, nullptr);
    g_free(data);
    m_context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    // A game keeps its assets on disk between runs, but the engine's default model also holds
    // up to a large share of memory in decoded resources the page has dropped, and a game
    // session is long. The document browser's model keeps the disk cache and bounds that.
    webkit_web_context_set_cache_model(m_context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    // A page never writes a file on the player's disk: every download is cancelled before
    // it has a destination.
    g_signal_connect(m_context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
    m_clear_cancel = g_cancellable_new();
    if (const char* fd = g_getenv(kReadyFdVariable)) {
        char* end = nullptr;
        const long n = std::strtol(fd, &end, 10);
        if (end != fd && *end == '\0' && n > 2 && n < 65536) m_ready_fd = static_cast<int>(n);
    }
}

std::string ShellApp::CacheFolder() {
    char* folder = g_build_filename(g_get_user_cache_dir(), kCacheFolderName, nullptr);
    std::string out = folder;
    g_free(folder);
    return out;
}

ShellApp::~ShellApp() {
    m_game.reset();
    m_login.reset();
    if (m_deferred_source) g_source_remove(m_deferred_source);
    if (m_first_page_timer) g_source_remove(m_first_page_timer);
    if (m_read_ahead_source) g_source_remove(m_read_ahead_source);
    // A clear still running completes into a cancelled result and touches nothing of ours.
    g_cancellable_cancel(m_clear_cancel);
    g_object_unref(m_clear_cancel);
    g_object_unref(m_context);
    if (m_cache_lock >= 0) close(m_cache_lock);
}

int ShellApp::Run() {
    // The engine's web process starts with the login page's first load, inside the window's
    // construction, before the skin images are decoded.
    m_login = std::make_unique<LoginWindow>(*this);
    m_login->Show();
    m_first_page_timer = g_timeout_add_seconds(kFirstPageSeconds, OnFirstPageLate, this);
    gtk_main();
    return 0;
}

void ShellApp::OnNavigation(const std::string& cp936_url) {
    const std::optional<std::string> folder = ProgramFilesFolder();
    const std::optional<gs::ClientLaunch> launch =
        gs::DecideNavigation(cp936_url, folder ? std::optional<std::string_view>(*folder) : std::nullopt, m_navigation);
    if (!launch) return;
    // The client is installed under its Windows name, or under the same name without ".exe".
    std::string client = TextCodec::LocalPath(launch->client_path);
    if (!g_file_test(client.c_str(), G_FILE_TEST_IS_EXECUTABLE) && g_str_has_suffix(client.c_str(), ".exe"))
        client.resize(client.size() - 4);
    const std::string parameters = TextCodec::Utf8FromCp936(launch->parameters);
    char* argv[] = {client.data(), const_cast<char*>(parameters.c_str()), nullptr};
    // A failed start is not reported: the shell ends all the same.
    g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr);
    EndAtOnce();
}

void ShellApp::EndAtOnce() {
    // No icon is left behind in the tray, and F4 is free for a copy that waits for it.
    if (m_game) m_game->LeaveDesktop();
    std::exit(0);
}

std::optional<std::string> ShellApp::ProgramFilesFolder() const {
    const char* folder = g_getenv(kProgramFilesVariable);
    if (!folder || !*folder) folder = kDefaultProgramFiles;
    return TextCodec::Cp936FromUtf8(folder);
}

void ShellApp::Defer(const void* owner, std::function<void()> fn) {
    m_deferred.emplace_back(owner, std::move(fn));
    if (!m_deferred_source) m_deferred_source = g_idle_add(RunDeferred, this);
}

void ShellApp::CancelDeferred(const void* owner) {
    for (auto& entry : m_deferred)
        if (entry.first == owner) entry.second = nullptr;
    for (auto& entry : m_clear_waiters)
        if (entry.first == owner) entry.second = nullptr;
}

gboolean ShellApp::RunDeferred(gpointer data) noexcept {
    auto* self = static_cast<ShellApp*>(data);
    // One call per turn of the loop, so a page posting in a loop cannot starve drawing.
    while (!self->m_deferred.empty()) {
        auto fn = std::move(self->m_deferred.front().second);
        self->m_deferred.pop_front();
        if (!fn) continue;
        try {
            fn();
        } catch (...) {
        }
        return self->m_deferred.empty() ? (self->m_deferred_source = 0, G_SOURCE_REMOVE) : G_SOURCE_CONTINUE;
    }
    self->m_deferred_source = 0;
    return G_SOURCE_REMOVE;
}

void ShellApp::OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) noexcept {
    webkit_download_cancel(download);
}

void ShellApp::OpenInBrowser(GtkWidget* near, const std::string& uri) {
    GtkWidget* top = near ? gtk_widget_get_toplevel(near) : nullptr;
    GAppLaunchContext* context = top ? NewWaylandLaunchContext(top) : nullptr;
    g_app_info_launch_default_for_uri(uri.c_str(), context, nullptr);
    if (context) g_object_unref(context);
}

void ShellApp::ShowGame(const std::string& cp936_url) {
    m_login->HideBackground();
    m_game = std::make_unique<GameWindow>(*this, cp936_url, m_login->Placement());
    m_game->Show();
}

void ShellApp::GameEnded() {
    // The window goes when the loop has unwound; the run then ends.
    Defer(this, [this]() {
        m_game.reset();
        gtk_main_quit();
    });
}

void ShellApp::ClearCache(std::function<void()> done, const void* owner) {
    if (done) m_clear_waiters.emplace_back(owner, std::move(done));
    // A page calling in a loop does not pile up clears: one runs, and one more follows it.
    if (m_clears_running > 0) {
        m_clear_again = true;
        return;
    }
    ++m_clears_running;
    WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(m_context);
    webkit_website_data_manager_clear(
        manager, kCacheKinds, 0, m_clear_cancel,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            GError* error = nullptr;
            webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
            const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            if (error) g_error_free(error);
            if (cancelled) return;  // the application is gone
            auto* self = static_cast<ShellApp*>(data);
            --self->m_clears_running;
            if (self->m_clear_again) {
                self->m_clear_again = false;
                self->ClearCache(nullptr);
                return;
            }
            auto waiters = std::move(self->m_clear_waiters);
            self->m_clear_waiters.clear();
            for (auto& w : waiters)
                if (w.second) w.second();
        },
        this);
}

gboolean ShellApp::OnFirstPageLate(gpointer data) noexcept {
    auto* self = static_cast<ShellApp*>(data);
    self->m_first_page_timer = 0;
    // Once: the safe path from now on, and the login page tried again on it.
    if (self->m_render.FallBack() && self->m_login) self->m_login->Reload();
    return G_SOURCE_REMOVE;
}

void ShellApp::LoginPageLoaded(const std::string& uri) {
    if (m_first_page_timer) {
        g_source_remove(m_first_page_timer);
        m_first_page_timer = 0;
    }
    // Once, behind everything else the loop has to do: one image per turn.
    if (!m_game_skin && !m_game && !m_read_ahead_source)
        m_read_ahead_source = g_idle_add_full(G_PRIORITY_LOW, ReadGameSkinAhead, this, nullptr);
    if (m_ready_fd < 0) return;
    const std::string line = "loaded " + uri + "\n";
    if (write(m_ready_fd, line.data(), line.size()) < 0) {
        close(m_ready_fd);
        m_ready_fd = -1;
    }
}

const gs::GameSkin& ShellApp::GameSkin() {
    if (!m_game_skin) m_game_skin = gs::ReadGameSkin(Config());
    return *m_game_skin;
}

gboolean ShellApp::ReadGameSkinAhead(gpointer data) noexcept {
    auto* self = static_cast<ShellApp*>(data);
    if (!self->m_game_skin) {
        for (const std::string& value : gs::GameSkinImages(self->GameSkin()))
            self->m_game_images_ahead.push_back(gs::SkinPath(value));
        self->m_game_images_ahead.push_back(gs::kIconPath);
        std::reverse(self->m_game_images_ahead.begin(), self->m_game_images_ahead.end());
        return G_SOURCE_CONTINUE;
    }
    // The game window has taken what was ready and read the rest itself.
    if (self->m_game || self->m_game_images_ahead.empty()) {
        self->m_game_images_ahead.clear();
        self->m_read_ahead_source = 0;
        return G_SOURCE_REMOVE;
    }
    self->m_game_images.Read(self->m_game_images_ahead.back());
    self->m_game_images_ahead.pop_back();
    return G_SOURCE_CONTINUE;
}

}  // namespace gsgtk
