#include "core/windows/BandDrag.h"

#include <gtest/gtest.h>

#include <climits>

using namespace gs;

TEST(BandDrag, StartsAfterFourPixelsAlongEitherAxis) {
    struct Case {
        Point press, now;
        bool starts;
    };
    const Case cases[] = {
        {{100, 10}, {100, 10}, false},  // the second press of a double-click lands here
        {{100, 10}, {103, 13}, false},  // jitter of a hand
        {{100, 10}, {97, 7}, false},         {{100, 10}, {104, 10}, true},
        {{100, 10}, {96, 10}, true},         {{100, 10}, {100, 14}, true},
        {{100, 10}, {100, 6}, true},         {{-5, -5}, {-1, -5}, true},  // a window partly off the screen's left edge
        {{INT_MIN, 0}, {INT_MAX, 0}, true},                               // no overflow on absurd coordinates
        {{INT_MAX, 0}, {INT_MAX, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.press.x << "," << c.press.y << " -> " << c.now.x << "," << c.now.y);
        EXPECT_EQ(BandDragStarts(c.press, c.now), c.starts);
    }
}
