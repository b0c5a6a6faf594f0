#pragma once
// Whether a top-level navigation only moves to a fragment of the document already shown: the
// same address up to its '#', and a '#' in the new one. Such a move loads nothing, so it is
// a change within the document, as pushState and replaceState are. Narrow (CP936) text; the
// '#' is found at a character boundary.

#include <string_view>

namespace gs {

// `current` is the address of the document shown (empty before the first one).
bool IsFragmentMove(std::string_view current, std::string_view target);

}  // namespace gs
