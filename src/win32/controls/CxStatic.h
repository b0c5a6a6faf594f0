#pragma once
// The owner-drawn text label (the game window's title). It keeps its own text apart from the
// window text, wraps it to the label's width, and draws it off-screen over a solid, gradient,
// transparent or dropped-bitmap background. Text is CP936 narrow text.

#include "win32/framework/CStatic.h"
#include "win32/framework/GdiObject.h"

#include <shellapi.h>

#include <string>

class CxStatic : public CStatic {
public:
    CxStatic();
    ~CxStatic() override;

    // Null counts as empty. A transparent label has its parent repaint beneath it first,
    // so the old text does not show through the new one.
    void SetLabelText(const char* text);
    const std::string& GetLabelText() const { return m_strText; }

    void SetTextColor(COLORREF colour);
    // Draws over whatever the parent painted beneath the label.
    void SetTransparent(bool transparent);
    void SetBackgroundColor(COLORREF colour);
    // 0 = solid background; 1 = horizontal gradient; anything else = vertical gradient.
    void SetGradient(int mode, COLORREF start, COLORREF end);
    // Draws the bitmap file stretched over the label from now on; false (nothing changed)
    // when it does not load.
    bool SetBackgroundImage(const char* path);

    bool IsTransparent() const { return m_bTransparent != FALSE; }
    bool HasBackgroundImage() const { return m_bImageBackground != FALSE; }
    bool HasGradientFunction() const { return GradientFunction() != nullptr; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void PreSubclassWindow() override;
    virtual void DrawItem(const DRAWITEMSTRUCT& dis);

private:
    using GradientFillFn = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

    // The gradient fill of msimg32.dll, loaded on the first call; null when it is missing.
    GradientFillFn GradientFunction() const;
    // Invalidates the label, and for a transparent one first repaints the parent beneath it.
    void Refresh();
    void PaintBackground(HDC dc, const RECT& r);
    void DrawLabelText(HDC dc, const RECT& r);
    void CopyFont(HFONT source);
    void OnDropFiles(HDROP drop);

    std::string m_strText;
    BOOL m_bTransparent = FALSE;
    BOOL m_bWordWrap = TRUE;
    COLORREF m_crText;
    int m_nGradientMode = 0;
    COLORREF m_crBack;
    COLORREF m_crGradientEnd;
    COLORREF m_crGradientStart;
    GdiBrush m_backBrush;
    DWORD m_dwInitialStyle = 0;
    mutable bool m_bGradientLookedUp = false;
    mutable HMODULE m_hMsimg32 = nullptr;
    mutable GradientFillFn m_pGradientFill = nullptr;
    BOOL m_bImageBackground = FALSE;
    GdiBitmap m_backImage;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    GdiFont m_font;
};
