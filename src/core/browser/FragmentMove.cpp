/*
 * Compares the part of each address before its first '#', once an empty current address and a
 * target with no '#' are ruled out.
 */
#include "core/browser/FragmentMove.h"

#include "core/app/ConfigText.h"

namespace gs {
namespace {

// With no '#' the search gives npos, and substr up to npos keeps the whole address.
std::string_view DocumentPart(std::string_view address) { return address.substr(0, FindFirstChar(address, '#')); }

}  // namespace

bool IsFragmentMove(std::string_view current, std::string_view target) {
    if (current.empty() || FindFirstChar(target, '#') == std::string_view::npos) return false;
    return DocumentPart(current) == DocumentPart(target);
}

}  // namespace gs
