/*
 * Draws into an off-screen bitmap the size of the area and copies it back in the destructor. On a
 * raster printer, or when the DC or bitmap cannot be made, drawing goes straight to the target.
 */
#include "win32/framework/XCMemDC.h"

XCMemDC::XCMemDC(HDC target, const RECT* rect, bool copy_first) : m_target(target) {
    if (rect) {
        m_rect = *rect;
    } else {
        ::GetClipBox(target, &m_rect);
    }
    m_bMemDC = ::GetDeviceCaps(target, TECHNOLOGY) != DT_RASPRINTER;
    if (m_bMemDC) {
        m_hDC = ::CreateCompatibleDC(target);
        RECT device = m_rect;
        ::LPtoDP(target, reinterpret_cast<POINT*>(&device), 2);
        const int w = device.right - device.left;
        const int h = device.bottom - device.top;
        if (m_hDC && w > 0 && h > 0) m_bitmap = ::CreateCompatibleBitmap(target, w, h);
        if (!m_hDC || !m_bitmap) {
            // Nothing to draw into: fall back to drawing on the target itself.
            if (m_hDC) ::DeleteDC(m_hDC);
            m_hDC = nullptr;
            m_bMemDC = false;
        } else {
            // The old bitmap is kept to be selected back before deletion. The copied mapping mode
            // and a window origin at m_rect's corner give the memory DC the target's logical
            // coordinates.
            m_oldBitmap = ::SelectObject(m_hDC, m_bitmap);
            ::SetMapMode(m_hDC, ::GetMapMode(target));
            ::SetWindowOrgEx(m_hDC, m_rect.left, m_rect.top, nullptr);
        }
    }
    if (!m_bMemDC) m_hDC = target;
    ::SetBkMode(m_hDC, TRANSPARENT);
    const int w = m_rect.right - m_rect.left;
    const int h = m_rect.bottom - m_rect.top;
    // Direct drawing, or an empty area, needs no starting fill.
    if (!m_bMemDC || w <= 0 || h <= 0) return;
    if (copy_first) {
        // The pixels already under the area, from the same place on the target.
        ::BitBlt(m_hDC, m_rect.left, m_rect.top, w, h, target, m_rect.left, m_rect.top, SRCCOPY);
    } else {
        const COLORREF back = ::GetBkColor(target);
        HBRUSH brush = ::CreateSolidBrush(back);
        if (brush) {
            ::FillRect(m_hDC, &m_rect, brush);
            ::DeleteObject(brush);
        }
    }
}

XCMemDC::~XCMemDC() {
    if (!m_bMemDC) return;
    ::BitBlt(m_target, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_hDC,
             m_rect.left, m_rect.top, SRCCOPY);
    ::SelectObject(m_hDC, m_oldBitmap);
    ::DeleteObject(m_bitmap);
    ::DeleteDC(m_hDC);
}
