/*
 * Decides whether a picture file may be decoded. It reads the file through the installation file
 * reader, up to the core's byte limit, and accepts it only when it is a regular file whose picture
 * header stays within the core's bound.
 */
#include "win32/controls/PictureFile.h"

#include "core/controls/PictureBound.h"
#include "win32/app/InstallationFileRead.h"

#include <cstdint>

namespace {

bool Usable(gs::FileKind kind, const std::string& bytes) {
    return kind == gs::FileKind::Regular &&
           gs::PictureHeaderWithinBound(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

bool PictureFileUsable(const char* path) {
    std::string bytes;
    return Usable(ReadInstallationFile(path, gs::kMaxPictureFileBytes, bytes), bytes);
}

bool PictureFileUsable(const wchar_t* path) {
    std::string bytes;
    return Usable(ReadInstallationFile(path, gs::kMaxPictureFileBytes, bytes), bytes);
}

bool ReadPictureFile(const char* path, std::string& bytes) {
    if (Usable(ReadInstallationFile(path, gs::kMaxPictureFileBytes, bytes), bytes)) return true;
    // A refused file leaves no bytes behind, so a caller never decodes a rejected read.
    bytes.clear();
    return false;
}
