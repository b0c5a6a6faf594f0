#pragma once
// Fixed texts of the game window's message boxes, in CP936.

namespace gs {

extern const char kPromptCaption[];          // "提示"
extern const char kClearCacheQuestion[];     // "确定清空缓存吗?"
extern const char kClearCacheDone[];         // "清空完成"
extern const char kClearCacheDoneCaption[];  // "Done"

}  // namespace gs
