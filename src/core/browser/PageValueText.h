#pragma once
// What a window.external method receives for a script value: the automation conversion of
// the value to a string, as the Windows control performs it. Both shells hand the value over
// typed and take the text from here.

#include <string>
#include <utility>

#include "core/browser/BridgeTable.h"

namespace gs {

enum class PageValueKind { Undefined, Null, Boolean, Number, String, Object };

struct PageValue {
    PageValueKind kind = PageValueKind::Undefined;
    bool boolean = false;
    double number = 0;
    std::string text;  // String: the text (CP936); Object: the object's own string form

    static PageValue Undefined() { return {}; }
    static PageValue Null() { return Make(PageValueKind::Null); }
    static PageValue Boolean(bool b) {
        PageValue v = Make(PageValueKind::Boolean);
        v.boolean = b;
        return v;
    }
    static PageValue Number(double n) {
        PageValue v = Make(PageValueKind::Number);
        v.number = n;
        return v;
    }
    static PageValue String(std::string s) { return Make(PageValueKind::String, std::move(s)); }
    static PageValue Object(std::string s) { return Make(PageValueKind::Object, std::move(s)); }

private:
    static PageValue Make(PageValueKind kind, std::string text = {}) {
        PageValue v;
        v.kind = kind;
        v.text = std::move(text);
        return v;
    }
};

// true gives "-1" and false "0"; a whole number within 32 bits its decimal digits, any other
// number 15 significant digits ("0.3", "1E+21"); undefined empty text; strings and objects
// their text. A null has no text form: the call fails.
BridgeArg PageValueArg(const PageValue& value);

// The kind's name as a script's typeof gives it ("null" for null).
const char* PageValueKindName(PageValueKind kind);
// False for the kinds without a text form, so a page's call fails at once.
bool PageValueHasText(PageValueKind kind);

// A number as the conversion writes it.
std::string PageNumberText(double value);

}  // namespace gs
