#pragma once
// The controls half of a skinned dialog: the derived dialog itself, layered with a colour
// key so that only its controls show, floating over the CTranslucentDialog that carries the
// background image. Pure green is the key: the dialog background is painted in it, and any
// control pixel of exactly that colour is invisible and lets the mouse through.

#include "win32/framework/CDialog.h"
#include "win32/framework/GdiObject.h"

#include <memory>

class BackgroundDecoder;
class CTranslucentDialog;

class CImgWnd : public CDialog {
public:
    static constexpr COLORREF kColourKey = RGB(0, 255, 0);

    // `image_path` (UTF-16) is the background image; the window pair uses `id_template`.
    CImgWnd(const wchar_t* image_path, UINT id_template);
    // The same with the background image still being decoded.
    CImgWnd(std::unique_ptr<BackgroundDecoder> image, UINT id_template);
    ~CImgWnd() override;

    // Runs the background window's loop; this window is created inside it.
    INT_PTR DoModal() override;

    CTranslucentDialog* Background() const { return m_background.get(); }
    // The background window's loop has shown the pair.
    virtual void OnPairShown() {}

protected:
    // Derived dialogs begin their own initialisation with this.
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    std::unique_ptr<CTranslucentDialog> m_background;
    COLORREF m_colour_key = kColourKey;
    GdiBrush m_brush;
};
