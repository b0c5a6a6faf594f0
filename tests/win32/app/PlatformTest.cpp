#include "win32/Win32.h"

#include <gtest/gtest.h>

// Narrow text on the Windows side is code page 936, as on a player's machine.
TEST(Platform, AnsiCodePageIs936) { EXPECT_EQ(GetACP(), 936u); }
