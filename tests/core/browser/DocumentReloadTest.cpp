// The browser host's rule: the first top-level document is remembered, each later one is
// reloaded once, and a reload's own completion never asks for another.
#include "core/browser/DocumentReload.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gs;

namespace {

// One completion or one reload asked for by someone else (home, F5); `reload` is what the
// rule answers a completion.
struct Event {
    const char* url;  // null: a reload started by someone else
    bool reload;
};

struct Case {
    const char* name;
    ReloadCompletion engine;
    std::vector<Event> events;
    const char* first_url;
};

}  // namespace

TEST(DocumentReload, Table) {
    const auto S = ReloadCompletion::Silent;
    const auto R = ReloadCompletion::Reported;
    const Case cases[] = {
        {"first only remembered, each later one reloaded once",
         S,
         {{"http://a/1", false}, {"http://a/2", true}, {"http://a/3", true}, {"http://a/1", true}},
         "http://a/1"},
        {"an engine that reports the reload: its completion is not a new document",
         R,
         {{"http://a/1", false},
          {"http://a/2", true},
          {"http://a/2", false},
          {"http://a/3", true},
          {"http://a/3", false}},
         "http://a/1"},
        {"a reload asked for by someone else, on such an engine, is not a new document either",
         R,
         {{"http://a/1", false}, {nullptr, false}, {"http://a/1", false}, {"http://a/2", true}},
         "http://a/1"},
        {"on a silent engine a reload leaves the next document a new one",
         S,
         {{"http://a/1", false}, {nullptr, false}, {"http://a/2", true}},
         "http://a/1"},
        {"a completion without an address is not the first",
         S,
         {{"", false}, {"", false}, {"http://a/1", false}, {"http://a/2", true}, {"", true}},
         "http://a/1"},
        {"the same address again is a later document too",
         S,
         {{"http://a/1", false}, {"http://a/1", true}},
         "http://a/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentReload rule(c.engine);
        for (size_t i = 0; i < c.events.size(); ++i) {
            SCOPED_TRACE(i);
            const Event& e = c.events[i];
            if (!e.url) {
                rule.ReloadStarted();
                continue;
            }
            const bool reload = rule.DocumentCompleted(e.url);
            EXPECT_EQ(reload, e.reload);
            if (reload) rule.ReloadStarted();  // the host reloads as told
        }
        EXPECT_EQ(rule.FirstUrl(), c.first_url);
    }
}
