#pragma once
// Empties the WinINet URL cache the WebBrowser control loads pages from. Synchronous, on the
// calling thread; failures (an entry in use, nothing to enumerate) are not reported.

#include "core/browser/CachePurge.h"

gs::PurgeStats PurgeBrowserCache();
