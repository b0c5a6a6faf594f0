/*
 * Runs the shared cache purge over a WinINet cache port.
 */
#include "win32/browser/PurgeBrowserCache.h"

#include "win32/browser/WinInetCachePort.h"

gs::PurgeStats PurgeBrowserCache() {
    WinInetCachePort port;
    return gs::PurgeCache(port);
}
