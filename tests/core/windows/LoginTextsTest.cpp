#include "core/windows/LoginTexts.h"

#include "../../common/LoginTextCases.h"

#include <gtest/gtest.h>

#include <string>

using namespace gs;

// Every text of the login window is the shared table's, byte for byte in CP936, and the
// window has no text the table does not name.
TEST(LoginTexts, EveryTextIsTheSharedTables) {
    const auto cases = gstest::LoadLoginTextCases(std::string(GS_SOURCE_DIR) + "/tests/fixtures/texts/login.txt");
    const struct {
        const char* name;
        LoginText which;
    } names[] = {
        {"minimise_tip", LoginText::MinimiseTip},
        {"close_tip", LoginText::CloseTip},
        {"close_question", LoginText::CloseQuestion},
        {"close_question_caption", LoginText::CloseQuestionCaption},
    };
    ASSERT_EQ(cases.size(), std::size(names));
    ASSERT_EQ(std::size(kLoginTexts), std::size(names));
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(std::string(TextOf(n.which)), gstest::LoginTextNamed(cases, n.name).cp936);
        int entries = 0;
        for (const LoginTextEntry& e : kLoginTexts) entries += e.which == n.which;
        EXPECT_EQ(entries, 1);
    }
}
