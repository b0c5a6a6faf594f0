/*
 * Tests turning a script value from the page into bridge argument text: PageValueArg gives Text or
 * Unconvertible by kind, and PageNumberText writes numbers.
 */
#include "core/browser/PageValueText.h"

#include "../../common/PageValueCases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

using namespace gs;

namespace {

// A boolean is true only for the text 1. Numbers go through strtod. Any kind not listed becomes
// undefined.
PageValue ValueOf(const gstest::PageValueCase& c) {
    if (c.kind == "boolean") return PageValue::Boolean(c.value == "1");
    if (c.kind == "number") return PageValue::Number(std::strtod(c.value.c_str(), nullptr));
    if (c.kind == "string") return PageValue::String(c.value);
    if (c.kind == "object") return PageValue::Object(c.value);
    if (c.kind == "null") return PageValue::Null();
    return PageValue::Undefined();
}

}  // namespace

// The shared table: every value gives the text the Windows conversion gives.
TEST(PageValueText, SharedTable) {
    const auto cases = gstest::LoadPageValueCases(std::string(GS_SOURCE_DIR) + "/tests/fixtures/page-values/cases.txt");
    ASSERT_GE(cases.size(), 15u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PageValue value = ValueOf(c);
        EXPECT_STREQ(PageValueKindName(value.kind), c.kind.c_str());
        const BridgeArg arg = PageValueArg(value);
        // PageValueHasText must agree with the argument state: a kind without text converts to
        // Unconvertible.
        EXPECT_EQ(PageValueHasText(value.kind), !c.fails);
        if (c.fails) {
            EXPECT_EQ(arg.state, BridgeArg::State::Unconvertible);
        } else {
            EXPECT_EQ(arg.state, BridgeArg::State::Text);
            EXPECT_EQ(arg.text, c.text);
        }
    }
}

TEST(PageValueText, NumbersAtTheEdges) {
    // At most 15 significant digits are kept. Exponent form uses an upper-case E with at least two
    // exponent digits, both from 1e15 upward and at 1e-7. Whole numbers beyond the int range print
    // in full.
    const struct {
        double value;
        const char* text;
    } rows[] = {
        {2147483647.0, "2147483647"},
        {-2147483648.0, "-2147483648"},
        {-2147483649.0, "-2147483649"},
        {1e15, "1E+15"},
        {123456789012345678.0, "1.23456789012346E+17"},
        {0.5, "0.5"},
        {-1.25, "-1.25"},
        {1e-7, "1E-07"},
    };
    for (const auto& r : rows) EXPECT_EQ(PageNumberText(r.value), r.text) << r.value;
    // Not numbers a page can write as digits; they still give some text, never a crash.
    EXPECT_FALSE(PageNumberText(std::numeric_limits<double>::quiet_NaN()).empty());
    EXPECT_FALSE(PageNumberText(std::numeric_limits<double>::infinity()).empty());
}
