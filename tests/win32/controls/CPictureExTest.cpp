// The picture control on real windows: still pictures, GIF animation seen on screen over
// time, disposal methods, clean thread ends and damaged files.
#include "win32/controls/CPictureEx.h"

#include "win32/controls/CxStatic.h"

#include "ControlHost.h"
#include "../support/GifWriter.h"
#include "../support/UiDriver.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using gstest::Capture;
using gstest::GifFrameSpec;
using gstest::GifWriter;
using gstest::HostWindow;
using gstest::PumpMessages;

constexpr COLORREF kHost = RGB(10, 20, 30);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// Palette indices of the test GIFs.
enum : uint8_t { kIdxRed, kIdxGreen, kIdxBlue, kIdxWhite };
const std::vector<uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

constexpr RECT kPictureRect{20, 20, 100, 51};  // 80 x 31, as the game window places it

// The picture bound to a template-like static control on a host window.
struct PictureFixture {
    PictureFixture() : host(kHost) { picture.SubclassWindow(host.AddStatic("", SS_BLACKFRAME, 0, kPictureRect, 1017)); }
    bool LoadBytes(const std::vector<uint8_t>& bytes) {
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
        if (!bytes.empty()) {
            void* p = ::GlobalLock(block);
            std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(p));
            ::GlobalUnlock(block);
        }
        const bool ok = picture.LoadFromMemory(block, static_cast<DWORD>(bytes.size()));
        ::GlobalFree(block);
        return ok;
    }
    // What the window shows over the control, after the pending paints.
    Capture Shot(int w = 80, int h = 31) {
        PumpMessages();
        host.UpdateWindow();
        return Capture(host, RECT{kPictureRect.left, kPictureRect.top, kPictureRect.left + w, kPictureRect.top + h});
    }
    SIZE ControlSize() const {
        RECT r;
        picture.GetWindowRect(&r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }
    // Watches the screen until `seen` says yes or a generous bound passes (long enough for a
    // machine under heavy load); true when seen.
    bool WatchUntil(const std::function<bool(const Capture&)>& seen, int w = 80, int h = 31) {
        const ULONGLONG give_up = ::GetTickCount64() + 30000;
        while (::GetTickCount64() < give_up) {
            if (seen(Shot(w, h))) return true;
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        }
        return false;
    }
    HostWindow host;
    CPictureEx picture;
};

std::vector<uint8_t> ThreeColourGif(int delay = 2) {
    GifWriter gif(8, 6, kPalette);
    gif.Loop();
    for (uint8_t c : {kIdxRed, kIdxGreen, kIdxBlue}) gif.Frame({0, 0, 8, 6, {c}, delay});
    return gif.Finish();
}

std::vector<DWORD> ProcessThreads() {
    std::vector<DWORD> ids;
    HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return ids;
    THREADENTRY32 te{};
    te.dwSize = sizeof(te);
    for (BOOL ok = ::Thread32First(snap, &te); ok; ok = ::Thread32Next(snap, &te)) {
        if (te.th32OwnerProcessID == ::GetCurrentProcessId()) ids.push_back(te.th32ThreadID);
    }
    ::CloseHandle(snap);
    return ids;
}

// Pumps until `holds` is true, within a bound generous enough for a loaded machine.
bool Eventually(const std::function<bool()>& holds) {
    const ULONGLONG give_up = ::GetTickCount64() + 30000;
    for (;;) {
        PumpMessages();
        if (holds()) return true;
        if (::GetTickCount64() > give_up) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

bool HasThread(DWORD id) {
    const auto ids = ProcessThreads();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Open handles of this process, from the system's handle list (GetProcessHandleCount is a
// stub under Wine); -1 when the list cannot be had.
long long OpenHandleCount() {
    struct Entry {
        ULONG owner_pid;
        BYTE type;
        BYTE flags;
        USHORT value;
        PVOID object;
        ULONG access;
    };
    using QueryFn = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QueryFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return -1;
    std::vector<uint8_t> buffer(1 << 16);
    for (int attempt = 0; attempt < 12; ++attempt) {
        ULONG needed = 0;
        const LONG status =
            query(16 /* SystemHandleInformation */, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == 0) {
            const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
            const auto* entries = reinterpret_cast<const Entry*>(buffer.data() + sizeof(void*));
            long long mine = 0;
            for (ULONG i = 0; i < count; ++i)
                if (entries[i].owner_pid == ::GetCurrentProcessId()) ++mine;
            return mine;
        }
        buffer.resize(buffer.size() * 2);
    }
    return -1;
}

std::string TempPath(const char* name) {
    char dir[MAX_PATH];
    ::GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + name;
}

TEST(CPictureEx, StillBitmapFromAFileIsShownAtItsOwnSize) {
    PictureFixture f;
    const std::string path = TempPath("gs_picture_still.bmp");
    ASSERT_TRUE(uitest::WriteBytes(
        path, uitest::BitmapFile(6, 4, [](int x, int y) { return x < 3 ? (y < 2 ? kRed : kGreen) : kBlue; })));
    ASSERT_TRUE(f.picture.LoadFromFile(path.c_str()));
    EXPECT_FALSE(f.picture.IsGif());
    const SIZE size = f.ControlSize();
    EXPECT_EQ(size.cx, 6);
    EXPECT_EQ(size.cy, 4);
    // Before Play the surface holds only its menu-coloured fill.
    EXPECT_EQ(f.Shot(6, 4).At(0, 0), ::GetSysColor(COLOR_MENU));
    EXPECT_TRUE(f.picture.Play());
    Capture shot = f.Shot(6, 4);
    EXPECT_EQ(shot.At(0, 0), kRed);
    EXPECT_EQ(shot.At(2, 1), kRed);
    EXPECT_EQ(shot.At(0, 3), kGreen);
    EXPECT_EQ(shot.At(5, 0), kBlue);
    EXPECT_FALSE(f.picture.IsPlaying());
    ::DeleteFileA(path.c_str());
}

TEST(CPictureEx, OneImageGifsAreStillPictures) {
    std::vector<uint8_t> pattern;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) pattern.push_back(static_cast<uint8_t>((x + y) % 3));
    const std::vector<std::vector<uint8_t>> files = {
        GifWriter(10, 6, kPalette).Frame({0, 0, 10, 6, pattern}).Finish(),
        // An image that follows a comment is still the only one.
        GifWriter(10, 6, kPalette).Comment("made by a test").Frame({0, 0, 10, 6, pattern, 0, 0, -1, false}).Finish(),
    };
    for (const auto& file : files) {
        PictureFixture f;
        ASSERT_TRUE(f.LoadBytes(file));
        EXPECT_TRUE(f.picture.IsGif());
        EXPECT_EQ(f.picture.FrameCount(), 0u);
        EXPECT_EQ(f.ControlSize().cx, 10);
        EXPECT_EQ(f.ControlSize().cy, 6);
        EXPECT_TRUE(f.picture.Play());
        EXPECT_FALSE(f.picture.IsPlaying());
        Capture shot = f.Shot(10, 6);
        const COLORREF colours[] = {kRed, kGreen, kBlue};
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x) ASSERT_EQ(shot.At(x, y), colours[(x + y) % 3]) << x << "," << y;
    }
}

TEST(CPictureEx, PlayWithoutAPictureDoesNothing) {
    PictureFixture f;
    EXPECT_FALSE(f.picture.Play());
    EXPECT_FALSE(f.picture.IsPlaying());
    f.picture.Invalidate(FALSE);
    f.Shot();  // paints without a surface
    EXPECT_TRUE(::IsWindow(f.picture));
}

TEST(CPictureEx, AnimatedGifShowsItsFramesInTurn) {
    PictureFixture f;
    ASSERT_TRUE(f.LoadBytes(ThreeColourGif()));
    EXPECT_EQ(f.picture.FrameCount(), 3u);
    EXPECT_EQ(f.ControlSize().cx, 8);
    EXPECT_EQ(f.picture.Play(), false) << "animation: the thread draws";
    ASSERT_TRUE(f.picture.IsPlaying());
    // The screen goes red, green, blue and round again, whatever the exact moments.
    std::vector<COLORREF> order;
    EXPECT_TRUE(f.WatchUntil(
        [&](const Capture& shot) {
            const COLORREF c = shot.At(4, 3);
            if (c != kRed && c != kGreen && c != kBlue) return false;
            if (order.empty() || order.back() != c) order.push_back(c);
            return order.size() >= 5;
        },
        8, 6));
    ASSERT_GE(order.size(), 3u);
    for (size_t i = 1; i < order.size(); ++i) {
        const COLORREF expected_next = order[i - 1] == kRed ? kGreen : order[i - 1] == kGreen ? kBlue : kRed;
        EXPECT_EQ(order[i], expected_next) << i;
    }
    // Play on a running animation leaves the one thread as it is.
    const DWORD thread = f.picture.AnimationThreadId();
    f.picture.Play();
    EXPECT_EQ(f.picture.AnimationThreadId(), thread);
    f.picture.StopAnimation();
    EXPECT_FALSE(f.picture.IsPlaying());
    EXPECT_FALSE(HasThread(thread));
}

TEST(CPictureEx, FramesWithoutTimingStillAnimate) {
    // No graphic control extension: no delay given, and the animation does not stand still.
    GifWriter gif(8, 6, kPalette);
    for (uint8_t c : {kIdxRed, kIdxGreen, kIdxBlue}) gif.Frame({0, 0, 8, 6, {c}, 0, 0, -1, false});
    PictureFixture f;
    ASSERT_TRUE(f.LoadBytes(gif.Finish()));
    EXPECT_EQ(f.picture.FrameCount(), 3u);
    f.picture.Play();
    for (COLORREF colour : {kGreen, kBlue, kRed}) {
        EXPECT_TRUE(f.WatchUntil([&](const Capture& s) { return s.At(4, 3) == colour; }, 8, 6));
    }
}

TEST(CPictureEx, DisposalMethodsDecideWhatTheNextFrameDrawsOver) {
    struct Case {
        int disposal;
        COLORREF left_behind;
    } cases[] = {
        {0, kGreen},                        // stays
        {1, kGreen},                        // stays
        {2, ::GetSysColor(COLOR_BTNFACE)},  // restored to the background colour
        {3, kRed},                          // restored to what was beneath
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disposal);
        GifWriter gif(8, 8, kPalette);
        gif.Frame({0, 0, 8, 8, {kIdxRed}, 2});
        gif.Frame({2, 2, 4, 4, {kIdxGreen}, 2, c.disposal});
        gif.Frame({0, 0, 1, 1, {kIdxBlue}, 2});
        PictureFixture f;
        ASSERT_TRUE(f.LoadBytes(gif.Finish()));
        f.picture.Play();
        COLORREF under = CLR_INVALID;
        EXPECT_TRUE(f.WatchUntil(
            [&](const Capture& shot) {
                if (shot.At(0, 0) != kBlue) return false;  // the third frame is up
                under = shot.At(3, 3);
                return true;
            },
            8, 8));
        EXPECT_EQ(under, c.left_behind);
    }
}

TEST(CPictureEx, TransparentPixelsOfAFrameLeaveTheFrameBelow) {
    GifWriter gif(4, 1, kPalette);
    gif.Frame({0, 0, 4, 1, {kIdxRed}, 2});
    // White is the transparent index: only the middle two pixels turn blue.
    gif.Frame({0, 0, 4, 1, {kIdxWhite, kIdxBlue, kIdxBlue, kIdxWhite}, 2, 0, kIdxWhite});
    gif.Frame({0, 0, 1, 1, {kIdxGreen}, 2, 0});
    PictureFixture f;
    ASSERT_TRUE(f.LoadBytes(gif.Finish()));
    f.picture.Play();
    Capture seen(f.host, RECT{0, 0, 1, 1});
    EXPECT_TRUE(f.WatchUntil(
        [&](const Capture& shot) {
            if (shot.At(1, 0) != kBlue) return false;
            seen = shot;
            return true;
        },
        4, 1));
    EXPECT_EQ(seen.At(1, 0), kBlue);
    EXPECT_EQ(seen.At(2, 0), kBlue);
    EXPECT_EQ(seen.At(3, 0), kRed);
}

TEST(CPictureEx, DestroyingMidAnimationLeavesNoThreadAndNoHandle) {
    const std::vector<uint8_t> gif = ThreeColourGif(1);
    {
        // Warm-up: the decoder and the window system load what they keep for the process.
        PictureFixture f;
        ASSERT_TRUE(f.LoadBytes(gif));
        f.picture.Play();
        f.WatchUntil([](const Capture& s) { return s.At(0, 0) == kGreen; }, 8, 6);
    }
    PumpMessages();
    const size_t threads_before = ProcessThreads().size();
    DWORD handles_before = 0;
    const bool counts_handles = ::GetProcessHandleCount(::GetCurrentProcess(), &handles_before) != FALSE;
    const long long open_handles_before = OpenHandleCount();

    std::vector<DWORD> animation_threads;
    for (int round = 0; round < 10; ++round) {
        PictureFixture f;
        ASSERT_TRUE(f.LoadBytes(gif));
        f.picture.Play();
        const DWORD id = f.picture.AnimationThreadId();
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(HasThread(id));
        // Exactly one more; a thread the system started for itself meanwhile is given time to go.
        EXPECT_TRUE(Eventually([&] { return ProcessThreads().size() == threads_before + 1; }))
            << ProcessThreads().size() << " threads, " << threads_before << " before";
        animation_threads.push_back(id);
        // Mid-animation: some frame past the first has been shown.
        EXPECT_TRUE(f.WatchUntil([](const Capture& s) { return s.At(0, 0) == kGreen || s.At(0, 0) == kBlue; }, 8, 6));
        if (round % 2 == 0) {
            f.picture.DestroyWindow();  // the window goes first, the object later
            EXPECT_FALSE(HasThread(id));
        }
    }
    PumpMessages();
    for (DWORD id : animation_threads) EXPECT_FALSE(HasThread(id));
    EXPECT_TRUE(Eventually([&] { return ProcessThreads().size() == threads_before; }))
        << ProcessThreads().size() << " threads, " << threads_before << " before";
    DWORD handles_after = 0;
    if (counts_handles && ::GetProcessHandleCount(::GetCurrentProcess(), &handles_after)) {
        EXPECT_EQ(handles_after, handles_before);
    }
    ASSERT_GT(open_handles_before, 0) << "no handle list to compare";
    EXPECT_TRUE(Eventually([&] { return OpenHandleCount() == open_handles_before; }))
        << OpenHandleCount() << " open handles, " << open_handles_before << " before";
    std::printf("[ figures  ] threads %zu, open handles %lld (GetProcessHandleCount says %lu)\n", threads_before,
                open_handles_before, static_cast<unsigned long>(handles_before));
}

TEST(CPictureEx, LoadingAnotherFileStopsTheAnimationFirst) {
    PictureFixture f;
    ASSERT_TRUE(f.LoadBytes(ThreeColourGif()));
    f.picture.Play();
    const DWORD id = f.picture.AnimationThreadId();
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(f.LoadBytes(GifWriter(5, 5, kPalette).Frame({0, 0, 5, 5, {kIdxWhite}}).Finish()));
    EXPECT_FALSE(f.picture.IsPlaying());
    EXPECT_FALSE(HasThread(id));
    EXPECT_EQ(f.picture.FrameCount(), 0u);
    EXPECT_TRUE(f.picture.Play());
    EXPECT_EQ(f.Shot(5, 5).At(2, 2), kWhite);
    // Stopped stays stopped: nothing draws over the still picture any more. This wait is the
    // check itself: an animation still running would draw several frames within it.
    ::Sleep(300);
    EXPECT_EQ(f.Shot(5, 5).At(2, 2), kWhite);
}

TEST(CPictureEx, DamagedFilesLeaveTheControlWorking) {
    const std::vector<uint8_t> good = ThreeColourGif();
    // The third frame's data cut short: the first two still play.
    const std::vector<uint8_t> cut_in_third(good.begin(), good.end() - 20);
    // The second frame's pixel data replaced by noise the decoder cannot make sense of.
    GifWriter noisy(8, 6, kPalette);
    noisy.Frame({0, 0, 8, 6, {kIdxRed}, 2});
    noisy.Raw({0x21, 0xF9, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00, 0x2C, 0,    0,    0,    0,
               8,    0,    6,    0,    0,    0x08, 0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
    noisy.Frame({0, 0, 8, 6, {kIdxBlue}, 2});
    const std::vector<uint8_t> noise_frame = {0x21, 0xF9, 0x04, 0x00, 0x02, 0x00, 0x00, 0x00, 0x2C,
                                              0,    0,    0,    0,    8,    0,    6,    0,    0,
                                              0x08, 0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    // Only the first of three frames decodes: that one frame is shown still.
    GifWriter lone(8, 6, kPalette);
    lone.Frame({0, 0, 8, 6, {kIdxGreen}, 2}).Raw(noise_frame).Raw(noise_frame);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loads;
        std::vector<COLORREF> plays;  // colours that must show up while it plays
        size_t frames;
    } cases[] = {
        {"third frame cut short", cut_in_third, true, {kRed, kGreen}, 2},
        {"noise in the second frame", noisy.Finish(), true, {kRed, kBlue}, 2},
        {"only the first frame decodes", lone.Finish(), true, {kGreen}, 1},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 13), false, {}, 0},
        {"unknown block first",
         GifWriter(8, 6, kPalette).Raw({0x21, 0x02, 0x00}).Frame({0, 0, 8, 6, {kIdxRed}}).Finish(),
         false,
         {},
         0},
        {"empty", {}, false, {}, 0},
        {"not a picture", std::vector<uint8_t>(300, 0x5A), false, {}, 0},
        {"GIF signature only", {'G', 'I', 'F'}, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureFixture f;
        EXPECT_EQ(f.LoadBytes(c.bytes), c.loads);
        EXPECT_EQ(f.picture.FrameCount(), c.frames);
        f.picture.Play();
        for (COLORREF colour : c.plays) {
            EXPECT_TRUE(f.WatchUntil([&](const Capture& s) { return s.At(4, 3) == colour; }, 8, 6));
        }
        // Still a working window that paints and goes away cleanly.
        EXPECT_TRUE(::IsWindow(f.picture));
        f.picture.Invalidate(FALSE);
        f.Shot();
    }
    // The second frame cut short: the file counts one frame and is decoded whole as a still
    // picture, which the decoder may or may not manage; either way nothing breaks.
    {
        PictureFixture f;
        const std::vector<uint8_t> cut_in_second(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
        if (f.LoadBytes(cut_in_second)) {
            EXPECT_TRUE(f.picture.Play());
        }
        EXPECT_FALSE(f.picture.IsPlaying());
        f.Shot();
    }
    // A missing file and a null path.
    PictureFixture f;
    EXPECT_FALSE(f.picture.LoadFromFile(TempPath("gs_no_such_picture.gif").c_str()));
    EXPECT_FALSE(f.picture.LoadFromFile(nullptr));
    EXPECT_FALSE(f.picture.Play());
}

TEST(CPictureEx, PlaysTheDemoAnimation) {
    PictureFixture f;
    const std::string path = std::string(GS_SOURCE_DIR) + "/demo/install/data/anim.gif";
    ASSERT_TRUE(f.picture.LoadFromFile(path.c_str()));
    EXPECT_EQ(f.picture.FrameCount(), 4u);
    EXPECT_EQ(f.ControlSize().cx, 80);
    EXPECT_EQ(f.ControlSize().cy, 31);
    f.picture.Play();
    // Distinct pictures come and go on screen.
    std::vector<Capture> seen;
    EXPECT_TRUE(f.WatchUntil([&](const Capture& shot) {
        if (std::find(seen.begin(), seen.end(), shot) == seen.end()) seen.push_back(shot);
        return seen.size() >= 3;
    }));
}

TEST(CPictureEx, AStillPictureLeavesTheGuiThreadAsleep) {
    PictureFixture f;
    ASSERT_TRUE(f.LoadBytes(GifWriter(5, 5, kPalette).Frame({0, 0, 5, 5, {kIdxWhite}}).Finish()));
    f.picture.Play();
    f.Shot();
    // Nothing is queued and nothing arrives: the control has no timer and no thread. A busy
    // display may still hand over a late event of its own, so one quiet stretch of 1.5 s out of
    // a few is the proof; a timer or a thread posting frames would break every one of them.
    bool quiet = false;
    for (int stretch = 0; stretch < 5 && !quiet; ++stretch) {
        PumpMessages();
        quiet = ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1500, QS_ALLINPUT) == WAIT_TIMEOUT;
    }
    EXPECT_TRUE(quiet);
}

}  // namespace

namespace {

// Wake-ups of this (GUI) thread over `ms`: every return from the wait that found input.
int CountWakeUps(DWORD ms) {
    int wake_ups = 0;
    const ULONGLONG end = ::GetTickCount64() + ms;
    for (ULONGLONG now = ::GetTickCount64(); now < end; now = ::GetTickCount64()) {
        if (::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT) == WAIT_TIMEOUT)
            break;
        ++wake_ups;
        PumpMessages();
    }
    return wake_ups;
}

// A measurement, not a check: run with --gtest_also_run_disabled_tests to print the figures.
TEST(ControlsIdle, DISABLED_GuiThreadWakeUpsOverTenSeconds) {
    PictureFixture f;
    ASSERT_TRUE(f.LoadBytes(GifWriter(5, 5, kPalette).Frame({0, 0, 5, 5, {kIdxWhite}}).Finish()));
    f.picture.Play();
    f.Shot();
    const int still = CountWakeUps(10000);
    const std::string demo = std::string(GS_SOURCE_DIR) + "/demo/install/data/anim.gif";
    ASSERT_TRUE(f.picture.LoadFromFile(demo.c_str()));
    f.picture.Play();
    f.Shot();
    const int animated = CountWakeUps(10000);
    std::printf("[ figures  ] GUI thread wake-ups in 10 s: still picture %d, demo animation playing %d\n", still,
                animated);
}

}  // namespace

namespace {

// Microseconds per paint of a 70 x 18 title label showing `text`.
double LabelPaintMicros(const std::string& text) {
    HostWindow host(kHost);
    CxStatic label;
    label.SubclassWindow(host.AddStatic("", SS_LEFT, WS_EX_TRANSPARENT, RECT{90, 7, 160, 25}));
    label.SetTransparent(true);
    label.SetLabelText(text.c_str());
    PumpMessages();
    LARGE_INTEGER freq, t0, t1;
    ::QueryPerformanceFrequency(&freq);
    constexpr int kPaints = 200;
    ::QueryPerformanceCounter(&t0);
    for (int i = 0; i < kPaints; ++i) {
        label.Invalidate(TRUE);
        label.UpdateWindow();
    }
    ::QueryPerformanceCounter(&t1);
    return 1e6 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart) / kPaints;
}

TEST(ControlsIdle, DISABLED_TitlePaintCostOfAnOverlongTitle) {
    std::string overlong;
    while (overlong.size() < 8192) overlong += "word ";
    const double plain = LabelPaintMicros("\xD3\xCE\xCF\xB7\xB4\xF3\xCC\xFC");
    const double big = LabelPaintMicros(overlong);
    std::printf("[ figures  ] title paint: 8-byte title %.0f us, 8 KB title %.0f us, ratio %.1f\n", plain, big,
                big / plain);
}

}  // namespace
