#include "win32/app/MsxmlConfigReader.h"

#include "win32/app/ComSession.h"

#include "core/app/XmlDeclaration.h"
#include "win32/app/ComPtr.h"

#include <msxml.h>
#include <oleauto.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The version-independent document object and its interface; spelled out here so the
// build needs no import library for them.
const CLSID kClsidDomDocument = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
const IID kIidXmlDomDocument = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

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

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> FileBytes(const wchar_t* file) {
    HANDLE h = ::CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<std::string> bytes;
    LARGE_INTEGER size = {};
    if (::GetFileSizeEx(h, &size) && size.QuadPart >= 0 && size.QuadPart <= 0x7FFFFFFF) {
        std::string data(static_cast<size_t>(size.QuadPart), '\0');
        DWORD got = 0;
        if (data.empty() || (::ReadFile(h, &data[0], static_cast<DWORD>(data.size()), &got, nullptr) && got == data.size()))
            bytes = std::move(data);
    }
    ::CloseHandle(h);
    return bytes;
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

// The document object of some systems (Wine's among them) has no "gb2312" decoder, where
// Windows reads the name as code page 936. Such a file gets a second chance under the
// name of that code page.
bool LoadGb2312AsGbk(IXMLDOMDocument* doc, const wchar_t* file) {
    const auto bytes = FileBytes(file);
    if (!bytes) return false;
    const auto widened = gs::DeclareGb2312AsGbk(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    return widened && LoadBytes(doc, *widened);
}

}  // namespace

bool ReadConfigWithMsxml(const wchar_t* file, ConfigStore& store) noexcept {
    try {
        const ComScope com;  // outlives every COM object below
        ComPtr<IXMLDOMDocument> doc;
        if (::CoCreateInstance(kClsidDomDocument, nullptr, CLSCTX_INPROC_SERVER, kIidXmlDomDocument,
                               doc.PutVoid()) != S_OK ||
            !doc)
            return false;

        // Every document property keeps the component's default: synchronous load,
        // white space normalised.
        Bstr name(file);
        if (!name.Get()) return false;
        VARIANT source;
        ::VariantInit(&source);
        source.vt = VT_BSTR;
        source.bstrVal = name.Get();  // still owned by `name`
        VARIANT_BOOL loaded = VARIANT_FALSE;
        if ((FAILED(doc->load(source, &loaded)) || loaded != VARIANT_TRUE) && !LoadGb2312AsGbk(doc.Get(), file))
            return false;

        Entries entries;
        if (FAILED(WalkRoot(doc.Get(), entries))) return false;
        // Only a complete walk reaches the store, so a failure leaves it as it was.
        for (auto& e : entries) store.Set(std::move(e.first), std::move(e.second));
        return true;
    } catch (...) {
        return false;
    }
}
