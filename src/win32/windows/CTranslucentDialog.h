#pragma once
// The background half of a skinned dialog: a frameless top-level window whose whole surface
// is an image with per-pixel alpha (a layered surface set by UpdateLayeredWindow). Such a
// surface shows no child windows, so the controls live in a second window, the CImgWnd,
// that this one creates, carries along on every move and size, and owns. It runs the modal
// loop, has the task-bar button, and is dragged with the left mouse button.

#include "win32/windows/BackgroundDecoder.h"
#include "win32/framework/CDialog.h"
#include "win32/framework/GdiObject.h"
#include "win32/framework/GdiPlus.h"
#include "win32/windows/IRenderListener.h"
#include "win32/windows/LayeredSurface.h"

#include <memory>

class CImgWnd;

class CTranslucentDialog : public CDialog, public IRenderListener {
public:
    // Built from the controls window's template; GDI+ must be running.
    CTranslucentDialog(const wchar_t* image_path, CImgWnd* controls);
    // The same with the image still being decoded: the window waits for it only when it
    // first needs it, to draw its surface.
    CTranslucentDialog(std::unique_ptr<BackgroundDecoder> image, CImgWnd* controls);
    ~CTranslucentDialog() override;

    void OnRenderRequest(void* param) override;

    // The image's pixel size; 0 x 0 when it did not load.
    SIZE ImageSize() const;
    // "data\main.ico" from the current folder, the window's icon; null when it did not load.
    HICON Icon() const { return m_icon; }
    bool DragEnabled() const { return m_drag_enabled; }
    void SetDragEnabled(bool enabled) { m_drag_enabled = enabled; }

protected:
    BOOL OnInitDialog() override;
    void OnShownByLoop() override;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // Makes the image, at its own size, the window's surface at the window's position.
    void RenderBackground();

private:
    // The image drawn at (0, 0) onto the w x h surface `bits`, cleared first, selected into
    // `dc`.
    bool DrawImage(HDC dc, void* bits, int w, int h) const;

    static constexpr UINT kPassActivation = WM_APP + 0x3A0;

    LRESULT OnCreate();
    void PassActivation();
    void OnMove(int x, int y);
    void OnSize(UINT type, int cx, int cy);
    // The controls window takes the size of this window's client area.
    void FollowSize(int cx, int cy);

    // The image, taken from the decoder at its first use, with the surface the decoder
    // filled from it.
    gdip::GpImage* Image() const;

    OwnedIcon m_icon;
    mutable std::unique_ptr<BackgroundDecoder> m_pending;
    mutable gdip::ImagePtr m_image;
    // Used by the first render only.
    mutable LayeredSurface m_prepared;
    BLENDFUNCTION m_blend{};
    bool m_drag_enabled = true;
    CImgWnd* m_controls = nullptr;
};
