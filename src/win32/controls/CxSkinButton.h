#pragma once
// The owner-drawn push button of the shell windows: faces from bitmap files (normal, down,
// over), a tool tip, hover tracking by leave notification, press tracking on top of the
// platform button's own capture and pushed state. Which face each state gets is decided in
// core/controls/ButtonFace.

#include "core/controls/ButtonFace.h"
#include "win32/framework/CButton.h"
#include "win32/framework/CToolTipCtrl.h"
#include "win32/controls/SkinImageSource.h"
#include "win32/framework/GdiObject.h"

#include <string>

// Posted to the other radios of a group when one turns on.
constexpr UINT WM_SKINBTN_UNCHECK = WM_USER + 0x100;

class CxSkinButton : public CButton {
public:
    CxSkinButton();
    ~CxSkinButton() override;

    // File paths as given (relative ones resolve against the current directory); each may be
    // null. Replaces every image; does not repaint. The faces come from `source`, by default
    // the files themselves.
    void SetSkinImages(const char* normal, const char* down, const char* over,
                       SkinImageSource& source = SkinImageSource::Files());
    // Sets the tip's text. The tip window and its one tool are made when the pointer first
    // reaches the button; later calls change the text.
    void SetTipText(const char* text);

    // What the control shows and tracks, for the windows' tests.
    bool Hover() const { return m_track.hover; }
    bool Pressed() const { return m_track.pressed; }
    bool Checked() const { return m_checked; }
    gs::ButtonKind Kind() const { return m_kind; }
    CToolTipCtrl& Tip() { return m_tip; }
    // The text the tip shows, whether or not its window has been made yet.
    const std::string& TipText() const { return m_tip_text; }

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    virtual void DrawItem(const DRAWITEMSTRUCT& dis);

private:
    void OnMouseMove(WPARAM keys, POINT pt);
    void OnLButtonDown(WPARAM keys, POINT pt);
    void OnLButtonUp(WPARAM keys, POINT pt);
    void OnKeyDown(WPARAM key);
    // Runs the core's press tracking for one event and does its effects, except those of a
    // press or release that the platform button's standard processing does.
    gs::ButtonStep Feed(gs::ButtonEventKind kind, bool over);
    void Apply(const gs::ButtonStep& step);
    LRESULT OnSetCheck(WPARAM wp);
    void RelayToTip(UINT msg, WPARAM keys, POINT pt);
    // Makes the tip window once a text is set; false while there is none.
    bool EnsureTip();
    // Over the control means the window under the screen point is this very window.
    bool IsOverControl(POINT client_pt) const;
    // True when painting must wait for the pushed state to follow the cursor.
    bool CorrectPushedState();
    // 1:1 from the top-left corner, clipped to `r`; the rest of `r` is left as it is.
    static void PaintImage(HDC dc, HBITMAP image, const RECT& r);
    void FreeImages();

    bool m_checked = false;
    gs::ButtonKind m_kind = gs::ButtonKind::Push;
    gs::ButtonTrack m_track;
    CToolTipCtrl m_tip;
    std::string m_tip_text;
    bool m_tip_wanted = false;
    // Faces are drawn 1:1 without mask, border, focus image or focus rectangle: nothing in
    // the shell sets those, so they are not carried.
    GdiBitmap m_normal;
    GdiBitmap m_down;
    GdiBitmap m_disabled;
    GdiBitmap m_over;
    COLORREF m_text_colour;
};
