#include "win32/controls/CxStatic.h"

#include "win32/controls/PictureFile.h"

#include "win32/app/CoreEvents.h"

#include "core/controls/LabelText.h"
#include "win32/framework/XCMemDC.h"

#include <shellapi.h>

#include <climits>
#include <vector>

namespace {

int ClampLength(size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

COLOR16 Channel16(BYTE c) { return static_cast<COLOR16>(c << 8); }

}  // namespace

CxStatic::CxStatic()
    : m_crText(::GetSysColor(COLOR_WINDOWTEXT)),
      m_crBack(::GetSysColor(COLOR_BTNFACE)),
      m_crGradientEnd(m_crBack),
      m_crGradientStart(m_crBack),
      m_backBrush(::CreateSolidBrush(m_crBack)) {}

CxStatic::GradientFillFn CxStatic::GradientFunction() const {
    // Loaded when a gradient is first wanted: most labels never draw one, and loading the
    // library is a good part of a label's creation (the game window's title is made while
    // the player waits for that window).
    if (!m_bGradientLookedUp) {
        m_bGradientLookedUp = true;
        m_hMsimg32 = ::LoadLibraryA("msimg32.dll");
        if (m_hMsimg32) {
            m_pGradientFill =
                reinterpret_cast<GradientFillFn>(reinterpret_cast<void*>(::GetProcAddress(m_hMsimg32, "GradientFill")));
        }
    }
    return m_pGradientFill;
}

CxStatic::~CxStatic() {
    // The window goes first, so no paint can reach a half-destroyed label.
    if (m_hWnd) {
        HWND hwnd = UnsubclassWindow();
        if (hwnd && ::IsWindow(hwnd)) ::DestroyWindow(hwnd);
    }
    m_pGradientFill = nullptr;
    if (m_hMsimg32) ::FreeLibrary(m_hMsimg32);
}

void CxStatic::PreSubclassWindow() {
    m_dwInitialStyle = GetStyle();
    ModifyStyle(SS_TYPEMASK, SS_OWNERDRAW, 0);
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    if (!font) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    if (!font) font = static_cast<HFONT>(::GetStockObject(ANSI_VAR_FONT));
    // With no font at all the label draws in whatever font its DC starts with.
    if (font) CopyFont(font);
    m_strText = GetWindowText();
    ::DragAcceptFiles(m_hWnd, TRUE);
    Invalidate(TRUE);
}

void CxStatic::CopyFont(HFONT source) {
    LOGFONTA lf{};
    if (::GetObjectA(source, sizeof(lf), &lf) == 0) return;
    HFONT copy = ::CreateFontIndirectA(&lf);
    if (copy) m_font.Reset(copy);
}

void CxStatic::SetLabelText(const char* text) {
    m_strText = text ? text : "";
    Refresh();
}

void CxStatic::Refresh() {
    if (!m_hWnd) return;
    HWND parent = ::GetParent(m_hWnd);
    if (m_bTransparent && parent) {
        // A transparent label starts each paint from the pixels beneath it, so the parent
        // repaints there first; otherwise the old text would show through the new one.
        RECT r;
        GetClientRect(&r);
        ::MapWindowPoints(m_hWnd, parent, reinterpret_cast<POINT*>(&r), 2);
        ::InflateRect(&r, 1, 1);
        ::InvalidateRect(parent, &r, TRUE);
        ::UpdateWindow(parent);
    }
    // A parent that clips its children does not repaint the label with itself.
    Invalidate(TRUE);
}

void CxStatic::SetTextColor(COLORREF colour) {
    m_crText = colour;
    Refresh();
}

void CxStatic::SetTransparent(bool transparent) {
    m_bTransparent = transparent ? TRUE : FALSE;
    if (!m_hWnd) return;
    if (transparent) ModifyStyleEx(0, WS_EX_TRANSPARENT, 0);
    Refresh();
}

void CxStatic::SetBackgroundColor(COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    if (!brush) return;
    m_crBack = colour;
    m_backBrush.Reset(brush);
    Refresh();
}

void CxStatic::SetGradient(int mode, COLORREF start, COLORREF end) {
    m_nGradientMode = mode;
    // Looked up here, not in the paint that draws it.
    if (mode != 0) GradientFunction();
    m_crGradientStart = start;
    m_crGradientEnd = end;
    Refresh();
}

bool CxStatic::SetBackgroundImage(const char* path) {
    if (!path || !PictureFileUsable(path)) return false;
    HBITMAP bmp = static_cast<HBITMAP>(::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!bmp) return false;
    m_bImageBackground = TRUE;
    m_backImage.Reset(bmp);
    BITMAP info{};
    ::GetObjectA(bmp, sizeof(info), &info);
    m_nImageWidth = info.bmWidth;
    m_nImageHeight = info.bmHeight;
    if (m_hWnd) Invalidate(TRUE);
    return true;
}

void CxStatic::OnDropFiles(HDROP drop) {
    const UINT count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    if (count == 1) {
        // Read the whole name, so a path too long for the label is refused rather than cut
        // short into the name of some other file.
        const UINT length = ::DragQueryFileA(drop, 0, nullptr, 0);
        std::vector<char> path(static_cast<size_t>(length) + 1, '\0');
        const UINT got = ::DragQueryFileA(drop, 0, path.data(), length + 1);
        const std::string_view name(path.data(), got <= length ? got : length);
        if (gs::AcceptDroppedFiles(count, name)) SetBackgroundImage(path.data());
    }
    ::DragFinish(drop);
}

void CxStatic::PaintBackground(HDC dc, const RECT& r) {
    if (m_bImageBackground && m_backImage) {
        RECT client;
        GetClientRect(&client);
        MemoryDC image_dc(dc);
        if (image_dc.Get()) {
            SelectGuard select(image_dc, m_backImage);
            ::SetStretchBltMode(dc, COLORONCOLOR);
            ::StretchBlt(dc, client.left, client.top, client.right - client.left, client.bottom - client.top, image_dc,
                         0, 0, m_nImageWidth, m_nImageHeight, SRCCOPY);
        }
        // An image replaces whatever was beneath for good.
        m_bTransparent = FALSE;
        return;
    }
    if (m_bTransparent) return;  // the off-screen surface already holds the parent's pixels
    if (m_nGradientMode != 0 && m_pGradientFill) {
        TRIVERTEX v[2]{};
        v[0].x = r.left;
        v[0].y = r.top;
        v[0].Red = Channel16(GetRValue(m_crGradientStart));
        v[0].Green = Channel16(GetGValue(m_crGradientStart));
        v[0].Blue = Channel16(GetBValue(m_crGradientStart));
        v[1].x = r.right;
        v[1].y = r.bottom;
        v[1].Red = Channel16(GetRValue(m_crGradientEnd));
        v[1].Green = Channel16(GetGValue(m_crGradientEnd));
        v[1].Blue = Channel16(GetBValue(m_crGradientEnd));
        GRADIENT_RECT g{0, 1};
        m_pGradientFill(dc, v, 2, &g, 1, m_nGradientMode == 1 ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
        return;
    }
    if (m_backBrush) ::FillRect(dc, &r, m_backBrush);
}

void CxStatic::DrawLabelText(HDC dc, const RECT& r) {
    if (m_strText.empty()) return;
    TEXTMETRICA tm{};
    ::GetTextMetricsA(dc, &tm);
    const gs::MeasureFn measure = [dc](std::string_view piece) {
        SIZE size{};
        ::GetTextExtentPoint32A(dc, piece.data(), ClampLength(piece.size()), &size);
        return static_cast<int>(size.cx);
    };
    // Only the lines that can show are laid out: a page's title may run to megabytes.
    const gs::LabelLayout layout = gs::LayoutShownLabel(m_strText, r.top, r.bottom, r.right - r.left, tm.tmHeight,
                                                        corewin::LabelStyleOf(m_dwInitialStyle), measure,
                                                        m_bWordWrap ? gs::WordWrap::On : gs::WordWrap::Off);
    const UINT flags = corewin::DrawTextFlagsOf(layout.format);
    for (const gs::PlacedLine& line : layout.lines) {
        if (line.top >= r.bottom) break;  // the rest is below the label
        RECT lr{r.left, line.top, r.right, r.bottom};
        ::DrawTextA(dc, line.text.data(), ClampLength(line.text.size()), &lr, flags);
    }
}

void CxStatic::DrawItem(const DRAWITEMSTRUCT& dis) {
    HDC target = dis.hDC;
    const RECT r = dis.rcItem;
    ::SetBkColor(target, m_crBack);
    XCMemDC mem(target, &r, m_bTransparent != FALSE);
    PaintBackground(mem, r);
    HGDIOBJ old_font = m_font ? ::SelectObject(mem, m_font) : nullptr;
    const COLORREF old_colour = ::SetTextColor(mem, m_crText);
    DrawLabelText(mem, r);
    ::SetTextColor(mem, old_colour);
    if (old_font) ::SelectObject(mem, old_font);
}

LRESULT CxStatic::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_REFLECT_BASE + WM_DRAWITEM: {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (dis) DrawItem(*dis);
        return TRUE;
    }
    case WM_ERASEBKGND: return TRUE;
    case WM_NCPAINT:
        // Under Wine the default takes a device context for a frame that is not there.
        if (HasNoFrame()) return 0;
        return CStatic::WindowProc(msg, wp, lp);
    case WM_SETTEXT: {
        const LRESULT r = Default();
        m_strText = GetWindowText();
        return r;
    }
    case WM_SETFONT: {
        const LRESULT r = Default();
        if (wp) {
            CopyFont(reinterpret_cast<HFONT>(wp));
        }
        Refresh();
        return r;
    }
    case WM_SIZE: {
        const LRESULT r = Default();
        Refresh();
        return r;
    }
    case WM_DROPFILES: OnDropFiles(reinterpret_cast<HDROP>(wp)); return 0;
    case WM_MOUSEHOVER:
        ::SetActiveWindow(::GetParent(m_hWnd));
        Refresh();
        return 0;
    case WM_MOUSELEAVE: Refresh(); return 0;
    default: return CStatic::WindowProc(msg, wp, lp);
    }
}
