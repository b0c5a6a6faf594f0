/*
 * Drives a PlacementRequests object through scripted sequences of requested boxes, window-system
 * reports and timer ticks, and after each step checks both the box it says to send at once and the
 * placement it would save. Each case starts with a fresh object and feeds its steps in order with
 * their millisecond times. Taken together, the cases hold the rules the object keeps: one request
 * is out at a time, a later request waits and replaces any request already waiting, and a request
 * the window manager answered with another box counts as done 500 ms after it went out.
 */
#include "core/windows/PlacementRequests.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace gs;

namespace {

// Tick steps carry an empty box that nothing reads; only their time matters.
enum class Ev { Request, Reported, Tick };
struct Step {
    Ev event;
    int64_t at_ms;
    Box box;                  // asked for or reported
    std::optional<Box> send;  // what the shell must send now
    Box placement;            // the placement full screen would save after the step
};

// Three distinct boxes (work area, whole screen, ordinary window), so each step shows exactly
// which one was sent or saved.
const Box kWork{0, 0, 1280, 993};
const Box kScreen{0, 0, 1280, 1024};
const Box kWindow{140, 96, 1000, 800};
// A step's send of kNone means the call must return no box.
const std::optional<Box> kNone;

}  // namespace

TEST(PlacementRequests, Sequences) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Trace of the second case: at 10 full screen goes out; at 11 kWindow only waits, yet the
    // placement is already kWindow; at 60 the full-screen answer arrives, so the waiting kWindow
    // goes out then; at 90 its own answer ends the sequence with nothing more sent.
    const Case cases[] = {
        {"a request answered at once",
         {{Ev::Reported, 0, kWork, kNone, kWork},
          {Ev::Request, 10, kScreen, kScreen, kScreen},
          {Ev::Reported, 40, kScreen, kNone, kScreen}}},
        {"full screen then set_window at once: the way back waits for the first answer",
         {{Ev::Reported, 0, kWindow, kNone, kWindow},
          {Ev::Request, 10, kScreen, kScreen, kScreen},
          {Ev::Request, 11, kWindow, kNone, kWindow},
          {Ev::Reported, 60, kScreen, kWindow, kWindow},
          {Ev::Reported, 90, kWindow, kNone, kWindow}}},
        {"the placement saved while a request is out is the request, not the stale report",
         {{Ev::Reported, 0, kWork, kNone, kWork},
          {Ev::Request, 10, kWindow, kWindow, kWindow},
          {Ev::Reported, 20, kWork, kNone, kWindow},  // an older answer
          {Ev::Reported, 30, kWindow, kNone, kWindow}}},
        {"a newer waiting request replaces the one waiting",
         {{Ev::Reported, 0, kWork, kNone, kWork},
          {Ev::Request, 10, kScreen, kScreen, kScreen},
          {Ev::Request, 11, kWindow, kNone, kWindow},
          {Ev::Request, 12, kWork, kNone, kWork},
          {Ev::Reported, 50, kScreen, kWork, kWork},
          {Ev::Reported, 80, kWork, kNone, kWork}}},
        {"a request the window manager changed counts as done after 500 ms",
         {{Ev::Reported, 0, kWork, kNone, kWork},
          {Ev::Request, 100, kWindow, kWindow, kWindow},
          {Ev::Request, 110, kScreen, kNone, kScreen},
          {Ev::Reported, 130, Box{0, 0, 1000, 800}, kNone, kScreen},
          {Ev::Tick, 599, {}, kNone, kScreen},
          {Ev::Tick, 600, {}, kScreen, kScreen},
          {Ev::Reported, 640, kScreen, kNone, kScreen}}},
        {"a request for where the window is goes out without waiting for an answer",
         {{Ev::Reported, 0, kWork, kNone, kWork},
          {Ev::Request, 10, kWork, kWork, kWork},
          {Ev::Request, 11, kScreen, kScreen, kScreen}}},
        {"a move by the player is the placement when nothing is out",
         {{Ev::Reported, 0, kWindow, kNone, kWindow},
          {Ev::Reported, 900, Box{170, 126, 1000, 800}, kNone, Box{170, 126, 1000, 800}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacementRequests p;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            std::optional<Box> sent;
            switch (s.event) {
            case Ev::Request: sent = p.Request(s.box, s.at_ms); break;
            case Ev::Reported: sent = p.Reported(s.box, s.at_ms); break;
            case Ev::Tick: sent = p.Tick(s.at_ms); break;
            }
            // Presence is compared first so a missing or extra send shows up; the boxes are
            // compared only when both exist.
            EXPECT_EQ(sent.has_value(), s.send.has_value());
            if (sent && s.send) {
                EXPECT_EQ(*sent, *s.send);
            }
            // Checked after every step, so a stale report overwriting a request still out fails at
            // the step where it happens.
            EXPECT_EQ(p.Placement(), s.placement);
        }
    }
}
