// The bridge script in the JavaScript engine WebKit runs it in: a page's values go through
// the script and the shell's reading of the posted message, and come out as the text the
// shared page-value table gives (the Windows conversion).
#include "gtk/app/TextCodec.h"
#include "gtk/browser/BridgeScript.h"

#include "common/PageValueCases.h"

#include <gtest/gtest.h>

#include <jsc/jsc.h>

#include <string>

namespace {

const std::string kKey = "view-secret";

class ScriptPage {
public:
    ScriptPage() : m_context(jsc_context_new()) {
        // What WebKit gives a page: window, and a message handler that here keeps the last
        // message.
        Run("var window = this; var posted = null;"
            "window.webkit = { messageHandlers: { gameshell: { postMessage: function (m) { posted = m; } } } };");
        Run(gsgtk::BridgeScript::Source("1.0", kKey));
    }
    ~ScriptPage() { g_object_unref(m_context); }

    // Evaluates a script; true when it threw.
    bool Threw(const std::string& code) {
        jsc_context_clear_exception(m_context);
        Run(code);
        const bool threw = jsc_context_get_exception(m_context) != nullptr;
        jsc_context_clear_exception(m_context);
        return threw;
    }
    JSCValue* Posted() { return jsc_context_get_value(m_context, "posted"); }

private:
    void Run(const std::string& code) {
        JSCValue* v = jsc_context_evaluate(m_context, code.c_str(), static_cast<gssize>(code.size()));
        if (v) g_object_unref(v);
    }
    JSCContext* m_context;
};

TEST(BridgeScript, PageValuesGiveTheSharedTablesText) {
    const auto cases = gstest::LoadPageValueCases(std::string(GS_SOURCE_DIR) + "/tests/fixtures/page-values/cases.txt");
    ASSERT_GE(cases.size(), 15u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptPage page;
        const bool threw = page.Threw("posted = null; window.external.set_name(" + c.script + ");");
        EXPECT_EQ(threw, c.fails);
        JSCValue* posted = page.Posted();
        if (c.fails) {
            EXPECT_TRUE(jsc_value_is_null(posted));  // nothing reached the shell
        } else {
            JSCValue* message = gsgtk::BridgeScript::Unwrap(posted, kKey);
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(gsgtk::BridgeScript::Unwrap(posted, "another key"), nullptr);
            const auto call = gsgtk::BridgeScript::Parse(message);
            g_object_unref(message);
            ASSERT_TRUE(call);
            EXPECT_EQ(call->name, "set_name");
            ASSERT_EQ(call->args.size(), 1u);
            EXPECT_EQ(call->args[0].state, gs::BridgeArg::State::Text);
            EXPECT_EQ(call->args[0].text, gsgtk::TextCodec::Cp936FromUtf8(c.text));
        }
        g_object_unref(posted);
    }
}

TEST(BridgeScript, ObjectsWithoutATextFormAndHandMadeMessages) {
    ScriptPage page;
    // An object whose string form throws fails the call, as its conversion fails there.
    EXPECT_TRUE(page.Threw("posted = null; window.external.set_name({ toString: function () { throw 1; } });"));
    EXPECT_TRUE(page.Threw("posted = null; window.external.set_name(Object.create(null));"));
    EXPECT_TRUE(page.Threw("posted = null; window.external.set_name(1, 2);"));
    // A page can post to the handler itself: a kind that does not match its value has no
    // text, so the call fails in the shell instead of running with made-up text.
    JSCContext* ctx = jsc_context_new();
    const char* const messages[] = {"['set_name', 'number', 'x']", "['set_name', 'boolean', 1]",
                                    "['set_name', 'string', 5]", "['set_name', 'bogus', 'x']",
                                    "['set_name', 'null', null]"};
    for (const char* m : messages) {
        SCOPED_TRACE(m);
        JSCValue* v = jsc_context_evaluate(ctx, m, -1);
        const auto call = gsgtk::BridgeScript::Parse(v);
        ASSERT_TRUE(call);
        ASSERT_EQ(call->args.size(), 1u);
        EXPECT_EQ(call->args[0].state, gs::BridgeArg::State::Unconvertible);
        g_object_unref(v);
    }
    g_object_unref(ctx);
}

}  // namespace
