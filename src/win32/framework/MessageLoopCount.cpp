/*
 * Keeps a running total of messages taken and a ring of the last 16 message and window pairs.
 */
#include "win32/framework/MessageLoopCount.h"

#include <atomic>
#include <cstdint>

namespace loopcount {
namespace {

constexpr unsigned kRecent = 16;
std::atomic<unsigned long> g_taken{0};
std::atomic<UINT> g_message[kRecent];
std::atomic<uintptr_t> g_hwnd[kRecent];

}  // namespace

void Count(const MSG& msg) {
    const unsigned long n = g_taken.load(std::memory_order_relaxed);
    // Slot n % 16 is written before the total is published with release order, so a reader seeing
    // total n + 1 finds that entry; for example, the 17th message (n = 16) replaces slot 0.
    g_message[n % kRecent].store(msg.message, std::memory_order_relaxed);
    g_hwnd[n % kRecent].store(reinterpret_cast<uintptr_t>(msg.hwnd), std::memory_order_relaxed);
    g_taken.store(n + 1, std::memory_order_release);
}

unsigned long Taken() { return g_taken.load(std::memory_order_acquire); }

std::vector<Taking> Recent() {
    const unsigned long n = Taken();
    std::vector<Taking> recent;
    // Starts 16 entries back from the total, or at 0 while fewer have been taken, so entries come
    // oldest first.
    for (unsigned long i = n > kRecent ? n - kRecent : 0; i < n; ++i)
        recent.push_back({g_message[i % kRecent].load(std::memory_order_relaxed),
                          reinterpret_cast<HWND>(g_hwnd[i % kRecent].load(std::memory_order_relaxed))});
    return recent;
}

}  // namespace loopcount
