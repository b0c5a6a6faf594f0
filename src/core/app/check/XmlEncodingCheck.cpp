/*
 * Finds the file's encoding from a byte-order mark or from the UTF-16 shape of "<?", reads the
 * encoding name from the XML declaration as ASCII, and sorts that name into a family. It then
 * checks the bytes after any mark against that family with the UTF-8 or CP936 scanners. The first
 * disagreement it finds becomes the report's problem text. For UTF-8 and GBK declarations, that
 * text also says which of the two encodings the bytes would fit.
 */
#include "core/app/check/XmlEncodingCheck.h"

#include <cctype>
#include <string_view>

namespace gs {

// Walks one sequence at a time: the lead byte sets the number of continuation bytes and the
// smallest code point that length may hold, so overlong forms, surrogates and values above
// 0x10FFFF fail. E.g. C3 A9 gives cp 0xE9, which is at least 0x80, so it passes; C0 and C1 never
// start a sequence.
size_t FirstBadUtf8(const uint8_t* d, size_t size) {
    size_t i = 0;
    while (i < size) {
        const uint8_t b = d[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t n = 0;
        uint32_t cp = 0, min = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            n = 1;
            cp = b & 0x1F;
            min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 2;
            cp = b & 0x0F;
            min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 3;
            cp = b & 0x07;
            min = 0x10000;
        } else return i;
        // Written as size - i - 1 so that a sequence cut off at the end fails at its lead byte,
        // without the unsigned subtraction going below zero.
        if (size - i - 1 < n) return i;
        for (size_t k = 1; k <= n; ++k) {
            if ((d[i + k] & 0xC0) != 0x80) return i;
            cp = cp << 6 | (d[i + k] & 0x3F);
        }
        // The offset returned is the lead byte's, not the offset of the continuation byte that
        // broke the sequence.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
        i += n + 1;
    }
    return size;
}

// Accepts ASCII and pairs with a lead of 0x81..0xFE and a trail of 0x40..0xFE other than 0x7F.
// When four_byte is set it also accepts the digit, lead, digit shape that follows a lead byte.
// E.g. 81 30 81 30 passes only with four_byte; without it, the trail 0x30 fails.
size_t FirstBadCp936(const uint8_t* d, size_t size, bool four_byte) {
    size_t i = 0;
    while (i < size) {
        const uint8_t b = d[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        if (b == 0x80 || b == 0xFF) return i;
        // A lead byte as the last byte of the buffer is a pair cut in half.
        if (size - i < 2) return i;
        const uint8_t t = d[i + 1];
        if (t >= 0x40 && t <= 0xFE && t != 0x7F) {
            i += 2;
            continue;
        }
        if (four_byte && t >= 0x30 && t <= 0x39 && size - i >= 4 && d[i + 2] >= 0x81 && d[i + 2] <= 0xFE &&
            d[i + 3] >= 0x30 && d[i + 3] <= 0x39) {
            i += 4;
            continue;
        }
        return i;
    }
    return size;
}

namespace {

std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// The declaration's text as ASCII: for UTF-16 every other byte, stopping at the first
// character outside ASCII or after "?>".
std::string DeclarationText(const uint8_t* d, size_t size, int unit, int low) {
    std::string text;
    // The 200-character cap keeps a file without "?>" from being read whole. For UTF-16, low picks
    // which byte of each unit holds the ASCII character.
    for (size_t i = 0; i + unit <= size && text.size() < 200; i += unit) {
        // A non-zero other byte in the unit means a character outside ASCII, which ends the
        // declaration text.
        if (unit == 2 && d[i + (1 - low)] != 0) break;
        const uint8_t c = d[i + (unit == 2 ? low : 0)];
        if (c == 0 || c >= 0x80) break;
        text.push_back(static_cast<char>(c));
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "?>") == 0) break;
    }
    // Text that does not start with "<?xml" counts as no declaration, so the caller gets an empty
    // encoding name.
    if (text.compare(0, 5, "<?xml") != 0) return {};
    return text;
}

// Takes the first "encoding" in the text, allows spaces around '=', and returns what lies between
// matching quotes. Any other shape gives empty, which the caller treats as undeclared.
std::string EncodingName(const std::string& decl) {
    const size_t at = decl.find("encoding");
    if (at == std::string::npos) return {};
    size_t p = at + 8;
    while (p < decl.size() && std::isspace(static_cast<unsigned char>(decl[p]))) ++p;
    if (p >= decl.size() || decl[p] != '=') return {};
    ++p;
    while (p < decl.size() && std::isspace(static_cast<unsigned char>(decl[p]))) ++p;
    if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\'')) return {};
    const char quote = decl[p++];
    const size_t end = decl.find(quote, p);
    if (end == std::string::npos) return {};
    return decl.substr(p, end - p);
}

enum class Family { Utf8, Utf16, Cp936, Gb18030, Latin1, Ascii, Unknown };

// Matching ignores case. Names outside these lists become Unknown, which CheckXmlEncoding reports
// as a mismatch.
Family FamilyOf(const std::string& name) {
    const std::string n = Lower(name);
    if (n == "utf-8" || n == "utf8") return Family::Utf8;
    if (n == "utf-16" || n == "utf-16le" || n == "utf-16be" || n == "ucs-2" || n == "unicode") return Family::Utf16;
    if (n == "gb2312" || n == "gbk" || n == "cp936" || n == "windows-936" || n == "x-gbk" || n == "euc-cn" ||
        n == "x-euc-cn" || n == "ms936")
        return Family::Cp936;
    if (n == "gb18030") return Family::Gb18030;
    if (n == "iso-8859-1" || n == "latin1" || n == "iso_8859-1" || n == "windows-1252" || n == "cp1252")
        return Family::Latin1;
    if (n == "us-ascii" || n == "ascii") return Family::Ascii;
    return Family::Unknown;
}

bool HasHighBytes(const uint8_t* d, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (d[i] >= 0x80) return true;
    return false;
}

}  // namespace

// Returns at the first problem through mismatch, which clears matches, sets the text and hands
// back the report.
XmlEncodingReport CheckXmlEncoding(const uint8_t* d, size_t size) {
    XmlEncodingReport r;
    auto mismatch = [&](std::string why) {
        r.matches = false;
        r.problem = std::move(why);
        return r;
    };
    size_t body = 0;
    // unit is bytes per character. low is the index, within a unit, of the byte that holds an
    // ASCII character: 0 for little-endian, 1 for big-endian.
    int unit = 1, low = 0;
    if (size >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) {
        r.bom = "UTF-8";
        body = 3;
    } else if (size >= 2 && d[0] == 0xFF && d[1] == 0xFE) {
        r.bom = "UTF-16LE";
        body = 2;
        unit = 2;
        low = 0;
    } else if (size >= 2 && d[0] == 0xFE && d[1] == 0xFF) {
        r.bom = "UTF-16BE";
        body = 2;
        unit = 2;
        low = 1;
    } else if (size >= 4 && d[0] == '<' && d[1] == 0 && d[2] == '?' && d[3] == 0) {
        unit = 2;
        low = 0;
    } else if (size >= 4 && d[0] == 0 && d[1] == '<' && d[2] == 0 && d[3] == '?') {
        unit = 2;
        low = 1;
    }
    const uint8_t* b = d + body;
    const size_t n = size - body;
    r.declared = EncodingName(DeclarationText(b, n, unit, low));
    const std::string shown = r.declared.empty() ? std::string() : "\"" + r.declared + "\"";

    // Only an empty or UTF-16 declaration fits here. The units themselves are not validated; only
    // an even byte count is required.
    if (unit == 2) {
        const char* bytes = r.bom.empty() ? "its bytes are UTF-16 without a byte-order mark"
                                          : "it starts with a UTF-16 byte-order mark";
        // Both shells' readers tell UTF-16 from its first characters when the mark is missing.
        if (r.declared.empty() || FamilyOf(r.declared) == Family::Utf16) {
            if (n % 2) return mismatch("it is UTF-16 but has an odd number of bytes (cut short)");
            return r;
        }
        return mismatch(std::string(bytes) + " but its declaration says " + shown);
    }

    // A file with no declaration is read as UTF-8, as XML defaults.
    const Family family = r.declared.empty() ? Family::Utf8 : FamilyOf(r.declared);
    if (!r.bom.empty() && family != Family::Utf8)
        return mismatch("it starts with a UTF-8 byte-order mark but its declaration says " + shown);
    // Offsets are counted from the file's start, so the skipped mark's bytes are added back.
    auto at_text = [&](size_t at) { return " (first bad byte at offset " + std::to_string(at + body) + ")"; };
    switch (family) {
    case Family::Utf8: {
        const size_t bad = FirstBadUtf8(b, n);
        if (bad == n) return r;
        // Uses the two-byte rules only, to decide whether to suggest gb2312.
        const bool gbk = FirstBadCp936(b, n, false) == n;
        std::string why = r.declared.empty()
                              ? "it has no encoding declaration, so it is read as UTF-8, but its bytes are not UTF-8"
                              : "its declaration says " + shown + " but its bytes are not UTF-8";
        why += at_text(bad);
        if (gbk) why += "; they read as GBK, so declare encoding=\"gb2312\"";
        return mismatch(why);
    }
    case Family::Cp936:
    case Family::Gb18030: {
        const size_t bad = FirstBadCp936(b, n, family == Family::Gb18030);
        if (bad != n)
            return mismatch("its declaration says " + shown + " but its bytes are not valid GBK" + at_text(bad));
        // GBK text is hardly ever valid UTF-8 as well; UTF-8 text with a GBK declaration is
        // the usual mistake of an editor that saved in UTF-8.
        if (HasHighBytes(b, n) && FirstBadUtf8(b, n) == n)
            return mismatch("its declaration says " + shown +
                            " but its bytes look like UTF-8; declare encoding=\"UTF-8\" or save it as GBK");
        return r;
    }
    case Family::Utf16: return mismatch("its declaration says " + shown + " but its bytes are 8-bit text, not UTF-16");
    // Every byte value is some Latin-1 character, so nothing is checked.
    case Family::Latin1: return r;
    case Family::Ascii: {
        for (size_t i = 0; i < n; ++i)
            if (b[i] >= 0x80)
                return mismatch("its declaration says " + shown + " but it holds bytes outside ASCII" + at_text(i));
        return r;
    }
    // Unknown leaves the switch and reaches the final mismatch.
    case Family::Unknown: break;
    }
    return mismatch("its declaration names an encoding, " + shown + ", that the shells may not read");
}

}  // namespace gs
