/*
 * An owner-drawn button whose faces are bitmaps. The normal, pressed and hover faces come from a
 * SkinImageSource, and the disabled face comes from a bitmap resource. Mouse, focus and enable
 * messages are fed to the core button state machine, gs::Next, and this class carries out the
 * effects it returns: leave tracking, capture release, pushed state and repaint. The core also
 * picks the face and caption style at each DrawItem. Check and radio kinds keep their own check
 * state, answer BM_SETCHECK and BM_GETCHECK themselves, and uncheck the rest of their dialog group
 * by posting WM_SKINBTN_UNCHECK. The tooltip window is created on first pointer use.
 */
#include "win32/controls/CxSkinButton.h"

#include "win32/framework/CWinApp.h"
#include "win32/app/CoreEvents.h"

#include <commctrl.h>
#include <windowsx.h>

namespace {

POINT PointFrom(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

}  // namespace

CxSkinButton::CxSkinButton() : m_text_colour(::GetSysColor(COLOR_BTNTEXT)) {}

CxSkinButton::~CxSkinButton() {
    // Bitmaps first, then the tip window; the button window goes with the base.
    FreeImages();
    m_tip.DestroyWindow();
}

void CxSkinButton::FreeImages() {
    m_normal.Reset();
    m_down.Reset();
    m_over.Reset();
    m_disabled.Reset();
}

void CxSkinButton::PreSubclassWindow() {
    // The kind is read from the style as created, before BS_OWNERDRAW is OR-ed into the button's
    // type bits.
    m_kind = corewin::ButtonKindOf(GetStyle());
    CButton::PreSubclassWindow();
    ModifyStyle(0, BS_OWNERDRAW);
}

void CxSkinButton::SetSkinImages(const char* normal, const char* down, const char* over, SkinImageSource& source) {
    // Earlier faces are dropped first, so a null name leaves that face empty rather than keeping
    // the old one.
    FreeImages();
    if (normal) m_normal.Reset(source.Bitmap(normal));
    if (down) m_down.Reset(source.Bitmap(down));
    if (over) m_over.Reset(source.Bitmap(over));
    // A disabled face only exists as a bitmap resource named like the normal face's path.
    if (normal) m_disabled.Reset(::LoadBitmapA(AfxGetInstanceHandle(), normal));
}

void CxSkinButton::SetTipText(const char* text) {
    if (!m_hWnd) return;
    // The text is stored and marked wanted even before the tip window exists; EnsureTip later
    // creates the tip with it.
    m_tip_text = text ? text : "";
    m_tip_wanted = true;
    if (m_tip.m_hWnd) m_tip.UpdateTipText(m_tip_text.c_str(), this, 0);
}

// A window per tip costs a good part of a window's start under Wine (the game window has
// nine), and no tip shows before the pointer is over its button, so each is made then.
bool CxSkinButton::EnsureTip() {
    if (m_tip.m_hWnd) return true;
    if (!m_tip_wanted || !m_hWnd) return false;
    if (!m_tip.Create(this, 0)) return false;  // the next pointer event tries again
    // A tip window whose AddTool failed still counts as made, but it is never activated.
    if (m_tip.AddTool(this, m_tip_text.c_str(), nullptr, 0)) m_tip.Activate(TRUE);
    return true;
}

bool CxSkinButton::IsOverControl(POINT client_pt) const {
    POINT screen = client_pt;
    ::ClientToScreen(m_hWnd, &screen);
    // The pointer counts as over only when the topmost window at that point is this button, so a
    // covering window counts as outside even while the capture is held.
    return ::WindowFromPoint(screen) == m_hWnd;
}

void CxSkinButton::RelayToTip(UINT msg, WPARAM keys, POINT pt) {
    if (!EnsureTip()) return;
    MSG record{};
    record.hwnd = m_hWnd;
    record.message = msg;
    record.wParam = keys;
    // The relayed record carries the client point both in lParam and in pt.
    record.lParam = corewin::PackPoint(pt.x, pt.y);
    record.time = 0;
    record.pt = pt;
    m_tip.RelayEvent(&record);
}

gs::ButtonStep CxSkinButton::Feed(gs::ButtonEventKind kind, bool over) {
    // The platform button keeps the capture and the pushed look itself.
    m_track.captured = ::GetCapture() == m_hWnd;
    m_track.pushed = (GetState() & BST_PUSHED) != 0;
    const gs::ButtonStep step = gs::Next(m_track, {kind, over});
    m_track = step.state;
    if (step.effects & gs::kArmLeaveTracking) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        tme.dwHoverTime = 0;
        // Tracking counts as armed only when _TrackMouseEvent succeeds. The follow-up step is
        // applied at once, so a later WM_MOUSELEAVE finds the state expecting it.
        if (::_TrackMouseEvent(&tme)) Apply(gs::Next(m_track, {gs::ButtonEventKind::LeaveTrackingArmed, over}));
    }
    if (step.effects & gs::kCancelLeaveTracking) {
        TRACKMOUSEEVENT tme{};
        tme.cbSize = sizeof tme;
        tme.dwFlags = TME_CANCEL | TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        if (::_TrackMouseEvent(&tme)) Apply(gs::Next(m_track, {gs::ButtonEventKind::LeaveTrackingCancelled, over}));
    }
    // Capture, focus and the click of a press and a release are the platform button's own
    // standard processing, which the caller runs; only the other effects are done here.
    if (kind != gs::ButtonEventKind::LeftDown && kind != gs::ButtonEventKind::LeftUp) {
        if (step.effects & gs::kReleaseCapture) ::ReleaseCapture();
        if (step.effects & gs::kSetPushed) SetState(m_track.pushed);
    }
    if ((step.effects & gs::kInvalidate) && kind != gs::ButtonEventKind::LeftDown &&
        kind != gs::ButtonEventKind::LeftUp)
        Invalidate(TRUE);
    return step;
}

void CxSkinButton::Apply(const gs::ButtonStep& step) {
    // Only a follow-up step's state and repaint are taken; any other effects it names are not
    // carried out.
    m_track = step.state;
    if (step.effects & gs::kInvalidate) Invalidate(TRUE);
}

void CxSkinButton::OnMouseMove(WPARAM keys, POINT pt) {
    RelayToTip(WM_MOUSEMOVE, keys, pt);
    Feed(gs::ButtonEventKind::MouseMove, IsOverControl(pt));
    Default();
}

void CxSkinButton::OnLButtonDown(WPARAM keys, POINT pt) {
    RelayToTip(WM_LBUTTONDOWN, keys, pt);
    const gs::ButtonTrack before = m_track;
    // During Default, where the platform takes the capture and may repaint, pressed keeps its
    // value from before the press, so CorrectPushedState does not act on a press without its
    // capture.
    Feed(gs::ButtonEventKind::LeftDown, true);
    // The press is marked once the platform has taken the capture.
    m_track.pressed = before.pressed;
    Default();
    m_track.pressed = true;
}

void CxSkinButton::OnLButtonUp(WPARAM keys, POINT pt) {
    const bool over = IsOverControl(pt);
    // The check toggles only for non-push kinds, and only when the release happens over the
    // button; ToggledCheck gives the new value from the kind and the current state.
    if (m_kind != gs::ButtonKind::Push && over) SendMessage(BM_SETCHECK, gs::ToggledCheck(m_kind, m_checked) ? 1 : 0);
    RelayToTip(WM_LBUTTONUP, keys, pt);
    Feed(gs::ButtonEventKind::LeftUp, over);
    Default();
}

void CxSkinButton::OnKeyDown(WPARAM key) {
    // For check kinds, Space toggles the check just as a click does.
    if (m_kind != gs::ButtonKind::Push && corewin::KeyOfParam(key) == gs::Key::Space)
        SendMessage(BM_SETCHECK, gs::ToggledCheck(m_kind, m_checked) ? 1 : 0);
    Default();
}

LRESULT CxSkinButton::OnSetCheck(WPARAM wp) {
    m_checked = gs::CheckStateAfterSet(m_kind, wp != 0);
    // GetNextDlgGroupItem wraps around the group, so the walk ends back at this button, or at
    // null. Posting lets each sibling uncheck after this message returns.
    if (gs::UnchecksGroup(m_kind, m_checked)) {
        HWND parent = ::GetParent(m_hWnd);
        HWND current = m_hWnd;
        for (;;) {
            current = ::GetNextDlgGroupItem(parent, current, FALSE);
            if (!current || current == m_hWnd) break;
            ::PostMessageA(current, WM_SKINBTN_UNCHECK, 0, 0);
        }
    }
    Invalidate(TRUE);
    return 0;
}

bool CxSkinButton::CorrectPushedState() {
    // Only while a press holds the capture can the drawn pushed look disagree with where the
    // pointer is.
    if (!m_track.pressed || ::GetCapture() != m_hWnd) return false;
    POINT cursor;
    if (!::GetCursorPos(&cursor)) return false;
    // The state change brings a fresh paint.
    return (Feed(gs::ButtonEventKind::Paint, ::WindowFromPoint(cursor) == m_hWnd).effects & gs::kSkipPaint) != 0;
}

void CxSkinButton::PaintImage(HDC dc, HBITMAP image, const RECT& r) {
    if (!image) return;
    BITMAP bm{};
    if (!::GetObjectA(image, sizeof bm, &bm)) return;
    MemoryDC mem(dc);
    SelectGuard select(mem, image);
    // The copy is clipped to the smaller of the bitmap and the item; for example, an 80x24 bitmap
    // in a 60x30 item copies 60x24 from the bitmap's top-left.
    const int w = bm.bmWidth < r.right - r.left ? bm.bmWidth : r.right - r.left;
    const int h = bm.bmHeight < r.bottom - r.top ? bm.bmHeight : r.bottom - r.top;
    ::BitBlt(dc, r.left, r.top, w, h, mem, 0, 0, SRCCOPY);
}

void CxSkinButton::DrawItem(const DRAWITEMSTRUCT& dis) {
    // When the correction asks for a skip, this paint is dropped in favour of the one the state
    // change brings.
    if (CorrectPushedState()) return;

    gs::ButtonFaceInput in;
    in.disabled = (dis.itemState & ODS_DISABLED) != 0;
    in.selected = (dis.itemState & ODS_SELECTED) != 0;
    in.focused = (dis.itemState & ODS_FOCUS) != 0;
    in.checked = m_checked;
    in.hover = m_track.hover;
    in.has_normal = m_normal.Get() != nullptr;
    in.has_down = m_down.Get() != nullptr;
    in.has_over = m_over.Get() != nullptr;
    in.has_disabled = m_disabled.Get() != nullptr;
    const gs::ButtonFace face = gs::ChooseFace(in);

    HDC dc = dis.hDC;
    const RECT& r = dis.rcItem;
    const gs::Rect caption = gs::CaptionRect({r.left, r.top, r.right, r.bottom}, 0);
    RECT text_rect{caption.left, caption.top, caption.right, caption.bottom};
    ::SetBkMode(dc, TRANSPARENT);

    HBITMAP image = nullptr;
    switch (face.source) {
    case gs::FaceSource::NormalImage: image = m_normal; break;
    case gs::FaceSource::DownImage: image = m_down; break;
    case gs::FaceSource::OverImage: image = m_over; break;
    case gs::FaceSource::DisabledImage: image = m_disabled; break;
    case gs::FaceSource::FocusImage:
    // Focus and colour faces have no bitmap here, so they fall through to the plain face fill
    // below.
    case gs::FaceSource::FaceColour: break;
    }
    if (image) {
        PaintImage(dc, image, r);
    } else {
        ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
        ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    }

    const std::string text = GetWindowText();
    if (text.empty()) return;
    const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // An embossed caption draws a highlight copy, then a grey copy one pixel up and to the left.
    if (face.caption == gs::CaptionStyle::Embossed) {
        ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        ::DrawTextA(dc, text.c_str(), -1, &text_rect, format);
        ::OffsetRect(&text_rect, -1, -1);
        ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
        ::DrawTextA(dc, text.c_str(), -1, &text_rect, format);
        return;
    }
    ::OffsetRect(&text_rect, face.caption_dx, face.caption_dy);
    ::SetTextColor(dc, m_text_colour);
    ::DrawTextA(dc, text.c_str(), -1, &text_rect, format);
}

LRESULT CxSkinButton::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    // Owner drawing reaches the button as the reflected WM_DRAWITEM; returning TRUE reports the
    // item as drawn.
    case WM_REFLECT_BASE + WM_DRAWITEM: DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp)); return TRUE;
    case WM_ERASEBKGND: return TRUE;  // only DrawItem paints the face
    case WM_NCPAINT:
        // Under Wine the default takes a device context for a frame that is not there.
        if (HasNoFrame()) return 0;
        return CButton::WindowProc(msg, wp, lp);
    case WM_MOUSEMOVE: OnMouseMove(wp, PointFrom(lp)); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(wp, PointFrom(lp)); return 0;
    case WM_LBUTTONUP: OnLButtonUp(wp, PointFrom(lp)); return 0;
    case WM_LBUTTONDBLCLK:
        // A double click is a second press.
        SendMessage(WM_LBUTTONDOWN, wp, lp);
        return 0;
    case WM_MOUSELEAVE: Feed(gs::ButtonEventKind::MouseLeave, false); return 0;
    case WM_KILLFOCUS: Feed(gs::ButtonEventKind::FocusLost, false); return Default();
    case WM_ENABLE:
        // Only disabling is fed to the machine; enabling goes straight to the default processing.
        if (!wp) Feed(gs::ButtonEventKind::Disabled, false);
        return Default();
    case WM_KEYDOWN: OnKeyDown(wp); return 0;
    case WM_SKINBTN_UNCHECK:
        // A sibling's uncheck repaints only when it actually changes the state.
        if (m_checked) {
            m_checked = false;
            Invalidate(TRUE);
        }
        return 0;
    case BM_SETCHECK: return OnSetCheck(wp);
    case BM_GETCHECK: return m_checked ? 1 : 0;
    default: return CButton::WindowProc(msg, wp, lp);
    }
}
