#include "core/windows/LoginTexts.h"

#include "core/windows/GameTexts.h"

namespace gs {

// CP936 bytes, spelled out so the source's own encoding cannot change them. The close question
// has a space before its full-width comma; its caption is the game window's prompt caption.
const LoginTextEntry kLoginTexts[kLoginTextCount] = {
    {LoginText::MinimiseTip, "\xD7\xEE\xD0\xA1\xBB\xAF"},
    {LoginText::CloseTip, "\xB9\xD8\xB1\xD5"},
    {LoginText::CloseQuestion,
     "\xB4\xCB\xB2\xD9\xD7\xF7\xBD\xAB\xCD\xCB\xB3\xF6\xD3\xCE\xCF\xB7\x20\xA3\xAC\xCA\xC7\xB7\xF1\xBC\xCC\xD0\xF8\xA3"
     "\xBF"},
    {LoginText::CloseQuestionCaption, kPromptCaption},
};

const char* TextOf(LoginText which) {
    for (const LoginTextEntry& entry : kLoginTexts)
        if (entry.which == which) return entry.text;
    return "";
}

}  // namespace gs
