#pragma once
// Test scaffolding for controls on real windows: a top-level host window painted in one
// colour, a message pump, and pixel read-back of what the window shows.

#include "win32/Win32.h"
#include "win32/framework/CWnd.h"

#include <cstdint>
#include <vector>

namespace gstest {

// Runs the thread's queued and paint messages until nothing is left.
inline void PumpMessages() {
    MSG msg;
    for (int round = 0; round < 1000; ++round) {
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) break;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

// A visible pop-up window that paints its whole client area in `colour`.
class HostWindow : public CWnd {
public:
    explicit HostWindow(COLORREF colour, int width = 320, int height = 200, DWORD style = 0) : m_colour(colour) {
        const RECT r{40, 40, 40 + width, 40 + height};
        CreateEx(0, nullptr, "host", WS_POPUP | style, r, nullptr, 0);
        // Shown without activation: the window manager never takes it over, so it also does
        // not have to hand it back when the window is destroyed.
        ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    ~HostWindow() override { DestroyWindow(); }

    // A plain static child, as a dialog template would create it.
    HWND AddStatic(const char* text, DWORD style, DWORD ex_style, RECT r, int id = 1013) {
        return ::CreateWindowExA(ex_style, "Static", text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, m_hWnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }

    COLORREF m_colour;
    int m_paints = 0;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == WM_ERASEBKGND) return TRUE;
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(m_hWnd, &ps);
            HBRUSH b = ::CreateSolidBrush(m_colour);
            ::FillRect(dc, &ps.rcPaint, b);
            ::DeleteObject(b);
            ::EndPaint(m_hWnd, &ps);
            ++m_paints;
            return 0;
        }
        return CWnd::WindowProc(msg, wp, lp);
    }
};

// A copy of a window's client pixels (in the window's client coordinates).
class Capture {
public:
    Capture(HWND hwnd, RECT area) {
        HDC wdc = ::GetDC(hwnd);
        Read(wdc, area);
        ::ReleaseDC(hwnd, wdc);
    }
    Capture(HDC dc, RECT area) { Read(dc, area); }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // x, y relative to the captured area.
    COLORREF At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    bool operator==(const Capture& o) const {
        return m_width == o.m_width && m_height == o.m_height && m_pixels == o.m_pixels;
    }

    // Pixels in [x0,x1) x [y0,y1) that differ from `background`.
    int CountOther(COLORREF background, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y) != background) ++n;
        return n;
    }
    int CountOther(COLORREF background) const { return CountOther(background, 0, 0, m_width, m_height); }

    // Bounding box of the pixels that differ from `background`; empty when there are none.
    RECT InkBox(COLORREF background) const {
        RECT box{m_width, m_height, 0, 0};
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (At(x, y) != background) {
                    if (x < box.left) box.left = x;
                    if (y < box.top) box.top = y;
                    if (x + 1 > box.right) box.right = x + 1;
                    if (y + 1 > box.bottom) box.bottom = y + 1;
                }
        if (box.right <= box.left) return RECT{0, 0, 0, 0};
        return box;
    }

private:
    void Read(HDC wdc, RECT area) {
        m_width = area.right - area.left;
        m_height = area.bottom - area.top;
        m_pixels.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0);
        HDC mdc = ::CreateCompatibleDC(wdc);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = m_width;
        bi.bmiHeader.biHeight = -m_height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP dib = ::CreateDIBSection(wdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = ::SelectObject(mdc, dib);
        ::BitBlt(mdc, 0, 0, m_width, m_height, wdc, area.left, area.top, SRCCOPY);
        ::GdiFlush();
        const auto* p = static_cast<const uint32_t*>(bits);
        for (size_t i = 0; i < m_pixels.size(); ++i) {
            const uint32_t v = p[i];  // 0x00RRGGBB
            m_pixels[i] = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        }
        ::SelectObject(mdc, old);
        ::DeleteObject(dib);
        ::DeleteDC(mdc);
    }

    int m_width = 0;
    int m_height = 0;
    std::vector<COLORREF> m_pixels;
};

// An off-screen 32-bit surface to draw expected pictures on.
class Canvas {
public:
    Canvas(int width, int height) : m_width(width), m_height(height) {
        HDC screen = ::GetDC(nullptr);
        m_dc = ::CreateCompatibleDC(screen);
        m_bitmap = ::CreateCompatibleBitmap(screen, width, height);
        ::ReleaseDC(nullptr, screen);
        m_old = ::SelectObject(m_dc, m_bitmap);
    }
    ~Canvas() {
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return m_dc; }
    void Fill(COLORREF colour) {
        RECT r{0, 0, m_width, m_height};
        HBRUSH b = ::CreateSolidBrush(colour);
        ::FillRect(m_dc, &r, b);
        ::DeleteObject(b);
    }
    Capture Pixels() const { return Capture(m_dc, RECT{0, 0, m_width, m_height}); }

private:
    int m_width;
    int m_height;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

}  // namespace gstest
