#pragma once
// An off-screen device context for one paint: drawing goes to a bitmap of the area's size,
// and the destructor copies it to the target in one block, so the screen never shows a
// half-drawn control. On a printer it draws straight onto the target instead.

#include "win32/Win32.h"

class XCMemDC {
public:
    // `rect` null: the target's clip box. `copy_first`: start from the target's current
    // pixels (for drawing over a parent); otherwise from the target's background colour.
    XCMemDC(HDC target, const RECT* rect, bool copy_first);
    virtual ~XCMemDC();
    XCMemDC(const XCMemDC&) = delete;
    XCMemDC& operator=(const XCMemDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    const RECT& Rect() const { return m_rect; }
    bool IsOffScreen() const { return m_bMemDC; }

private:
    HDC m_hDC = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    HDC m_target;
    RECT m_rect{};
    bool m_bMemDC = false;
};
