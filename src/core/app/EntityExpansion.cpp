#include "core/app/EntityExpansion.h"

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace gs {
namespace {

constexpr uint64_t kSaturated = UINT64_MAX;
// Parsers refuse entities nested deeper than this (libxml2 stops at 40).
constexpr int kMaxNesting = 64;

uint64_t Add(uint64_t a, uint64_t b) { return a > kSaturated - b ? kSaturated : a + b; }
uint64_t Times(uint64_t a, uint64_t b) {
    if (a == 0 || b == 0) return 0;
    return a > kSaturated / b ? kSaturated : a * b;
}

// The document as a run of code units: bytes, or UTF-16 or UTF-32 units when a byte order
// mark or the first character says so. Markup is ASCII in all of them, which is all the
// reading below looks for.
class Units {
public:
    Units(const uint8_t* data, size_t size) : m_data(data) {
        auto starts = [&](std::initializer_list<int> bytes) {
            if (size < bytes.size()) return false;
            size_t i = 0;
            for (int b : bytes) {
                if (b >= 0 && data[i] != b) return false;  // -1 takes any byte
                ++i;
            }
            return true;
        };
        // A byte order mark is not part of the text.
        if (starts({0xEF, 0xBB, 0xBF})) {
            m_begin = 3;
        } else if (starts({0xFF, 0xFE, 0x00, 0x00})) {
            m_width = m_begin = 4;
        } else if (starts({0x3C, 0x00, 0x00, 0x00})) {
            m_width = 4;
        } else if (starts({0x00, 0x00, 0xFE, 0xFF})) {
            m_width = m_begin = 4;
            m_big = true;
        } else if (starts({0x00, 0x00, 0x00, 0x3C})) {
            m_width = 4;
            m_big = true;
        } else if (starts({0xFF, 0xFE})) {
            m_width = m_begin = 2;
        } else if (starts({0x3C, 0x00, -1, 0x00})) {
            m_width = 2;
        } else if (starts({0xFE, 0xFF})) {
            m_width = m_begin = 2;
            m_big = true;
        } else if (starts({0x00, 0x3C, 0x00, -1})) {
            m_width = 2;
            m_big = true;
        }
        m_count = size > m_begin ? (size - m_begin) / m_width : 0;
    }

    size_t Count() const { return m_count; }
    // Code unit i; 0 past the end.
    uint32_t operator[](size_t i) const {
        if (i >= m_count) return 0;
        const uint8_t* p = m_data + m_begin + i * m_width;
        uint32_t v = 0;
        for (size_t k = 0; k < m_width; ++k) v |= uint32_t{p[m_big ? m_width - 1 - k : k]} << (8 * k);
        return v;
    }

private:
    const uint8_t* m_data;
    size_t m_begin = 0;
    size_t m_width = 1;
    bool m_big = false;
    size_t m_count = 0;
};

bool IsSpace(uint32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Any character outside ASCII may be part of a name, as may these.
bool IsNameUnit(uint32_t c) {
    return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '.' || c == '-';
}

using Name = std::u32string;

// One entity's text: characters of its own, and the general entities it refers to.
struct Replacement {
    uint64_t own = 0;
    std::vector<Name> refs;
};

class Reader {
public:
    explicit Reader(const Units& u) : m_u(u) {}

    uint64_t Run() {
        Prolog();
        if (m_failed) return kSaturated;
        return Body();
    }

private:
    bool At(size_t i, const char* text) const {
        for (size_t k = 0; text[k]; ++k)
            if (m_u[i + k] != static_cast<unsigned char>(text[k])) return false;
        return true;
    }
    bool AtEnd() const { return m_p >= m_u.Count(); }
    void SkipSpace() {
        while (!AtEnd() && IsSpace(m_u[m_p])) ++m_p;
    }
    // Moves past the next `end`, or to the end of the document.
    void SkipPast(const char* end) {
        while (!AtEnd() && !At(m_p, end)) ++m_p;
        if (!AtEnd()) m_p += std::char_traits<char>::length(end);
    }
    Name ReadName() {
        Name name;
        while (!AtEnd() && IsNameUnit(m_u[m_p])) name.push_back(static_cast<char32_t>(m_u[m_p++]));
        return name;
    }
    // A reference after '&': a general entity's name (empty for a character reference or a
    // stray ampersand). Leaves the position after the ';' when there is one.
    Name Reference() {
        ++m_p;  // '&'
        if (m_u[m_p] == '#') return {};
        Name name = ReadName();
        if (m_u[m_p] != ';') return {};
        ++m_p;
        return name;
    }
    // A quoted literal at the position; the references in it go to `into`. In an entity's
    // value a '%' starts a parameter-entity reference.
    void Literal(Replacement* into, bool entity_value = false) {
        const uint32_t quote = m_u[m_p];
        if (quote != '"' && quote != '\'') return;
        ++m_p;
        while (!AtEnd() && m_u[m_p] != quote) {
            if (m_u[m_p] == '&') {
                Name name = Reference();
                if (into) {
                    if (name.empty()) into->own = Add(into->own, 1);
                    else into->refs.push_back(std::move(name));
                }
                continue;
            }
            if (entity_value && m_u[m_p] == '%') m_failed = true;
            if (into) into->own = Add(into->own, 1);
            ++m_p;
        }
        ++m_p;
    }

    void Prolog() {
        while (!AtEnd()) {
            SkipSpace();
            if (At(m_p, "<?")) {
                SkipPast("?>");
            } else if (At(m_p, "<!--")) {
                SkipPast("-->");
            } else if (At(m_p, "<!DOCTYPE")) {
                m_p += 9;
                Doctype();
                return;
            } else {
                return;  // the root element, or something a parser refuses
            }
        }
    }

    void Doctype() {
        while (!AtEnd() && m_u[m_p] != '[' && m_u[m_p] != '>') {
            if (m_u[m_p] == '"' || m_u[m_p] == '\'') Literal(nullptr);
            else ++m_p;
        }
        if (AtEnd() || m_u[m_p] == '>') {
            ++m_p;
            return;
        }
        ++m_p;  // '['
        while (!AtEnd() && !m_failed) {
            SkipSpace();
            if (m_u[m_p] == ']') {
                SkipPast(">");
                return;
            }
            if (At(m_p, "<!--")) {
                SkipPast("-->");
            } else if (At(m_p, "<?")) {
                SkipPast("?>");
            } else if (At(m_p, "<!ENTITY")) {
                m_p += 8;
                Entity();
            } else if (At(m_p, "<!ATTLIST")) {
                m_p += 9;
                Declaration(&m_attribute_defaults);
            } else if (At(m_p, "<!")) {
                m_p += 2;
                Declaration(nullptr);
            } else if (m_u[m_p] == '%') {
                m_failed = true;  // a parameter entity used among the declarations
            } else {
                ++m_p;
            }
        }
    }

    // The rest of a markup declaration up to its '>', literals skipped whole.
    void Declaration(Replacement* literals) {
        while (!AtEnd() && m_u[m_p] != '>') {
            if (m_u[m_p] == '"' || m_u[m_p] == '\'') Literal(literals);
            else if (m_u[m_p] == '%') {
                m_failed = true;
                return;
            } else ++m_p;
        }
        ++m_p;
    }

    void Entity() {
        SkipSpace();
        bool parameter = false;
        if (m_u[m_p] == '%') {
            parameter = true;
            ++m_p;
            SkipSpace();
        }
        Name name = ReadName();
        SkipSpace();
        if (m_u[m_p] == '"' || m_u[m_p] == '\'') {
            Replacement text;
            Literal(&text, true);
            // The first declaration binds; the larger of two counts, whichever a parser takes.
            if (!parameter) m_entities[name].push_back(std::move(text));
        }
        Declaration(nullptr);  // an external identifier, NDATA, the closing '>'
    }

    uint64_t Expanded(const Name& name, int depth) {
        if (name == U"lt" || name == U"gt" || name == U"amp" || name == U"apos" || name == U"quot") return 1;
        const auto found = m_entities.find(name);
        if (found == m_entities.end()) return 0;  // from outside the file: never loaded
        const auto known = m_sizes.find(name);
        if (known != m_sizes.end()) return known->second;
        if (depth > kMaxNesting || m_open[name]) return kSaturated;  // too deep, or a loop
        m_open[name] = true;
        uint64_t largest = 0;
        for (const Replacement& r : found->second) {
            uint64_t total = r.own;
            for (const Name& ref : r.refs) total = Add(total, Expanded(ref, depth + 1));
            if (total > largest) largest = total;
        }
        m_open[name] = false;
        m_sizes[name] = largest;
        return largest;
    }

    uint64_t Body() {
        if (m_entities.empty()) return 0;
        uint64_t total = 0;
        uint64_t elements = 0;
        while (!AtEnd() && total != kSaturated) {
            const uint32_t c = m_u[m_p];
            if (c == '<') {
                if (At(m_p, "<!--")) SkipPast("-->");
                else if (At(m_p, "<![CDATA[")) SkipPast("]]>");
                else if (At(m_p, "<?")) SkipPast("?>");
                else {
                    if (m_u[m_p + 1] != '/') ++elements;
                    ++m_p;
                }
            } else if (c == '&') {
                const Name name = Reference();
                if (!name.empty()) total = Add(total, Expanded(name, 0));
            } else {
                ++m_p;
            }
        }
        uint64_t defaults = 0;
        for (const Name& ref : m_attribute_defaults.refs) defaults = Add(defaults, Expanded(ref, 0));
        return Add(total, Times(defaults, elements));
    }

    const Units& m_u;
    size_t m_p = 0;
    bool m_failed = false;
    std::map<Name, std::vector<Replacement>> m_entities;
    std::map<Name, uint64_t> m_sizes;
    std::map<Name, bool> m_open;
    Replacement m_attribute_defaults;  // references in the default values of attributes
};

}  // namespace

uint64_t EntityExpansion(const uint8_t* data, size_t size) {
    if (!data) return 0;
    const Units units(data, size);
    return Reader(units).Run();
}

}  // namespace gs
