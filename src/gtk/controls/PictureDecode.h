#pragma once
// Decodes a picture file's bytes with gdk-pixbuf, refusing one over the core's size bound:
// first by its header, then by the size the decoder announces before it allocates.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace gsgtk {

// A new reference, or null when the bytes do not decode or the picture is over the bound.
GdkPixbuf* DecodePicture(const uint8_t* data, size_t size);

// The whole of a skin picture file (a CP936 configured path), read only when it is a regular
// file no larger than the bound; empty otherwise.
bool ReadPictureFile(const std::string& cp936_path, std::string& bytes);

}  // namespace gsgtk
