#pragma once
// Reads a flat XML settings file with libxml2, yielding what the Windows shell's
// document object yields for the same bytes: one entry per child of the root element,
// named by its DOM node name, valued by its normalised text, converted to CP936.

#include "core/app/ConfigStore.h"

#include <cstddef>
#include <cstdint>

namespace gsgtk {

// Fills `store` from `file` (a local path, relative to the current directory). Returns
// false and leaves the store as it was when the file is missing, unreadable or not
// well-formed. Never throws.
bool ReadConfigWithLibxml(const char* file, ConfigStore& store) noexcept;

// The same for a file's bytes already in memory.
bool ReadConfigFromBytes(const uint8_t* data, size_t size, ConfigStore& store) noexcept;

}  // namespace gsgtk
