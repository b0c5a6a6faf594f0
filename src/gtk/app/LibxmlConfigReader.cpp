// libxml2 stands in for the Windows document object here. libxml2 keeps every text node
// as written, so the document object's white-space rules are applied in the walk below:
// white-space-only text between elements does not count as content (at most one space
// joins the pieces around it), and a value's ends are trimmed of white space that came
// from character data. xml:space="preserve" turns all of that off, as it does there.
#include "gtk/app/LibxmlConfigReader.h"

#include "core/app/EntityExpansion.h"
#include "core/app/XmlDeclaration.h"
#include "gtk/app/InstallationFileRead.h"
#include "gtk/app/TextCodec.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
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

bool Preserving(xmlNodePtr node) { return xmlNodeGetSpacePreserve(node) == 1; }

// The text of a child of the root as the document object's `text` property gives it, in
// UTF-8. Only white space that came from character data is trimmed; a CDATA section,
// and a comment or processing instruction standing alone, keep theirs.
class TextGatherer {
public:
    // `entity_text` is what entity references may still add in the whole document.
    explicit TextGatherer(uint64_t& entity_text) : m_entity_text(entity_text) {}

    // False when the document's entity references add more than their bound.
    bool Overspent() const { return m_overspent; }

    std::string TextOf(xmlNodePtr node) {
        const bool preserving = Preserving(node);
        switch (node->type) {
        case XML_ELEMENT_NODE: Children(node, preserving); break;
        case XML_TEXT_NODE:
        case XML_ENTITY_REF_NODE:
            AddToRun(node, 0);
            FlushRun(preserving);
            break;
        default: Append(reinterpret_cast<const char*>(node->content), Edges::Kept); return std::move(m_out);
        }
        if (preserving) return std::move(m_out);
        if (m_kept_begin == std::string::npos) return {};
        return m_out.substr(m_kept_begin, m_kept_end - m_kept_begin);
    }

private:
    enum class Edges { Trimmed, Kept };
    // Entities may nest; the parser rejects loops, this only bounds the recursion.
    static constexpr int kMaxEntityDepth = 40;

    // libxml2 refuses documents nested deeper than 256 levels, which bounds this recursion.
    void Children(xmlNodePtr node, bool preserving) {
        for (xmlNodePtr child = node->children; child; child = child->next) {
            switch (child->type) {
            case XML_TEXT_NODE:
            case XML_ENTITY_REF_NODE: AddToRun(child, 0); break;
            case XML_CDATA_SECTION_NODE:
                FlushRun(preserving);
                Append(reinterpret_cast<const char*>(child->content), Edges::Kept);
                break;
            case XML_ELEMENT_NODE:
                FlushRun(preserving);
                Children(child, Preserving(child));
                break;
            default:  // comments and processing instructions add no text
                FlushRun(preserving);
                break;
            }
        }
        FlushRun(preserving);
    }

    // Character data and entity references next to each other read as one piece of text,
    // as they would once the entities were substituted.
    void AddToRun(xmlNodePtr node, int entity_depth) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            if (!node->content || m_overspent) return;
            const std::string_view text(reinterpret_cast<const char*>(node->content));
            if (entity_depth > 0) {
                // The bytes were counted before parsing; this keeps the walk bounded even
                // where that count and the parser disagree.
                if (text.size() > m_entity_text) {
                    m_overspent = true;
                    return;
                }
                m_entity_text -= text.size();
            }
            Add(m_run, text);
            return;
        }
        if (node->type != XML_ENTITY_REF_NODE || entity_depth >= kMaxEntityDepth) return;
        // Only entities declared in the document itself have content here: nothing
        // external is ever loaded.
        xmlEntityPtr entity = reinterpret_cast<xmlEntityPtr>(node->children);
        if (!entity || entity->type != XML_ENTITY_DECL) return;
        for (xmlNodePtr child = entity->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE) {
                for (xmlNodePtr inner = child->children; inner; inner = inner->next) AddToRun(inner, entity_depth + 1);
            } else {
                AddToRun(child, entity_depth + 1);
            }
        }
    }

    void FlushRun(bool preserving) {
        if (m_run.empty()) return;
        if (!preserving && AllSpace(reinterpret_cast<const xmlChar*>(m_run.c_str())))
            m_space_pending = true;  // white space alone between elements: one space at most
        else Append(m_run.c_str(), Edges::Trimmed);
        m_run.clear();
    }

    void Append(const char* piece, Edges edges) {
        if (!piece || !*piece) return;
        if (m_space_pending && !m_out.empty()) Add(m_out, " ");
        m_space_pending = false;
        const size_t at = m_out.size();
        Add(m_out, piece);
        size_t begin = at, end = m_out.size();
        if (edges == Edges::Trimmed) {
            while (begin < end && IsXmlSpace(m_out[begin])) ++begin;
            while (end > begin && IsXmlSpace(m_out[end - 1])) --end;
        }
        if (begin == end) return;
        if (m_kept_begin == std::string::npos) m_kept_begin = begin;
        m_kept_end = end;
    }

    static void Add(std::string& to, std::string_view piece) {
        if (to.size() >= kMaxValueBytes) return;
        to.append(piece.substr(0, kMaxValueBytes - to.size()));
    }

    uint64_t& m_entity_text;
    bool m_overspent = false;
    std::string m_out;
    std::string m_run;
    bool m_space_pending = false;
    // The stretch of m_out between the first and last character that survives trimming.
    size_t m_kept_begin = std::string::npos;
    size_t m_kept_end = 0;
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
    case XML_ENTITY_REF_NODE: return reinterpret_cast<const char*>(node->name);
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    default: return {};
    }
}

bool ReadDocument(xmlDocPtr doc, ConfigStore& store) {
    xmlNodePtr root = xmlDocGetRootElement(doc);
    std::vector<std::pair<std::string, std::string>> entries;
    if (root) {
        Cp936Encoder encoder;
        if (!encoder.Ok()) return false;
        // Entity text is counted in UTF-8 bytes here, at most four for a character counted
        // before parsing.
        uint64_t entity_text = 4 * gs::kMaxEntityExpansion;
        for (xmlNodePtr child = root->children; child; child = child->next) {
            // The document object drops white-space-only text between elements at load.
            if (child->type == XML_TEXT_NODE && !Preserving(root) && AllSpace(child->content)) continue;
            std::string name = NodeName(child);
            if (name.empty()) continue;
            TextGatherer gatherer(entity_text);
            std::string text = gatherer.TextOf(child);
            if (gatherer.Overspent()) return false;
            entries.emplace_back(encoder.Encode(name), encoder.Encode(text));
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
        // A document whose entities would grow past their bound reads as a malformed one.
        if (!gs::EntityExpansionWithinBound(data, size)) return false;
        // libxml2 reads "gb2312" as strict EUC-CN; such files are written in GBK.
        const auto widened = gs::DeclareGb2312AsGbk(data, size);
        if (widened) {
            data = reinterpret_cast<const uint8_t*>(widened->data());
            size = widened->size();
        }
        // Nothing outside the file is ever read: NONET fetches no address, and without
        // DTDLOAD, DTDATTR, DTDVALID and NOENT no external subset is loaded and entities stay
        // references, expanded by the walk above from the internal subset only.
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
        std::string bytes;
        if (ReadInstallationFile(file, static_cast<size_t>(INT_MAX), bytes) != gs::FileKind::Regular) return false;
        return ReadConfigFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), store);
    } catch (...) {
        return false;
    }
}

}  // namespace gsgtk
