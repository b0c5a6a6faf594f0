#include "core/controls/GifSplitter.h"

namespace gs {

bool GifSplitter::Open(const uint8_t*, size_t) { return false; }
void GifSplitter::Close() { m_data = nullptr; }
GifBlockKind GifSplitter::BlockKindAt() const { return GifBlockKind::Unrecognised; }
std::optional<size_t> GifSplitter::SubBlockChainLength(size_t) const { return std::nullopt; }
long long GifSplitter::BlockLengthAt() const { return -1; }
bool GifSplitter::AdvanceBlock() { return false; }
bool GifSplitter::AdvanceFrame() { return false; }
std::optional<GifFrameFile> GifSplitter::ExtractNextFrame() { return std::nullopt; }
bool GifSplitter::SkipLeadingExtensions() { return false; }
size_t CountGifFrames(const uint8_t*, size_t) { return 0; }
GifSplit SplitGif(const uint8_t*, size_t) { return {}; }

}  // namespace gs
