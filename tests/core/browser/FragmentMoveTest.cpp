#include "core/browser/FragmentMove.h"

#include <gtest/gtest.h>

TEST(FragmentMove, OnlyAFragmentOfTheDocumentShown) {
    struct Case {
        const char* current;
        const char* target;
        bool fragment_move;
    };
    const Case cases[] = {
        {"http://h/a/start.htm", "http://h/a/start.htm#sid=3", true},
        {"http://h/a/start.htm#x", "http://h/a/start.htm#sid=3", true},
        {"http://h/a/start.htm?q=1", "http://h/a/start.htm?q=1#sid=3", true},
        {"http://h/a/start.htm", "http://h/a/start.htm#", true},
        // Another document, or no fragment: a real navigation.
        {"http://h/a/login.htm", "http://h/a/start.htm#sid=3", false},
        {"http://h/a/start.htm?q=1", "http://h/a/start.htm?q=2#sid=3", false},
        {"http://h/a/start.htm#x", "http://h/a/start.htm", false},
        {"http://h/a/start.htm", "http://h/a/start.htm", false},
        {"http://h/a/start.htm", "https://h/a/start.htm#sid=3", false},
        // Nothing shown yet: the first navigation is always a real one.
        {"", "http://h/a/start.htm#sid=3", false},
        // A '#' that is the trail byte of a double-byte character marks nothing.
        {"http://h/\xB1\xEA", "http://h/\xB1\xEA#sid=3", true},
        {"http://h/a", "http://h/a\x81#x", false},
        {"http://h/a\x81#x", "http://h/a\x81#y", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " -> " + c.target);
        EXPECT_EQ(gs::IsFragmentMove(c.current, c.target), c.fragment_move);
    }
}
