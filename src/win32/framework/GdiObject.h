/*
 * Scoped owners for GDI resources. GdiObject deletes a handle with DeleteObject, OwnedIcon uses
 * DestroyIcon, and MemoryDC deletes a DC it created. SelectGuard, CPaintDC and CClientDC undo a
 * select, a BeginPaint or a GetDC when their scope ends. Copies are deleted so each release
 * happens once, and only GdiObject can be moved.
 */
#pragma once
// Move-only owners of GDI handles and scoped device contexts.

#include "win32/Win32.h"

#include <utility>

template <class H>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(H h) : m_h(h) {}
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    GdiObject(GdiObject&& o) noexcept : m_h(o.Detach()) {}
    GdiObject& operator=(GdiObject&& o) noexcept {
        if (this != &o) Reset(o.Detach());
        return *this;
    }
    ~GdiObject() { Reset(); }

    H Get() const { return m_h; }
    operator H() const { return m_h; }
    explicit operator bool() const { return m_h != nullptr; }
    // With no argument it frees now and leaves the owner empty; a null handle is never passed to
    // DeleteObject.
    void Reset(H h = nullptr) {
        if (m_h) ::DeleteObject(m_h);
        m_h = h;
    }
    H Detach() { return std::exchange(m_h, nullptr); }

private:
    H m_h = nullptr;
};

using GdiBitmap = GdiObject<HBITMAP>;
using GdiBrush = GdiObject<HBRUSH>;
using GdiFont = GdiObject<HFONT>;
using GdiRegion = GdiObject<HRGN>;

// An icon, destroyed with DestroyIcon.
class OwnedIcon {
public:
    OwnedIcon() = default;
    explicit OwnedIcon(HICON h) : m_h(h) {}
    OwnedIcon(const OwnedIcon&) = delete;
    OwnedIcon& operator=(const OwnedIcon&) = delete;
    ~OwnedIcon() { Reset(); }

    HICON Get() const { return m_h; }
    operator HICON() const { return m_h; }
    explicit operator bool() const { return m_h != nullptr; }
    void Reset(HICON h = nullptr) {
        if (m_h) ::DestroyIcon(m_h);
        m_h = h;
    }

private:
    HICON m_h = nullptr;
};

// A memory DC (CreateCompatibleDC), deleted with DeleteDC.
class MemoryDC {
public:
    // CreateCompatibleDC can fail and leave m_dc null; the destructor then deletes nothing, and
    // Get() shows the failure.
    explicit MemoryDC(HDC compatible_with) : m_dc(::CreateCompatibleDC(compatible_with)) {}
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    ~MemoryDC() {
        if (m_dc) ::DeleteDC(m_dc);
    }
    HDC Get() const { return m_dc; }
    operator HDC() const { return m_dc; }

private:
    HDC m_dc;
};

// Selects an object into a DC for a scope.
class SelectGuard {
public:
    // A null `obj` selects nothing and records nothing, so the destructor leaves the DC as it was;
    // the same happens when SelectObject returns null.
    SelectGuard(HDC dc, HGDIOBJ obj) : m_dc(dc), m_old(obj ? ::SelectObject(dc, obj) : nullptr) {}
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;
    ~SelectGuard() {
        if (m_old) ::SelectObject(m_dc, m_old);
    }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

class CPaintDC {
public:
    // Every BeginPaint needs its EndPaint, which the destructor supplies, so one CPaintDC serves
    // exactly one WM_PAINT.
    explicit CPaintDC(HWND hwnd) : m_hwnd(hwnd) { m_dc = ::BeginPaint(hwnd, &m_ps); }
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;
    ~CPaintDC() { ::EndPaint(m_hwnd, &m_ps); }
    HDC Get() const { return m_dc; }
    operator HDC() const { return m_dc; }
    const PAINTSTRUCT& Paint() const { return m_ps; }

private:
    HWND m_hwnd;
    PAINTSTRUCT m_ps{};
    HDC m_dc = nullptr;
};

class CClientDC {
public:
    explicit CClientDC(HWND hwnd) : m_hwnd(hwnd), m_dc(::GetDC(hwnd)) {}
    CClientDC(const CClientDC&) = delete;
    CClientDC& operator=(const CClientDC&) = delete;
    // A failed GetDC leaves m_dc null, and nothing is released.
    ~CClientDC() {
        if (m_dc) ::ReleaseDC(m_hwnd, m_dc);
    }
    HDC Get() const { return m_dc; }
    operator HDC() const { return m_dc; }

private:
    HWND m_hwnd;
    HDC m_dc;
};
