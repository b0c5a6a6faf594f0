#include "core/windows/GameTexts.h"

namespace gs {

const char kPromptCaption[] = "";
const char kClearCacheQuestion[] = "";
const char kClearCacheDone[] = "";
const char kClearCacheDoneCaption[] = "Done";

}  // namespace gs
