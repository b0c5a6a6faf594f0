/*
 * Builds PNG files from a per-pixel colour callback through GDI+, and converts ANSI-code-page text
 * to UTF-16 for such paths.
 */
#include "SkinImages.h"

namespace uitest {

bool WritePng(const std::wstring& path, int w, int h, const std::function<uint32_t(int, int)>& argb) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = argb(x, y);
    gdip::GpBitmap* bitmap = nullptr;
    // The stride is w * 4 bytes, one uint32_t per pixel. The bitmap reads from this vector, which
    // stays alive until the dispose below.
    if (gdip::GdipCreateBitmapFromScan0(w, h, w * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(pixels.data()),
                                        &bitmap) != gdip::Ok)
        return false;
    // The PNG encoder's class id.
    const CLSID png = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    const bool ok = gdip::GdipSaveImageToFile(bitmap, path.c_str(), &png, nullptr) == gdip::Ok;
    gdip::GdipDisposeImage(bitmap);
    return ok;
}

std::wstring Wide(const std::string& narrow) {
    const int n = ::MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, nullptr, 0);
    std::wstring w(static_cast<size_t>(n > 0 ? n : 1), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, &w[0], n);
    // n counts the terminator, so "ab" gives 3 and is cut to 2. When the conversion fails, n is 0,
    // the buffer holds one character, and the result is empty.
    w.resize(w.size() - 1);
    return w;
}

}  // namespace uitest
