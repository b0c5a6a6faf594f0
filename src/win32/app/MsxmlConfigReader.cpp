#include "win32/app/MsxmlConfigReader.h"

#include "win32/framework/ComSession.h"

#include "core/app/EntityExpansion.h"
#include "core/app/XmlDeclaration.h"
#include "win32/framework/ComPtr.h"
#include "win32/app/InstallationFileRead.h"

#include <msxml2.h>
#include <oleauto.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The version-independent document object and its interface; spelled out here so the
// build needs no import library for them.
const CLSID kClsidDomDocument = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
const IID kIidXmlDomDocument = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
// The interface that carries the parser's named properties.
const IID kIidXmlDomDocument2 = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

// The shell's application holds COM for the run; the reader's own session only matters to
// a caller that has not started it (a test, a tool) and changes nothing for one that has.
using ComScope = ComSession;

class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const wchar_t* text) : m_s(::SysAllocString(text)) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() {
        if (m_s) ::SysFreeString(m_s);
    }
    BSTR Get() const { return m_s; }
    BSTR* Put() {
        if (m_s) ::SysFreeString(m_s);
        m_s = nullptr;
        return &m_s;
    }

private:
    BSTR m_s = nullptr;
};

// Characters the ANSI code page lacks become its default character, as the platform does.
std::string Narrow(BSTR text) {
    const int length = static_cast<int>(::SysStringLen(text));
    if (length == 0) return {};
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text, length, &out[0], size, nullptr, nullptr);
    return out;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// The root's children in document order: DOM node name and `text`, both narrowed.
HRESULT WalkRoot(IXMLDOMDocument* doc, Entries& entries) {
    ComPtr<IXMLDOMElement> root;
    HRESULT hr = doc->get_documentElement(root.Put());
    if (hr != S_OK || !root) return S_OK;  // no root: nothing to read
    ComPtr<IXMLDOMNode> node;
    hr = root->get_firstChild(node.Put());
    while (hr == S_OK && node) {
        Bstr name, text;
        if (FAILED(node->get_nodeName(name.Put())) || FAILED(node->get_text(text.Put()))) return E_FAIL;
        entries.emplace_back(Narrow(name.Get()), Narrow(text.Get()));
        ComPtr<IXMLDOMNode> next;
        hr = node->get_nextSibling(next.Put());
        node = std::move(next);
    }
    return FAILED(hr) ? hr : S_OK;
}

// Loads the document from bytes in memory, handed over as an array of bytes.
bool LoadBytes(IXMLDOMDocument* doc, const std::string& bytes) {
    SAFEARRAY* array = ::SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (!array) return false;
    void* data = nullptr;
    if (FAILED(::SafeArrayAccessData(array, &data))) {
        ::SafeArrayDestroy(array);
        return false;
    }
    memcpy(data, bytes.data(), bytes.size());
    ::SafeArrayUnaccessData(array);
    VARIANT source;
    ::VariantInit(&source);
    source.vt = VT_ARRAY | VT_UI1;
    source.parray = array;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT hr = doc->load(source, &loaded);
    ::VariantClear(&source);
    return SUCCEEDED(hr) && loaded == VARIANT_TRUE;
}

void SetBoolProperty(IXMLDOMDocument2* doc, const wchar_t* name, bool value) {
    Bstr property(name);
    if (!property.Get()) return;
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    doc->setProperty(property.Get(), v);  // a version that lacks the property refuses it: fine
}

}  // namespace

// Nothing outside the file is ever loaded, whatever the component's version defaults to
// (version 3 resolves external entities and the external DTD by default, fetching any
// address they name). The internal subset stays allowed: its entities are bounded before
// parsing. Script and document() only matter to style sheets, which are never run here;
// they are closed all the same.
void LoadNothingFromOutside(IXMLDOMDocument* doc) {
    if (!doc) return;
    doc->put_resolveExternals(VARIANT_FALSE);
    doc->put_validateOnParse(VARIANT_FALSE);
    ComPtr<IXMLDOMDocument2> doc2;
    if (FAILED(doc->QueryInterface(kIidXmlDomDocument2, doc2.PutVoid())) || !doc2) return;
    SetBoolProperty(doc2.Get(), L"ProhibitDTD", false);
    SetBoolProperty(doc2.Get(), L"AllowDocumentFunction", false);
    SetBoolProperty(doc2.Get(), L"AllowXsltScript", false);
}

bool ReadConfigWithMsxml(const wchar_t* file, ConfigStore& store) noexcept {
    try {
        // The bytes are read here, once, so that what is checked is what is parsed: only a
        // file on a disk, and only a document whose entities stay within their bound. Either
        // failing reads as a malformed file.
        std::string bytes;
        if (ReadInstallationFile(file, 0x7FFFFFFF, bytes) != gs::FileKind::Regular) return false;
        if (!gs::EntityExpansionWithinBound(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return false;

        const ComScope com;  // outlives every COM object below
        ComPtr<IXMLDOMDocument> doc;
        if (::CoCreateInstance(kClsidDomDocument, nullptr, CLSCTX_INPROC_SERVER, kIidXmlDomDocument, doc.PutVoid()) !=
                S_OK ||
            !doc)
            return false;
        LoadNothingFromOutside(doc.Get());
        // The other properties keep the component's defaults: white space normalised.
        if (!LoadBytes(doc.Get(), bytes)) {
            // The document object of some systems (Wine's among them) has no "gb2312"
            // decoder, where Windows reads the name as code page 936. Such a file gets a
            // second chance under the name of that code page.
            const auto widened = gs::DeclareGb2312AsGbk(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            if (!widened || !LoadBytes(doc.Get(), *widened)) return false;
        }

        Entries entries;
        if (FAILED(WalkRoot(doc.Get(), entries))) return false;
        // Only a complete walk reaches the store, so a failure leaves it as it was.
        for (auto& e : entries) store.Set(std::move(e.first), std::move(e.second));
        return true;
    } catch (...) {
        return false;
    }
}
