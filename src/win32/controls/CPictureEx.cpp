/*
 * Loads a picture from a file or a global block, decodes it with OleLoadPicture, and draws it into
 * an off-screen memory bitmap that WM_PAINT copies to the window. A GIF with several frames is
 * split by the core splitter, and each frame is decoded into its own IPicture. The core playback
 * then names the boxes to fill, save, restore or draw at each tick. Play starts a thread that
 * applies those steps under m_surfaceLock and invalidates the window. StopAnimation signals the
 * manual-reset exit event and joins the thread; Clear, WM_DESTROY and the destructor all go
 * through it before any frame or surface is freed.
 */
#include "win32/controls/CPictureEx.h"

#include "core/controls/GifSplitter.h"
#include "core/controls/PictureBound.h"
#include "core/controls/PicturePlayback.h"
#include "win32/controls/PictureFile.h"
#include "win32/framework/GdiObject.h"

#include <objbase.h>
#include <process.h>

#include <cstring>
#include <string>

namespace {

class SurfaceLock {
public:
    // Holds the critical section for the guard's scope, so every way out of a draw, early returns
    // included, leaves it.
    explicit SurfaceLock(CRITICAL_SECTION& cs) : m_cs(cs) { ::EnterCriticalSection(&m_cs); }
    ~SurfaceLock() { ::LeaveCriticalSection(&m_cs); }
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;

private:
    CRITICAL_SECTION& m_cs;
};

// Decodes `size` bytes of a global block. With `owns` the stream frees the block.
ComPtr<IPicture> DecodePicture(HGLOBAL block, DWORD size, bool owns) {
    ComPtr<IPicture> picture;
    ComPtr<IStream> stream;
    // A failed stream creation does not take the block, so an owned block is freed here by hand.
    if (FAILED(::CreateStreamOnHGlobal(block, owns ? TRUE : FALSE, stream.Put()))) {
        if (owns) ::GlobalFree(block);
        return picture;
    }
    // Any result but S_OK counts as no picture; the stream's size in bytes is passed as the length
    // to read.
    if (::OleLoadPicture(stream.Get(), static_cast<LONG>(size), FALSE, IID_IPicture, picture.PutVoid()) != S_OK)
        picture.Reset();
    return picture;
}

// A global block holding a copy of `bytes`; null when it cannot be had.
HGLOBAL CopyToGlobal(const std::vector<uint8_t>& bytes) {
    // The block is sized from a DWORD-range count, so an empty frame, or one over 4 GiB, gets no
    // block.
    if (bytes.empty() || bytes.size() > 0xFFFFFFFFu) return nullptr;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return nullptr;
    void* p = ::GlobalLock(block);
    if (!p) {
        ::GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, bytes.data(), bytes.size());
    ::GlobalUnlock(block);
    return block;
}

}  // namespace

CPictureEx::CPictureEx() {
    ::InitializeCriticalSection(&m_surfaceLock);
    // The event is manual-reset and starts unsignalled; once set, it cuts every wait of the
    // animation thread short until it is reset.
    m_hExitEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

CPictureEx::~CPictureEx() {
    // The window goes first; its WM_DESTROY stops the thread before anything is freed.
    if (m_hWnd) {
        HWND hwnd = m_hWnd;
        ::DestroyWindow(hwnd);
        if (m_hWnd) UnsubclassWindow();
    }
    // Clear joins any thread that WM_DESTROY did not, then frees the pictures and the surface
    // while the critical section still exists.
    Clear();
    if (m_hExitEvent) ::CloseHandle(m_hExitEvent);
    ::DeleteCriticalSection(&m_surfaceLock);
}

bool CPictureEx::LoadFromFile(const char* path) {
    if (!path) return false;
    // Only a regular file within the bounds is read; anything else is a missing picture.
    std::string bytes;
    if (!ReadPictureFile(path, bytes)) return false;
    const DWORD length = static_cast<DWORD>(bytes.size());
    // At least one byte is allocated, so an empty file still gets a lockable block and goes
    // through the same checks as any other.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, length ? length : 1);
    auto* data = block ? static_cast<BYTE*>(::GlobalLock(block)) : nullptr;
    if (!data) {
        if (block) ::GlobalFree(block);
        return false;
    }
    if (length) memcpy(data, bytes.data(), length);
    ::GlobalUnlock(block);
    // The string's copy is released before decoding, so from here on only the global block holds
    // the file.
    std::string().swap(bytes);
    const bool loaded = LoadFromMemory(block, length);
    ::GlobalFree(block);
    return loaded;
}

bool CPictureEx::LoadFromMemory(HGLOBAL block, DWORD size) {
    // Every load starts from empty, so a failed load leaves no earlier picture, thread or surface
    // behind.
    Clear();
    if (!block) return false;
    // Never read past the block, whatever size the caller names.
    const SIZE_T capacity = ::GlobalSize(block);
    // For example, a caller naming 10000 bytes for a block that GlobalSize reports as 4096 bytes
    // gets only 4096 read.
    if (size > capacity) size = static_cast<DWORD>(capacity);
    const auto* data = static_cast<const uint8_t*>(::GlobalLock(block));
    if (!data) return false;
    // A picture whose header announces more than the bound is a missing one.
    if (!gs::PictureHeaderWithinBound(data, size)) {
        ::GlobalUnlock(block);
        return false;
    }
    // A GIF signature goes to LoadGif, which unlocks the block itself once the splitter has read
    // it; anything else is unlocked here and decoded as a still.
    if (size >= 3 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F') return LoadGif(data, block, size);
    ::GlobalUnlock(block);
    return LoadStill(block, size);
}

bool CPictureEx::LoadGif(const uint8_t* data, HGLOBAL block, DWORD size) {
    m_bIsGif = TRUE;
    gs::GifSplit split = gs::SplitGif(data, size);
    ::GlobalUnlock(block);
    // The logical screen size is recorded before the checks, so PictureSize reports it even when
    // the load fails.
    m_PictureSize = {static_cast<LONG>(split.screen_width), static_cast<LONG>(split.screen_height)};
    if (split.frame_count == 0 || !gs::GifWithinBound(split)) return false;
    if (split.frame_count == 1) {
        // One image: the whole file is a still picture.
        m_pPicture = DecodePicture(block, size, false);
        if (!m_pPicture) return false;
    } else {
        std::vector<gs::PlaybackFrame> timings;
        for (gs::GifFrameFile& file : split.frames) {
            const DWORD length = static_cast<DWORD>(file.bytes.size());
            HGLOBAL frame_block = CopyToGlobal(file.bytes);
            std::vector<uint8_t>().swap(file.bytes);  // the decoder has its own copy now
            if (!frame_block) continue;
            ComPtr<IPicture> picture = DecodePicture(frame_block, length, true);
            if (!picture) continue;  // an undecodable frame is left out; the others play
            m_frames.push_back(std::move(picture));
            // A timing is pushed only together with its picture, so the playback's frame numbers
            // index m_frames even when some frames were skipped.
            timings.push_back({{file.left, file.top, file.width, file.height}, file.delay, file.disposal});
        }
        if (m_frames.empty()) return false;
        m_playback.Load(m_PictureSize.cx, m_PictureSize.cy, std::move(timings));
    }
    // Both branches draw into a surface the size of the GIF's logical screen.
    return PrepareSurface(m_PictureSize.cx, m_PictureSize.cy);
}

bool CPictureEx::LoadStill(HGLOBAL block, DWORD size) {
    m_pPicture = DecodePicture(block, size, false);
    if (!m_pPicture) return false;
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    m_pPicture->get_Width(&width);
    m_pPicture->get_Height(&height);
    HDC dc = ::GetDC(m_hWnd);
    if (!dc) return false;
    // HIMETRIC units are hundredths of a millimetre, 2540 to the inch. For example, 5080 units at
    // 96 dpi give MulDiv(5080, 96, 2540) = 192 pixels.
    const int w = ::MulDiv(width, ::GetDeviceCaps(dc, LOGPIXELSX), 2540);
    const int h = ::MulDiv(height, ::GetDeviceCaps(dc, LOGPIXELSY), 2540);
    ::ReleaseDC(m_hWnd, dc);
    // A metafile can ask for any size at all; its surface is held to the bound too.
    if (w > 0 && h > 0 && !gs::PictureSizeWithinBound(static_cast<uint64_t>(w), static_cast<uint64_t>(h))) return false;
    m_PictureSize = {w, h};
    return PrepareSurface(w, h);
}

bool CPictureEx::PrepareSurface(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    // The window is resized to the picture while its position and z-order stay as they are.
    if (m_hWnd) SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    HDC dc = ::GetDC(m_hWnd);
    if (!dc) return false;
    HDC mem = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = mem ? ::CreateCompatibleBitmap(dc, width, height) : nullptr;
    ::ReleaseDC(m_hWnd, dc);
    if (!bitmap) {
        if (mem) ::DeleteDC(mem);
        return false;
    }
    // The handles are published under the lock because the animation thread and OnPaint both read
    // them.
    SurfaceLock lock(m_surfaceLock);
    m_hMemDC = mem;
    m_hBitmap = bitmap;
    m_hOldBitmap = ::SelectObject(mem, bitmap);
    // Later FillBox steps use the button-face colour; the first fill below uses the menu brush.
    m_clrBackground = ::GetSysColor(COLOR_BTNFACE);
    RECT r{0, 0, width, height};
    ::FillRect(mem, &r, ::GetSysColorBrush(COLOR_MENU));
    m_bIsInitialized = TRUE;
    return true;
}

void CPictureEx::FreeSurface() {
    SurfaceLock lock(m_surfaceLock);
    // The original bitmap is selected back before the DC is deleted, so the surface bitmap is no
    // longer selected when DeleteObject frees it.
    if (m_hMemDC) {
        ::SelectObject(m_hMemDC, m_hOldBitmap);
        ::DeleteDC(m_hMemDC);
    }
    if (m_hBitmap) ::DeleteObject(m_hBitmap);
    m_hMemDC = nullptr;
    m_hBitmap = nullptr;
    m_hOldBitmap = nullptr;
    FreeSavedArea();
}

bool CPictureEx::RenderPicture(IPicture* picture, HDC dc, int x, int y, int width, int height) {
    if (!picture || !dc) return false;
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    // The source runs bottom-up in HIMETRIC, so it starts at h with a negative extent.
    return SUCCEEDED(picture->Render(dc, x, y, width, height, 0, h, w, -h, nullptr));
}

bool CPictureEx::Play() {
    // There is nothing to play until a load has prepared the surface.
    if (!m_bIsInitialized) return false;
    if (m_bIsGif && m_frames.size() > 1) {
        if (m_hThread) return false;  // already animating; one thread per control
        m_bExitThread = false;
        ::ResetEvent(m_hExitEvent);
        unsigned id = 0;
        m_hThread =
            reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &CPictureEx::ThreadProc, this, CREATE_SUSPENDED, &id));
        if (m_hThread) ::ResumeThread(m_hThread);
        // An animation returns false because the thread, not this call, draws the frames.
        return false;
    }
    bool drawn = false;
    {
        SurfaceLock lock(m_surfaceLock);
        // A still, or a GIF of one image, has m_pPicture. A GIF of several frames where only one
        // decoded has none, and it draws the playback's first step instead.
        if (m_pPicture) drawn = RenderPicture(m_pPicture.Get(), m_hMemDC, 0, 0, m_PictureSize.cx, m_PictureSize.cy);
        else drawn = ApplySteps(m_playback.Start().ops);  // the one frame that decoded
    }
    if (drawn && m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return drawn;
}

void CPictureEx::StopAnimation() {
    // The flag is set before the event, so the thread sees it whether it wakes from its wait or
    // has just finished a draw.
    m_bExitThread = true;
    if (m_hExitEvent) ::SetEvent(m_hExitEvent);
    if (m_hThread) {
        // The frames and the surface stay until the thread has really ended, however long
        // that takes past the usual few milliseconds.
        if (::WaitForSingleObject(m_hThread, 5000) == WAIT_TIMEOUT) ::WaitForSingleObject(m_hThread, INFINITE);
        ::CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    m_playback.Stop();
    // The event is unsignalled again, so a later thread waits its delays in full.
    if (m_hExitEvent) ::ResetEvent(m_hExitEvent);
    m_bExitThread = false;
}

void CPictureEx::Clear() {
    StopAnimation();
    m_pPicture.Reset();
    m_frames.clear();
    FreeSurface();
    // An empty timing list leaves the playback with no frames.
    m_playback.Load(0, 0, {});
    m_bIsInitialized = FALSE;
    m_bIsGif = FALSE;
    m_PictureSize = {0, 0};
    m_clrBackground = RGB(255, 255, 255);
}

unsigned __stdcall CPictureEx::ThreadProc(void* param) {
    static_cast<CPictureEx*>(param)->Animate();
    return 0;
}

void CPictureEx::FillSurface(const RECT& r, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    if (!brush) return;
    ::FillRect(m_hMemDC, &r, brush);
    ::DeleteObject(brush);
}

void CPictureEx::FreeSavedArea() {
    // The saved area's three handles are set and cleared together, so an unset DC means nothing is
    // held.
    if (!m_hDispMemDC) return;
    ::SelectObject(m_hDispMemDC, m_hDispOldBitmap);
    ::DeleteDC(m_hDispMemDC);
    ::DeleteObject(m_hDispBitmap);
    m_hDispMemDC = nullptr;
    m_hDispBitmap = nullptr;
    m_hDispOldBitmap = nullptr;
}

void CPictureEx::SaveArea(const gs::Box& b) {
    FreeSavedArea();
    HDC mem = ::CreateCompatibleDC(m_hMemDC);
    // The saved copy is made compatible with the surface so it can be copied back to it unchanged.
    HBITMAP bitmap = mem ? ::CreateCompatibleBitmap(m_hMemDC, b.width, b.height) : nullptr;
    if (!bitmap) {
        if (mem) ::DeleteDC(mem);
        return;  // nothing kept: the restore then leaves the frame where it is
    }
    m_hDispMemDC = mem;
    m_hDispBitmap = bitmap;
    m_hDispOldBitmap = ::SelectObject(mem, bitmap);
    ::BitBlt(mem, 0, 0, b.width, b.height, m_hMemDC, b.x, b.y, SRCCOPY);
}

bool CPictureEx::ApplySteps(const std::vector<gs::SurfaceOp>& ops) {
    bool drawn = false;
    for (const gs::SurfaceOp& op : ops) {
        const gs::Box& b = op.box;
        switch (op.kind) {
        case gs::SurfaceOpKind::FillBox:
            FillSurface(RECT{b.x, b.y, b.x + b.width, b.y + b.height}, m_clrBackground);
            break;
        case gs::SurfaceOpKind::SaveBox: SaveArea(b); break;
        case gs::SurfaceOpKind::RestoreBox:
            // The saved copy goes back to the box at its own origin and is then dropped; if the
            // save failed, the box stays as drawn.
            if (m_hDispMemDC) ::BitBlt(m_hMemDC, b.x, b.y, b.width, b.height, m_hDispMemDC, 0, 0, SRCCOPY);
            FreeSavedArea();
            break;
        case gs::SurfaceOpKind::DrawFrame:
            // A frame number outside m_frames is skipped rather than drawn.
            if (op.frame < m_frames.size() &&
                RenderPicture(m_frames[op.frame].Get(), m_hMemDC, b.x, b.y, b.width, b.height))
                drawn = true;
            break;
        }
    }
    return drawn;
}

void CPictureEx::Animate() {
    const HWND hwnd = m_hWnd;
    // The playback is this thread's alone until StopAnimation has joined it.
    gs::PlaybackStep step = m_playback.Start();
    for (;;) {
        bool drawn;
        {
            SurfaceLock lock(m_surfaceLock);
            // The lock is held only while drawing; invalidating happens outside it, and OnPaint
            // takes the same lock to copy the surface.
            drawn = ApplySteps(step.ops);
        }
        if (drawn && hwnd) ::InvalidateRect(hwnd, nullptr, FALSE);
        // The stop flag is checked after each draw and after each wait, so a stop never waits out
        // a frame delay.
        if (m_bExitThread) break;
        // Nothing due: wait for the stop alone.
        ::WaitForSingleObject(m_hExitEvent, step.wake == gs::WakeChange::Arm ? step.wake_after_ms : INFINITE);
        if (m_bExitThread) break;
        step = m_playback.Tick();
    }
}

void CPictureEx::OnPaint() {
    CPaintDC dc(m_hWnd);
    SurfaceLock lock(m_surfaceLock);
    // Only the picture-sized area at the surface's origin is copied; without a surface, the paint
    // just validates the window.
    if (m_hMemDC) ::BitBlt(dc, 0, 0, m_PictureSize.cx, m_PictureSize.cy, m_hMemDC, 0, 0, SRCCOPY);
}

LRESULT CPictureEx::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    // The thread is joined while the window still exists, since Animate invalidates that window.
    case WM_DESTROY: StopAnimation(); return Default();
    case WM_PAINT: OnPaint(); return 0;
    default: return CStatic::WindowProc(msg, wp, lp);
    }
}
