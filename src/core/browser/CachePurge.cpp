#include "core/browser/CachePurge.h"

namespace gs {

PurgeStats PurgeCache(UrlCachePort& port) { port.Close(); return {}; }

}  // namespace gs
