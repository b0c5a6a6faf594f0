// libxml2 stands in for the Windows document object here. libxml2 keeps every text node
// as written, so the document object's white-space rules are applied in the walk below:
// white-space-only text between elements does not count as content, a value's ends are
// trimmed, and text split by child elements is joined with one space where white space
// stood between the pieces. xml:space="preserve" turns all of that off, as it does there.
#include "gtk/app/LibxmlConfigReader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <iconv.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace gsgtk {
namespace {

// Entity expansion can multiply a small file into a huge value; no real setting comes
// near this, so text past it is dropped rather than filling memory.
constexpr size_t kMaxValueBytes = 64u << 20;

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool AllSpace(const xmlChar* s) {
    for (; s && *s; ++s)
        if (!IsXmlSpace(static_cast<char>(*s))) return false;
    return true;
}

std::string Trimmed(std::string s) {
    size_t begin = 0, end = s.size();
    while (begin < end && IsXmlSpace(s[begin])) ++begin;
    while (end > begin && IsXmlSpace(s[end - 1])) --end;
    s.erase(end);
    s.erase(0, begin);
    return s;
}

bool Preserving(xmlNodePtr node) { return xmlNodeGetSpacePreserve(node) == 1; }

// The text of a node as the document object's `text` property gives it, in UTF-8.
class TextGatherer {
public:
    std::string TextOf(xmlNodePtr node) {
        const bool preserving = Preserving(node);
        if (node->type == XML_ELEMENT_NODE || node->type == XML_ENTITY_REF_NODE) {
            Children(node, preserving, 0);
        } else if (node->content) {
            Append(reinterpret_cast<const char*>(node->content));
        }
        return preserving ? std::move(m_out) : Trimmed(std::move(m_out));
    }

private:
    // Entities may nest; the parser rejects loops, this only bounds the recursion.
    static constexpr int kMaxEntityDepth = 40;

    void Children(xmlNodePtr node, bool preserving, int entity_depth) {
        xmlNodePtr first = node->children;
        if (node->type == XML_ENTITY_REF_NODE) {
            if (entity_depth >= kMaxEntityDepth) return;
            ++entity_depth;
            // Only entities declared in the document itself have content here: nothing
            // external is ever loaded.
            xmlEntityPtr entity = reinterpret_cast<xmlEntityPtr>(node->children);
            first = (entity && entity->type == XML_ENTITY_DECL) ? entity->children : nullptr;
        }
        for (xmlNodePtr child = first; child; child = child->next) {
            switch (child->type) {
            case XML_ELEMENT_NODE:
                Children(child, preserving || Preserving(child), entity_depth);
                break;
            case XML_ENTITY_REF_NODE:
                Children(child, preserving, entity_depth);
                break;
            case XML_TEXT_NODE:
                if (!preserving && AllSpace(child->content)) {
                    m_space_pending = true;
                    break;
                }
                Append(reinterpret_cast<const char*>(child->content));
                break;
            case XML_CDATA_SECTION_NODE:
                Append(reinterpret_cast<const char*>(child->content));
                break;
            default:  // comments and processing instructions add no text
                break;
            }
        }
    }

    void Append(const char* piece) {
        if (!piece || !*piece) return;
        if (m_space_pending && !m_out.empty()) Add(" ");
        m_space_pending = false;
        Add(piece);
    }

    void Add(std::string_view piece) {
        if (m_out.size() >= kMaxValueBytes) return;
        m_out.append(piece.substr(0, kMaxValueBytes - m_out.size()));
    }

    std::string m_out;
    bool m_space_pending = false;
};

// The DOM node name: qualified name for elements, the target for a processing
// instruction, a fixed "#..." name for the other kinds.
std::string NodeName(xmlNodePtr node) {
    switch (node->type) {
    case XML_ELEMENT_NODE: {
        std::string name;
        if (node->ns && node->ns->prefix) {
            name = reinterpret_cast<const char*>(node->ns->prefix);
            name += ':';
        }
        return name + reinterpret_cast<const char*>(node->name);
    }
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE:
        return reinterpret_cast<const char*>(node->name);
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    default: return {};
    }
}

// UTF-8 (well-formed, as the parser hands it out) to CP936. A character the code page
// lacks becomes '?' per UTF-16 unit, as the Windows converter's default character does.
class Cp936Encoder {
public:
    Cp936Encoder() : m_cd(iconv_open("CP936", "UTF-8")) {}
    ~Cp936Encoder() {
        if (Ok()) iconv_close(m_cd);
    }
    Cp936Encoder(const Cp936Encoder&) = delete;
    Cp936Encoder& operator=(const Cp936Encoder&) = delete;

    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    std::string Encode(std::string_view text) {
        std::string out;
        if (text.empty()) return out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.reserve(text.size());
        char* in = const_cast<char*>(text.data());
        size_t in_left = text.size();
        char buffer[4096];
        while (in_left > 0) {
            char* o = buffer;
            size_t o_left = sizeof buffer;
            const size_t r = iconv(m_cd, &in, &in_left, &o, &o_left);
            out.append(buffer, sizeof buffer - o_left);
            if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
            // Unmappable (or, defensively, malformed): skip one whole UTF-8 sequence.
            const uint8_t lead = static_cast<uint8_t>(*in);
            size_t len = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            if (len > in_left) len = in_left;
            out.append(len == 4 ? "??" : "?");
            in += len;
            in_left -= len;
        }
        return out;
    }

private:
    iconv_t m_cd;
};

// libxml2 takes "gb2312" for the strict EUC-CN table, but files that declare it are
// routinely written in GBK, which the Windows code page (936) reads in full.
void WidenGb2312Once() {
    static const bool s_done = [] {
        xmlAddEncodingAlias("CP936", "GB2312");
        xmlAddEncodingAlias("CP936", "GBK");
        return true;
    }();
    (void)s_done;
}

bool ReadDocument(xmlDocPtr doc, ConfigStore& store) {
    xmlNodePtr root = xmlDocGetRootElement(doc);
    std::vector<std::pair<std::string, std::string>> entries;
    if (root) {
        Cp936Encoder encoder;
        if (!encoder.Ok()) return false;
        for (xmlNodePtr child = root->children; child; child = child->next) {
            // The document object drops white-space-only text between elements at load.
            if (child->type == XML_TEXT_NODE && !Preserving(root) && AllSpace(child->content)) continue;
            std::string name = NodeName(child);
            if (name.empty()) continue;
            entries.emplace_back(encoder.Encode(name), encoder.Encode(TextGatherer().TextOf(child)));
        }
    }
    // Only a complete walk reaches the store, so a failure leaves it as it was.
    for (auto& e : entries) store.Set(std::move(e.first), std::move(e.second));
    return true;
}

}  // namespace

bool ReadConfigFromBytes(const uint8_t* data, size_t size, ConfigStore& store) noexcept {
    try {
        if (size > static_cast<size_t>(INT_MAX)) return false;
        WidenGb2312Once();
        // NONET: no address in a settings file is ever fetched. Entities stay references
        // (no NOENT), so nothing outside the file is read either.
        const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
        xmlDocPtr doc = xmlReadMemory(size ? reinterpret_cast<const char*>(data) : "", static_cast<int>(size),
                                      "config.xml", nullptr, options);
        if (!doc) return false;
        bool ok = false;
        try {
            ok = ReadDocument(doc, store);
        } catch (...) {
        }
        xmlFreeDoc(doc);
        return ok;
    } catch (...) {
        return false;
    }
}

bool ReadConfigWithLibxml(const char* file, ConfigStore& store) noexcept {
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) return false;
        return ReadConfigFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), store);
    } catch (...) {
        return false;
    }
}

}  // namespace gsgtk
