#pragma once
// Every fixed text the login window shows: its buttons' tool tips and the question its close
// button asks, with that box's caption. CP936; each shell converts at its own boundary.

#include <cstddef>

namespace gs {

enum class LoginText { MinimiseTip, CloseTip, CloseQuestion, CloseQuestionCaption };

struct LoginTextEntry {
    LoginText which;
    const char* text;  // CP936
};

constexpr size_t kLoginTextCount = 4;
extern const LoginTextEntry kLoginTexts[kLoginTextCount];

// The text of `which`; never null.
const char* TextOf(LoginText which);

}  // namespace gs
