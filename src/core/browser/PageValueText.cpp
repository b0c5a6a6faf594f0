/*
 * Turns a typed script value into the text a bridge method receives. PageValueArg chooses by kind,
 * and numbers go through PageNumberText. The two name helpers let a shell report and fail a call
 * on a null before converting.
 */
#include "core/browser/PageValueText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace gs {

std::string PageNumberText(double value) {
    // 0 == -0 holds, so negative zero also gives "0".
    if (value == 0) return "0";  // never "-0"
    // 3.0 gives "3". 2147483648.0 is outside the range and goes to %.15G instead, which still
    // prints it as "2147483648".
    if (std::isfinite(value) && value == std::floor(value) && value >= -2147483648.0 && value <= 2147483647.0)
        return std::to_string(static_cast<long long>(value));
    char buffer[64];
    // 0.1 + 0.2 gives "0.3" at 15 significant digits, and 1e21 gives "1E+21". Infinity and NaN
    // print in capitals, as %G writes them.
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    return buffer;
}

BridgeArg PageValueArg(const PageValue& value) {
    switch (value.kind) {
    case PageValueKind::Undefined: return BridgeArg::Text("");
    case PageValueKind::Null: return BridgeArg::Unconvertible();
    case PageValueKind::Boolean: return BridgeArg::Text(value.boolean ? "-1" : "0");
    case PageValueKind::Number: return BridgeArg::Text(PageNumberText(value.number));
    case PageValueKind::String:
    case PageValueKind::Object: return BridgeArg::Text(value.text);
    }
    // Reached only for a value outside the enumeration.
    return BridgeArg::Unconvertible();
}

const char* PageValueKindName(PageValueKind kind) {
    switch (kind) {
    case PageValueKind::Undefined: return "undefined";
    case PageValueKind::Null: return "null";
    case PageValueKind::Boolean: return "boolean";
    case PageValueKind::Number: return "number";
    case PageValueKind::String: return "string";
    case PageValueKind::Object: return "object";
    }
    return "object";
}

// Null is the only kind without a text form.
bool PageValueHasText(PageValueKind kind) { return kind != PageValueKind::Null; }

}  // namespace gs
