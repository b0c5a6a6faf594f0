#pragma once
// Images with an alpha channel for the skinned-window tests, written with GDI+ as PNG.

#include "win32/framework/GdiPlus.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace uitest {

// GDI+ running for the lifetime of the object, as the application starts it.
class GdiplusSession {
public:
    GdiplusSession() {
        gdip::GdiplusStartupInput input;
        gdip::GdiplusStartup(&m_token, &input, nullptr);
    }
    ~GdiplusSession() { gdip::GdiplusShutdown(m_token); }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

private:
    ULONG_PTR m_token = 0;
};

// Writes a w x h PNG whose pixel (x, y) is `argb(x, y)` (0xAARRGGBB, not premultiplied).
bool WritePng(const std::wstring& path, int w, int h, const std::function<uint32_t(int, int)>& argb);

std::wstring Wide(const std::string& narrow);

}  // namespace uitest
