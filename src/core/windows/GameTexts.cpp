#include "core/windows/GameTexts.h"

namespace gs {

// CP936 bytes, spelled out so the source's own encoding cannot change them.
const char kPromptCaption[] = "\xCC\xE1\xCA\xBE";
const char kClearCacheQuestion[] =
    "\xC8\xB7\xB6\xA8\xC7\xE5\xBF\xD5\xBB\xBA\xB4\xE6\xC2\xF0"
    "?";
const char kClearCacheDone[] = "\xC7\xE5\xBF\xD5\xCD\xEA\xB3\xC9";
const char kClearCacheDoneCaption[] = "Done";

}  // namespace gs
