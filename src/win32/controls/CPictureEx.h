#pragma once
// A picture control: shows one picture file still, or animates a GIF of several frames on its
// own thread. Every picture and frame is decoded once, at load, by the OLE picture decoder;
// the frames are cut out of the file by the core's GIF splitter. The thread draws into an
// off-screen surface and invalidates; painting only copies that surface.

#include "core/controls/PicturePlayback.h"
#include "win32/framework/ComPtr.h"
#include "win32/framework/CStatic.h"

#include <ocidl.h>
#include <olectl.h>

#include <atomic>
#include <cstdint>
#include <vector>

class CPictureEx : public CStatic {
public:
    CPictureEx();
    ~CPictureEx() override;

    // False when nothing could be shown (unreadable file, no decodable picture, no surface).
    bool LoadFromFile(const char* path);
    bool Load(const char* path) { return LoadFromFile(path); }
    // `block` is a global memory block holding `size` bytes of a picture file; it stays the
    // caller's.
    bool LoadFromMemory(HGLOBAL block, DWORD size);

    // Starts the animation of a GIF of several frames (false: the thread draws from now on),
    // or renders a still picture into the surface once (true when drawn). Does nothing while
    // the animation already runs.
    bool Play();
    bool Draw() { return Play(); }
    // Stops and joins the animation thread; the frame it stopped at is where Play resumes.
    void StopAnimation();
    void Stop() { StopAnimation(); }
    // Back to empty: no thread, no pictures, no surface.
    void Clear();

    bool IsGif() const { return m_bIsGif != FALSE; }
    bool IsPlaying() const { return m_hThread != nullptr; }
    size_t FrameCount() const { return m_frames.size(); }
    SIZE PictureSize() const { return m_PictureSize; }
    // The animation thread's identifier, 0 when none runs.
    DWORD AnimationThreadId() const { return m_hThread ? ::GetThreadId(m_hThread) : 0; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    bool LoadGif(const uint8_t* data, HGLOBAL block, DWORD size);
    bool LoadStill(HGLOBAL block, DWORD size);
    bool PrepareSurface(int width, int height);
    void FreeSurface();
    static bool RenderPicture(IPicture* picture, HDC dc, int x, int y, int width, int height);

    static unsigned __stdcall ThreadProc(void* param);
    void Animate();
    // Does what the playback names on the surface; true when a frame was drawn.
    bool ApplySteps(const std::vector<gs::SurfaceOp>& ops);
    void SaveArea(const gs::Box& box);
    void FreeSavedArea();
    void FillSurface(const RECT& r, COLORREF colour);
    void OnPaint();

    SIZE m_PictureSize{0, 0};
    COLORREF m_clrBackground = RGB(255, 255, 255);
    BOOL m_bIsGif = FALSE;
    std::atomic<bool> m_bExitThread{false};
    BOOL m_bIsInitialized = FALSE;

    // Guards the surface and the saved area, which both threads draw on.
    CRITICAL_SECTION m_surfaceLock;
    HDC m_hMemDC = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr;
    HDC m_hDispMemDC = nullptr;
    HBITMAP m_hDispBitmap = nullptr;
    HGDIOBJ m_hDispOldBitmap = nullptr;

    HANDLE m_hThread = nullptr;
    HANDLE m_hExitEvent = nullptr;
    ComPtr<IPicture> m_pPicture;
    // The decoded frames, in the playback's order; it knows where and when each goes.
    std::vector<ComPtr<IPicture>> m_frames;
    gs::PicturePlayback m_playback;
};
