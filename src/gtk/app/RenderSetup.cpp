/*
 * Probes the machine, lets the core rule pick a rendering mode, and applies that mode to the
 * engine. The constructor does the probing and sets the engine's environment variable, so it must
 * run before the engine starts. ApplyTo and PrepareContent then set up each view and content
 * manager from the mode chosen. FallBack steps the mode toward the safe path and writes the memory
 * file, so a later run's probe reports fell_back_before.
 */
#include "gtk/app/RenderSetup.h"

#include <fcntl.h>
#include <unistd.h>

namespace gsgtk {
namespace {

// The fallback memory file inside the cache folder; only its presence is tested, never its
// contents.
constexpr char kMemoryName[] = "render-fallback";

// Asks every WebGL context for no antialiasing, keeping the page's other attributes (read
// through the page's own object, getters included). Anything the engine would refuse is
// passed on untouched, so it refuses it as before.
constexpr char kNoWebGlAntialias[] = R"JS((function () {
  'use strict';
  var kinds = { 'webgl': true, 'webgl2': true, 'experimental-webgl': true };
  function patch(proto) {
    var d = proto && Object.getOwnPropertyDescriptor(proto, 'getContext');
    if (!d || typeof d.value !== 'function') return;
    var original = d.value;
    d.value = {
      getContext: function (type) {
        var attributes = arguments[1];
        if (typeof type !== 'string' || kinds[type] !== true ||
            (attributes !== undefined && attributes !== null && typeof attributes !== 'object' &&
             typeof attributes !== 'function'))
          return original.apply(this, arguments);
        var asked = Object.create(attributes || null,
                                  { antialias: { value: false, enumerable: true } });
        var args = Array.prototype.slice.call(arguments);
        args[1] = asked;
        return original.apply(this, args);
      }
    }.getContext;
    Object.defineProperty(proto, 'getContext', d);
  }
  patch(typeof HTMLCanvasElement === 'function' && HTMLCanvasElement.prototype);
  patch(typeof OffscreenCanvas === 'function' && OffscreenCanvas.prototype);
})();)JS";

// Records one driver name per /dev/dri renderD* node this user can open read-write. The name comes
// from the node's sysfs driver link, or is an empty string when that link cannot be read.
gs::RenderProbe Probe(const std::string& memory) {
    gs::RenderProbe probe;
    if (GDir* dri = g_dir_open("/dev/dri", 0, nullptr)) {
        while (const char* name = g_dir_read_name(dri)) {
            if (!g_str_has_prefix(name, "renderD")) continue;
            char* node = g_build_filename("/dev/dri", name, nullptr);
            const int fd = open(node, O_RDWR | O_CLOEXEC);
            g_free(node);
            if (fd < 0) continue;  // a node this user cannot use does not count
            close(fd);
            char* link = g_strdup_printf("/sys/class/drm/%s/device/driver", name);
            char* target = g_file_read_link(link, nullptr);
            char* driver = target ? g_path_get_basename(target) : g_strdup("");
            probe.render_drivers.push_back(driver);
            g_free(driver);
            g_free(target);
            g_free(link);
        }
        g_dir_close(dri);
    }
    const char* forced = g_getenv("LIBGL_ALWAYS_SOFTWARE");
    const char* gallium = g_getenv("GALLIUM_DRIVER");
    // LIBGL_ALWAYS_SOFTWARE counts when non-empty and neither "0" nor "false" in any case, so "1"
    // forces software but "FALSE" does not. GALLIUM_DRIVER counts only as exactly llvmpipe or
    // softpipe.
    probe.software_gl_forced =
        (forced && *forced && g_strcmp0(forced, "0") != 0 && g_ascii_strcasecmp(forced, "false") != 0) ||
        (gallium && (g_str_equal(gallium, "llvmpipe") || g_str_equal(gallium, "softpipe")));
    probe.fell_back_before = g_file_test(memory.c_str(), G_FILE_TEST_EXISTS);
    return probe;
}

}  // namespace

RenderSetup::RenderSetup(const std::string& cache_folder) {
    char* memory = g_build_filename(cache_folder.c_str(), kMemoryName, nullptr);
    m_memory = memory;
    g_free(memory);
    // m_memory must be set first: Probe tests that path for an earlier fallback.
    const gs::RenderProbe probe = Probe(m_memory);
    m_mode = gs::ChooseRenderMode(probe);
    m_gl_drawn_by_cpu = gs::GlDrawnByCpu(probe);
    // Read by the engine when it starts; a value the user set stays (overwrite false).
    if (gs::SettingsOf(m_mode).disable_dmabuf_renderer) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

void RenderSetup::ApplyTo(WebKitWebView* view) const {
    // A mode with hardware acceleration keeps the engine's default; any other mode forces the
    // policy to never.
    if (gs::SettingsOf(m_mode).hardware_acceleration) return;  // the engine's default stays
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

void RenderSetup::PrepareContent(WebKitUserContentManager* content) const {
    // The script runs at document start, so it only reaches pages loaded after this call.
    if (!m_gl_drawn_by_cpu) return;
    WebKitUserScript* script = webkit_user_script_new(kNoWebGlAntialias, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

bool RenderSetup::FallBack() {
    // Safe ends the chain, and false tells the caller there is nothing to retry.
    if (m_mode == gs::RenderMode::Safe) return false;
    m_mode = gs::FallbackOf(m_mode);
    char* folder = g_path_get_dirname(m_memory.c_str());
    // On a first run the folder may not exist yet. Failures here and in the write are ignored: the
    // new mode holds for this run even when it cannot be remembered.
    g_mkdir_with_parents(folder, 0700);
    g_free(folder);
    g_file_set_contents(m_memory.c_str(), "safe\n", -1, nullptr);
    return true;
}

}  // namespace gsgtk
