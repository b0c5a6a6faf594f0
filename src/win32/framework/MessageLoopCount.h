#pragma once
// What the shell's own message loops take from the queue, counted so that a check can see a
// window left alone take nothing (no timer, no posted message of ours waking it). Counted on
// the GUI thread; read from any thread.

#include "win32/Win32.h"

#include <vector>

namespace loopcount {

void Count(const MSG& msg);
unsigned long Taken();

struct Taking {
    UINT message;
    HWND hwnd;
};
// The last messages taken (at most 16), oldest first; only a hint while a loop is running.
std::vector<Taking> Recent();

}  // namespace loopcount
