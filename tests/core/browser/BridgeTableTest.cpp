/*
 * Tests gs::BridgeTable's name-to-id mapping and gs::InvokeBridge's dispatch to a BridgePort.
 * FakePort stands in for the port: it reports a fixed owner window and records each port call as
 * text, so tests compare the recorded calls with an expected list. The Bridge fixture registers
 * the nine standard methods, numbered from 1000, before each test. InvokeBridge then takes an id,
 * the arguments, the port and, optionally, a BridgeContext describing the calling page.
 */
#include "core/browser/BridgeTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gs;

namespace {

// Records every port call as "name(arg)".
class FakePort : public BridgePort {
public:
    explicit FakePort(BridgeWindow owner) : m_owner(owner) {}
    BridgeWindow OwnerWindow() const override { return m_owner; }
    void Home() override { calls.push_back("Home"); }
    void SetName(std::string_view t) override { calls.push_back("SetName(" + std::string(t) + ")"); }
    void ShowGame(std::string_view u) override { calls.push_back("ShowGame(" + std::string(u) + ")"); }
    void CloseLogin() override { calls.push_back("CloseLogin"); }
    void ShowLogin() override { calls.push_back("ShowLogin"); }
    void ClearCache() override { calls.push_back("ClearCache"); }
    void FullScreen() override { calls.push_back("FullScreen"); }
    void SetWindow() override { calls.push_back("SetWindow"); }
    // The only port call with a result. version is returned as set, so tests can make it empty or
    // long.
    std::string Version() override {
        calls.push_back("Version");
        return version;
    }

    // Not recorded in calls; show_game consults it and does nothing while the game window is up.
    bool GameWindowUp() const override { return game_up; }

    std::vector<std::string> calls;
    std::string version = "1.0.3";
    bool game_up = false;

private:
    BridgeWindow m_owner;
};

class Bridge : public ::testing::Test {
protected:
    void SetUp() override { m_table.RegisterStandardMethods(); }
    // value() throws when the name is unknown, which fails the test rather than passing a bad id
    // on.
    int Id(const char* name) { return m_table.IdOfName(std::string_view(name)).value(); }
    BridgeTable m_table;
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(Bridge, NamesMapToIdsInRegistrationOrder) {
    const char* names[] = {"home",        "set_name",    "show_game",  "close_login", "show_login",
                           "clear_cache", "full_screen", "set_window", "get_mini_ver"};
    // Ids are 1000 plus the registration index, so get_mini_ver, registered ninth, is 1008.
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(names[k]);
        EXPECT_EQ(m_table.IdOfName(std::string_view(names[k])), 1000 + k);
        ASSERT_NE(m_table.MethodOf(1000 + k), nullptr);
        EXPECT_STREQ(m_table.MethodOf(1000 + k)->name, names[k]);
    }
    // Exact and case-sensitive; null and unknown names fail.
    for (const char* miss : {"Home", "HOME", "home ", "", "get_mini_ver\n", "sethome"}) {
        SCOPED_TRACE(miss);
        EXPECT_EQ(m_table.IdOfName(std::string_view(miss)), std::nullopt);
    }
    EXPECT_EQ(m_table.IdOfName(std::nullopt), std::nullopt);
    // A view of six bytes whose first four spell home must not match home, because the whole view
    // length counts.
    EXPECT_EQ(m_table.IdOfName(std::string_view("home\0x", 6)), std::nullopt);

    // Registering again changes nothing; a new name takes the next id.
    m_table.RegisterStandardMethods();
    EXPECT_EQ(m_table.Size(), 9u);
    EXPECT_EQ(Id("get_mini_ver"), 1008);
    // A duplicate name is refused and leaves the first registration, with its 0 arguments,
    // unchanged.
    EXPECT_FALSE(m_table.AddMethod({"home", 3, BridgeTarget::Game, BridgeAction::FullScreen}));
    EXPECT_EQ(m_table.MethodOf(1000)->arg_count, 0);
    EXPECT_TRUE(m_table.AddMethod({"extra", 0, BridgeTarget::Either, BridgeAction::Home}));
    EXPECT_EQ(Id("extra"), 1009);
}

TEST(BridgeEmpty, EverythingFailsBeforeRegistration) {
    BridgeTable table;
    FakePort port(BridgeWindow::Login);
    EXPECT_EQ(table.IdOfName(std::string_view("home")), std::nullopt);
    EXPECT_EQ(InvokeBridge(table, 1000, {}, port).status, BridgeStatus::UnknownId);
    EXPECT_TRUE(port.calls.empty());
}

TEST_F(Bridge, InvokeChecksIdCountAndConversionBeforeCalling) {
    FakePort port(BridgeWindow::Login);
    struct Case {
        const char* name;
        int id;
        std::vector<BridgeArg> args;
        BridgeStatus status;
    };
    // Each case fails before the port is touched. 1009 is one past the nine registered ids, the
    // count must equal each method's arg_count exactly, and an argument that cannot be converted
    // is rejected even when the count is right.
    const Case cases[] = {
        {"unknown id", 999, {}, BridgeStatus::UnknownId},
        {"id past the table", 1009, {}, BridgeStatus::UnknownId},
        {"home with an argument", 1000, {BridgeArg::Text("x")}, BridgeStatus::BadArgCount},
        {"show_game without argument", 1002, {}, BridgeStatus::BadArgCount},
        {"show_game with two", 1002, {BridgeArg::Text("a"), BridgeArg::Text("b")}, BridgeStatus::BadArgCount},
        {"set_window with an argument", 1007, {BridgeArg::Null()}, BridgeStatus::BadArgCount},
        {"unconvertible argument", 1002, {BridgeArg::Unconvertible()}, BridgeStatus::BadArgument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BridgeResult r = InvokeBridge(m_table, c.id, c.args, port);
        EXPECT_EQ(r.status, c.status);
        EXPECT_FALSE(r.value.has_value());
    }
    EXPECT_TRUE(port.calls.empty());
}

TEST_F(Bridge, MethodsActOnlyOnTheirWindow) {
    struct Case {
        const char* method;
        std::vector<BridgeArg> args;
        Calls from_login;
        Calls from_game;
        Calls without_window;
    };
    // Each row lists the calls expected from a login, game and windowless owner. home and
    // clear_cache act from any window; set_name, full_screen and set_window act only from the game
    // window; show_game, close_login and show_login act only from the login window. A null
    // argument reaches ShowGame as empty text.
    const Case cases[] = {
        {"home", {}, {"Home"}, {"Home"}, {"Home"}},
        {"set_name", {BridgeArg::Text("Title")}, {}, {"SetName(Title)"}, {}},
        {"show_game", {BridgeArg::Text("http://g/")}, {"ShowGame(http://g/)"}, {}, {}},
        {"show_game", {BridgeArg::Null()}, {"ShowGame()"}, {}, {}},
        {"close_login", {}, {"CloseLogin"}, {}, {}},
        {"show_login", {}, {"ShowLogin"}, {}, {}},
        {"clear_cache", {}, {"ClearCache"}, {"ClearCache"}, {"ClearCache"}},
        {"full_screen", {}, {}, {"FullScreen"}, {}},
        {"set_window", {}, {}, {"SetWindow"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const BridgeWindow windows[] = {BridgeWindow::Login, BridgeWindow::Game, BridgeWindow::None};
        const Calls* wants[] = {&c.from_login, &c.from_game, &c.without_window};
        for (int w = 0; w < 3; ++w) {
            SCOPED_TRACE(w);
            FakePort port(windows[w]);
            const BridgeResult r = InvokeBridge(m_table, Id(c.method), c.args, port);
            EXPECT_EQ(r.status, BridgeStatus::Ok);  // a call that does nothing still succeeds
            EXPECT_FALSE(r.value.has_value());
            EXPECT_EQ(port.calls, *wants[w]);
        }
    }
}

TEST_F(Bridge, ArgumentsReachTheMethodInScriptOrder) {
    // A two-argument method (not one of the nine) sees the dispatch array reversed.
    BridgeMethod two{"two", 2, BridgeTarget::Game, BridgeAction::SetName};
    ASSERT_TRUE(m_table.AddMethod(two));
    FakePort port(BridgeWindow::Game);
    // rgvarg holds the last script argument first: script call two("first", "second").
    InvokeBridge(m_table, Id("two"), {BridgeArg::Text("second"), BridgeArg::Text("first")}, port);
    EXPECT_EQ(port.calls, Calls{"SetName(first)"});

    // A method registered with arguments it does not use, or with none, is still safe.
    ASSERT_TRUE(m_table.AddMethod({"none", 0, BridgeTarget::Login, BridgeAction::ShowGame}));
    FakePort login(BridgeWindow::Login);
    InvokeBridge(m_table, Id("none"), {}, login);
    EXPECT_EQ(login.calls, Calls{"ShowGame()"});
}

TEST_F(Bridge, MiniVersionIsTheOnlyResult) {
    FakePort port(BridgeWindow::None);
    // get_mini_ver answers whatever the owner window is, even None. An empty version comes back as
    // an empty string rather than as no value.
    auto r = InvokeBridge(m_table, 1008, {}, port);
    EXPECT_EQ(r.status, BridgeStatus::Ok);
    EXPECT_EQ(r.value, std::optional<std::string>("1.0.3"));

    port.version.clear();
    EXPECT_EQ(InvokeBridge(m_table, 1008, {}, port).value, std::optional<std::string>(""));

    // A version that would not have fitted a 260-byte buffer comes back whole.
    port.version = std::string(300, 'v') + "\xD6\xD0";
    EXPECT_EQ(InvokeBridge(m_table, 1008, {}, port).value, port.version);

    // MiniVersionText stops at the first NUL, so of the eight bytes only 1.2 survives.
    EXPECT_EQ(MiniVersionText(std::string_view("1.2\0junk", 8)), "1.2");
}

// A call from a page: who called and what it asks for decide whether anything runs.
TEST_F(Bridge, PageCallsAnswerToTheirDocument) {
    const std::string top = "http://127.0.0.1:8000/login.htm";
    // A context's first member pairs a flag, true for the top document, with the caller's address;
    // then come the top document's address and the allowed frame origins. ad_frame is a frame from
    // another origin with none allowed, and listed_frame is the same frame with its origin allowed
    // through ParseFrameOrigins.
    BridgeContext top_call{{true, top}, top, {}};
    BridgeContext ad_frame{{false, "http://localhost:8001"}, top, {}};
    BridgeContext listed_frame{{false, "http://localhost:8001"}, top, ParseFrameOrigins("http://localhost:8001")};
    BridgeContext file_page{{true, "file:///opt/gs/server/index.htm"}, "file:///opt/gs/server/index.htm", {}};
    const std::vector<BridgeArg> evil = {BridgeArg::Text("http://localhost:8001/evil.htm")};
    const std::vector<BridgeArg> passwd = {BridgeArg::Text("file:///etc/passwd")};
    struct Case {
        const char* name;
        const BridgeContext* context;
        BridgeWindow owner;
        const char* method;
        std::vector<BridgeArg> args;
        BridgeStatus status;
        Calls calls;
    };
    const Case cases[] = {
        {"cross-site frame, show_game", &ad_frame, BridgeWindow::Login, "show_game", evil, BridgeStatus::Refused, {}},
        {"cross-site frame, set_name",
         &ad_frame,
         BridgeWindow::Game,
         "set_name",
         {BridgeArg::Text("x")},
         BridgeStatus::Refused,
         {}},
        {"cross-site frame, clear_cache", &ad_frame, BridgeWindow::Game, "clear_cache", {}, BridgeStatus::Refused, {}},
        {"cross-site frame, any call fails",
         &ad_frame,
         BridgeWindow::Login,
         "home",
         {BridgeArg::Text("x")},
         BridgeStatus::Refused,
         {}},
        {"listed frame",
         &listed_frame,
         BridgeWindow::Login,
         "show_game",
         evil,
         BridgeStatus::Ok,
         {"ShowGame(http://localhost:8001/evil.htm)"}},
        {"web page, local file", &top_call, BridgeWindow::Login, "show_game", passwd, BridgeStatus::Refused, {}},
        {"file page, local file",
         &file_page,
         BridgeWindow::Login,
         "show_game",
         passwd,
         BridgeStatus::Ok,
         {"ShowGame(file:///etc/passwd)"}},
        {"web page, bare host becomes a web address",
         &top_call,
         BridgeWindow::Login,
         "show_game",
         {BridgeArg::Text("game.example/play")},
         BridgeStatus::Ok,
         {"ShowGame(http://game.example/play)"}},
        {"web page, empty is the local page",
         &top_call,
         BridgeWindow::Login,
         "show_game",
         {BridgeArg::Null()},
         BridgeStatus::Ok,
         {"ShowGame()"}},
        {"refused address from the game page",
         &top_call,
         BridgeWindow::Game,
         "show_game",
         passwd,
         BridgeStatus::Ok,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePort port(c.owner);
        const BridgeResult r = InvokeBridge(m_table, Id(c.method), c.args, port, *c.context);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(port.calls, c.calls);
    }
}

// One game window: while it is up, show_game does nothing and the call still succeeds, from
// a page or from the shell's own callers.
TEST_F(Bridge, ShowGameWhileTheGameWindowIsUpDoesNothing) {
    const std::string top = "http://127.0.0.1:8000/login.htm";
    const BridgeContext top_call{{true, top}, top, {}};
    const std::vector<BridgeArg> game = {BridgeArg::Text("http://127.0.0.1:8000/game.htm")};
    FakePort port(BridgeWindow::Login);
    // With game_up set, both the page call and the context-free call return Ok and reach no port
    // method. Clearing it lets the same page call through.
    port.game_up = true;
    EXPECT_EQ(InvokeBridge(m_table, Id("show_game"), game, port, top_call).status, BridgeStatus::Ok);
    EXPECT_EQ(InvokeBridge(m_table, Id("show_game"), game, port).status, BridgeStatus::Ok);
    EXPECT_EQ(port.calls, Calls{});
    port.game_up = false;
    EXPECT_EQ(InvokeBridge(m_table, Id("show_game"), game, port, top_call).status, BridgeStatus::Ok);
    EXPECT_EQ(port.calls, Calls{"ShowGame(http://127.0.0.1:8000/game.htm)"});
}
