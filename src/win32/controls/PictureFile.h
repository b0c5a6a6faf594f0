#pragma once
// Whether a skin picture file may be handed to a platform decoder that reads it by name
// (LoadImage, GDI+): only a regular file, within the size of file and of picture the core
// bounds. A file that may not is treated as a missing image.

#include <string>

bool PictureFileUsable(const char* path);
bool PictureFileUsable(const wchar_t* path);

// The file's bytes when it may be decoded; false otherwise.
bool ReadPictureFile(const char* path, std::string& bytes);
