/*
 * Builds a two-window skinned dialog. The constructor makes the background window that carries the
 * image and a brush in the key colour. DoModal runs the background's loop, and this dialog becomes
 * layered and keyed at initialisation.
 */
#include "win32/windows/CImgWnd.h"

#include "win32/windows/CTranslucentDialog.h"

#include <utility>

CImgWnd::CImgWnd(const wchar_t* image_path, UINT id_template) : CDialog(id_template, nullptr) {
    m_background = std::make_unique<CTranslucentDialog>(image_path, this);
    // The background window becomes this dialog's owner when it is created.
    m_pParentWnd = m_background.get();
    m_brush.Reset(::CreateSolidBrush(m_colour_key));
}

CImgWnd::CImgWnd(std::unique_ptr<BackgroundDecoder> image, UINT id_template) : CDialog(id_template, nullptr) {
    m_background = std::make_unique<CTranslucentDialog>(std::move(image), this);
    m_pParentWnd = m_background.get();
    m_brush.Reset(::CreateSolidBrush(m_colour_key));
}

CImgWnd::~CImgWnd() {
    m_background.reset();
    m_brush.Reset();
}

INT_PTR CImgWnd::DoModal() { return m_background->DoModal(); }

BOOL CImgWnd::OnInitDialog() {
    CDialog::OnInitDialog();
    // The layered style has to be on before SetLayeredWindowAttributes applies; with only
    // LWA_COLORKEY set, the alpha argument 0 is ignored.
    ModifyStyleEx(0, WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(m_hWnd, m_colour_key, 0, LWA_COLORKEY);
    return TRUE;
}

LRESULT CImgWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    // The key-coloured brush paints the dialog background, which the colour key then makes
    // transparent.
    if (msg == WM_CTLCOLORDLG) return reinterpret_cast<LRESULT>(m_brush.Get());
    return CDialog::WindowProc(msg, wp, lp);
}
