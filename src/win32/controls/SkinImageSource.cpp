/*
 * Loads each skin image straight from its file with LoadImage, once PictureFileUsable has accepted
 * it. A refused file gives null, just as a failed load does.
 */
#include "win32/controls/SkinImageSource.h"

#include "win32/framework/CWinApp.h"
#include "win32/controls/PictureFile.h"

HBITMAP SkinImageSource::Bitmap(const std::string& path) {
    if (!PictureFileUsable(path.c_str())) return nullptr;
    return static_cast<HBITMAP>(
        ::LoadImageA(AfxGetInstanceHandle(), path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
}

HICON SkinImageSource::Icon(const std::string& path) {
    if (!PictureFileUsable(path.c_str())) return nullptr;
    return static_cast<HICON>(::LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
}

SkinImageSource& SkinImageSource::Files() {
    // One shared instance, made on first use; this class holds no data of its own.
    static SkinImageSource files;
    return files;
}
