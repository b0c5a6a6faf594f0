#include "core/controls/LabelText.h"

namespace gs {

std::vector<LabelLine> BreakLines(std::string_view, int, const MeasureFn&, WordWrap) { return {}; }
uint32_t TextFlagsForStyle(uint32_t, std::string_view) { return 0; }
int FirstLineTop(int, int, size_t, int, bool) { return 0; }
LabelLayout LayoutLabel(std::string_view, int, int, int, int, uint32_t, const MeasureFn&, WordWrap) { return {}; }
bool IsDroppedBitmapName(std::string_view) { return false; }
bool AcceptDroppedFiles(size_t, std::string_view) { return false; }

}  // namespace gs
