#include "win32/windows/CTranslucentDialog.h"

#include "core/app/ConfigText.h"
#include "win32/controls/SkinImageSource.h"
#include "win32/windows/CImgWnd.h"
#include "win32/framework/GdiObject.h"

#include <cstring>
#include <utility>

namespace {

using UpdateLayeredWindowFn = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);

// The library for one render: looked up at every render, so the program still starts where
// the call does not exist, and let go afterwards, so renders do not pile up references.
class User32Ref {
public:
    User32Ref() : m_module(::LoadLibraryA("User32.DLL")) {}
    ~User32Ref() {
        if (m_module) ::FreeLibrary(m_module);
    }
    User32Ref(const User32Ref&) = delete;
    User32Ref& operator=(const User32Ref&) = delete;

    UpdateLayeredWindowFn UpdateLayeredWindow() const {
        if (!m_module) return nullptr;
        return reinterpret_cast<UpdateLayeredWindowFn>(
            reinterpret_cast<void*>(::GetProcAddress(m_module, "UpdateLayeredWindow")));
    }

private:
    HMODULE m_module;
};

}  // namespace

CTranslucentDialog::CTranslucentDialog(const wchar_t* image_path, CImgWnd* controls)
    : CDialog(controls ? controls->m_nIDTemplate : 0, nullptr), m_controls(controls) {
    m_icon.Reset(SkinImageSource::Files().Icon(gs::kIconPath));
    m_image = gdip::LoadImageFile(image_path);
}

CTranslucentDialog::CTranslucentDialog(std::unique_ptr<BackgroundDecoder> image, CImgWnd* controls)
    : CDialog(controls ? controls->m_nIDTemplate : 0, nullptr), m_pending(std::move(image)), m_controls(controls) {
    m_icon.Reset(SkinImageSource::Files().Icon(gs::kIconPath));
}

gdip::GpImage* CTranslucentDialog::Image() const {
    if (m_pending) {
        m_image = m_pending->Take();
        m_prepared = m_pending->TakeSurface();
        m_pending.reset();
    }
    return m_image.get();
}

CTranslucentDialog::~CTranslucentDialog() {
    // The window (and with it the controls window it owns) goes before its icon.
    if (m_hWnd) DestroyWindow();
}

SIZE CTranslucentDialog::ImageSize() const {
    UINT w = 0, h = 0;
    if (gdip::GpImage* image = Image()) {
        gdip::GdipGetImageWidth(image, &w);
        gdip::GdipGetImageHeight(image, &h);
    }
    return SIZE{static_cast<LONG>(w), static_cast<LONG>(h)};
}

void CTranslucentDialog::OnRenderRequest(void*) { RenderBackground(); }

LRESULT CTranslucentDialog::OnCreate() {
    // A layered window and nothing else: no edge or tool-window bits survive.
    ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, WS_EX_LAYERED);
    if (Default() == -1) return -1;
    if (m_controls) {
        // Its own initialisation runs inside this call, with this window as its owner.
        m_controls->Create(m_controls->m_nIDTemplate, this);
        m_controls->ShowWindow(SW_SHOW);
    }
    ModifyStyle(WS_CAPTION, WS_POPUP);
    return 0;
}

BOOL CTranslucentDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon.Get()));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon.Get()));
    m_blend.BlendOp = AC_SRC_OVER;
    m_blend.BlendFlags = 0;
    m_blend.SourceConstantAlpha = 255;
    m_blend.AlphaFormat = AC_SRC_ALPHA;
    RenderBackground();
    return TRUE;
}

void CTranslucentDialog::OnShownByLoop() {
    if (m_controls && m_controls->m_hWnd) m_controls->OnPairShown();
}

void CTranslucentDialog::RenderBackground() {
    const SIZE size = ImageSize();
    const int w = size.cx;
    const int h = size.cy;
    if (!(GetExStyle() & WS_EX_LAYERED)) ModifyStyleEx(0, WS_EX_LAYERED);

    CClientDC window_dc(m_hWnd);
    MemoryDC mem(window_dc);
    RECT rect;
    GetWindowRect(&rect);
    POINT position{rect.left, rect.top};

    // The decoder's surface when it holds this image at this size, else a new one. None for
    // an empty (or impossible) image: the window then never gets a surface and stays unseen.
    LayeredSurface surface = m_prepared.Fits(w, h) ? std::move(m_prepared) : NewLayeredSurface(w, h);
    m_prepared = LayeredSurface{};
    if (!surface) return;

    SelectGuard select(mem, surface.bitmap);
    // A bitmap's pixels go straight in; only a metafile needs drawing.
    if (!surface.filled && !gdip::CopyPremultipliedBottomUp(Image(), w, h, surface.bits) &&
        !DrawImage(mem, surface.bits, w, h))
        return;
    const User32Ref user32;
    if (UpdateLayeredWindowFn update = user32.UpdateLayeredWindow()) {
        SIZE extent{w, h};
        POINT source{0, 0};
        if (update(m_hWnd, window_dc, &position, &extent, mem, &source, 0, &m_blend, ULW_ALPHA)) {
            // Not every system reports the new size with WM_SIZE (Wine does not); the
            // controls window takes it here as well, which changes nothing where it did.
            RECT client;
            GetClientRect(&client);
            FollowSize(client.right, client.bottom);
        }
    }
}

bool CTranslucentDialog::DrawImage(HDC dc, void* bits, int w, int h) const {
    std::memset(bits, 0, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    gdip::GpGraphics* graphics = nullptr;
    if (gdip::GdipCreateFromHDC(dc, &graphics) != gdip::Ok) return false;
    gdip::GdipSetSmoothingMode(graphics, gdip::SmoothingModeNone);
    gdip::GdipDrawImageRectI(graphics, Image(), 0, 0, w, h);
    gdip::GdipFlush(graphics, gdip::FlushIntentionSync);
    gdip::GdipDeleteGraphics(graphics);
    return true;
}

void CTranslucentDialog::PassActivation() {
    // The pair acts as one window, and the controls window is where the page and the keys
    // are. It also has to stay above this one: a display server may raise whichever window
    // holds the input focus (Wine without a window manager does), which would bury the
    // controls under the background's surface.
    // Not while the mouse is held (a drag's move loop owns it); the loop's end asks again.
    if (::GetActiveWindow() != m_hWnd || IsIconic() || ::GetCapture()) return;
    if (!m_controls || !m_controls->m_hWnd || !m_controls->IsWindowVisible()) return;
    ::SetActiveWindow(m_controls->m_hWnd);
}

void CTranslucentDialog::OnMove(int x, int y) {
    Default();
    if (m_controls && m_controls->m_hWnd) m_controls->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

void CTranslucentDialog::OnSize(UINT type, int cx, int cy) {
    Default();
    FollowSize(cx, cy);
    // Owned windows go and come back with a minimised owner. Windows does that for any kind
    // of minimise; Wine only for the system command, not for ShowWindow(SW_MINIMIZE).
    if (type == SIZE_MINIMIZED) {
        ::ShowOwnedPopups(m_hWnd, FALSE);
    } else if (type == SIZE_RESTORED || type == SIZE_MAXIMIZED) {
        ::ShowOwnedPopups(m_hWnd, TRUE);
    }
}

void CTranslucentDialog::FollowSize(int cx, int cy) {
    if (m_controls && m_controls->m_hWnd) m_controls->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE);
}

LRESULT CTranslucentDialog::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE: return OnCreate();
    case WM_ERASEBKGND: return TRUE;
    case WM_MOVE: OnMove(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))); return 0;
    case WM_SIZE:
        OnSize(static_cast<UINT>(wp), static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)));
        return 0;
    case WM_ACTIVATE: {
        const LRESULT r = Default();
        if (LOWORD(wp) != WA_INACTIVE) PostMessage(kPassActivation);
        return r;
    }
    case WM_EXITSIZEMOVE: PostMessage(kPassActivation); return Default();
    case kPassActivation: PassActivation(); return 0;
    case WM_LBUTTONDOWN:
        // The system's own move loop runs until the button comes up.
        if (m_drag_enabled) SendMessage(WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
        return Default();
    default: return CDialog::WindowProc(msg, wp, lp);
    }
}
