// The Windows shell's config.xml reader on MSXML: the checks both readers share.
#include "win32/app/MsxmlConfigReader.h"

#include "../../common/ConfigReaderChecks.h"
#include "core/app/ConfigStore.h"
#include "win32/Win32.h"
#include "win32/framework/ComSession.h"

#include <msxml2.h>
#include <winsock2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <cwchar>
#include <vector>

namespace {

// Resolved once, before any test moves the current directory (tests run from tests\win32).
const std::string& FixtureDir() {
    static const std::string s_dir = [] {
        char full[MAX_PATH] = {};
        const DWORD n = ::GetFullPathNameA("..\\fixtures\\config", MAX_PATH, full, nullptr);
        return std::string(full, n < MAX_PATH ? n : 0);
    }();
    return s_dir;
}

struct Msxml {
    // A fresh folder made the current directory for the test's life, as the shell finds
    // config.xml there. Creating the store first starts COM, as the shell's start-up does.
    class ScratchDir {
    public:
        ScratchDir() {
            ConfigStore::Instance();
            FixtureDir();
            char old[MAX_PATH] = {}, temp[MAX_PATH] = {}, name[MAX_PATH] = {};
            ::GetCurrentDirectoryA(MAX_PATH, old);
            m_old = old;
            ::GetTempPathA(MAX_PATH, temp);
            ::GetTempFileNameA(temp, "gsc", 0, name);
            ::DeleteFileA(name);
            ::CreateDirectoryA(name, nullptr);
            m_path = name;
            ::SetCurrentDirectoryA(m_path.c_str());
        }
        ~ScratchDir() {
            ::SetCurrentDirectoryA(m_old.c_str());
            ::DeleteFileA((m_path + "\\config.xml").c_str());
            for (const auto& name : m_files) ::DeleteFileA((m_path + "\\" + name).c_str());
            ::RemoveDirectoryA(m_path.c_str());
        }
        void Write(const std::string& bytes) const {
            std::ofstream(m_path + "\\config.xml", std::ios::binary) << bytes;
        }
        void WriteFile(const std::string& name, const std::string& bytes) {
            std::ofstream(m_path + "\\" + name, std::ios::binary) << bytes;
            m_files.push_back(name);
        }
        std::string Path() const { return m_path; }

    private:
        std::string m_path, m_old;
        std::vector<std::string> m_files;
    };

    static bool Read(const std::string& name, ConfigStore& store) {
        const std::wstring wide(name.begin(), name.end());  // plain ASCII names
        return ReadConfigWithMsxml(wide.c_str(), store);
    }
    static std::string Join(const std::string& folder, const std::string& name) { return folder + "\\" + name; }
    static std::string FileUrl(std::string path) {
        for (char& c : path)
            if (c == '\\') c = '/';
        return "file:///" + path;
    }

    // A loopback port whose connections are taken and dropped at once by a thread, so that a
    // parser that does fetch fails fast instead of waiting for an answer.
    class Listener {
    public:
        Listener() {
            WSADATA data;
            m_started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
            m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            int length = sizeof address;
            if (m_socket == INVALID_SOCKET ||
                ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                ::listen(m_socket, 16) != 0 ||
                ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
                ADD_FAILURE() << "no loopback port to listen on";
            m_port = ntohs(address.sin_port);
            m_thread = std::thread([this] {
                while (!m_stop) {
                    fd_set readable;
                    FD_ZERO(&readable);
                    FD_SET(m_socket, &readable);
                    timeval wait{0, 50000};
                    if (::select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
                    const SOCKET client = ::accept(m_socket, nullptr, nullptr);
                    if (client != INVALID_SOCKET) {
                        m_contacted = true;
                        ::closesocket(client);
                    }
                }
            });
        }
        ~Listener() {
            m_stop = true;
            m_thread.join();
            ::closesocket(m_socket);
            if (m_started) ::WSACleanup();
        }
        std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
        bool Contacted() const { return m_contacted; }

    private:
        bool m_started = false;
        SOCKET m_socket = INVALID_SOCKET;
        int m_port = 0;
        std::atomic<bool> m_stop{false};
        std::atomic<bool> m_contacted{false};
        std::thread m_thread;
    };
};

TEST(MsxmlConfigReader, FixtureTableGivesExpectedMaps) { gstest::ReaderGivesTheFixtureMaps<Msxml>(FixtureDir()); }

TEST(MsxmlConfigReader, FailureLeavesStoreAsItWas) { gstest::ReaderFailureLeavesTheStore<Msxml>(FixtureDir()); }

TEST(MsxmlConfigReader, StoreLoadReadsConfigXmlOfCurrentDirectory) {
    gstest::StoreLoadReadsTheCurrentFolder<Msxml>(FixtureDir());
}

// The document the reader parses with: whatever the component's defaults (Windows' version 3
// resolves externals and validates; Wine's does neither, so there this only pins the result),
// nothing outside the given bytes is loaded. The properties are read back from the real
// component, and the internal subset still works.
TEST(MsxmlConfigReader, DocumentIsSetToLoadNothingFromOutside) {
    const ComSession com;
    const CLSID dom = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
    const IID dom2 = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
    IXMLDOMDocument2* doc = nullptr;
    ASSERT_EQ(::CoCreateInstance(dom, nullptr, CLSCTX_INPROC_SERVER, dom2, reinterpret_cast<void**>(&doc)), S_OK);
    VARIANT_BOOL resolving = VARIANT_FALSE, validating = VARIANT_FALSE;
    doc->get_resolveExternals(&resolving);
    doc->get_validateOnParse(&validating);
    RecordProperty("default_resolveExternals", resolving == VARIANT_TRUE ? "true" : "false");
    RecordProperty("default_validateOnParse", validating == VARIANT_TRUE ? "true" : "false");

    // Start from what version 3 on Windows defaults to (Wine's defaults are already safe), so
    // that the reader's own settings are what the checks below see.
    ASSERT_EQ(doc->put_resolveExternals(VARIANT_TRUE), S_OK);
    ASSERT_EQ(doc->put_validateOnParse(VARIANT_TRUE), S_OK);
    for (const wchar_t* name : {L"AllowDocumentFunction", L"AllowXsltScript"}) {
        BSTR property = ::SysAllocString(name);
        VARIANT on;
        ::VariantInit(&on);
        on.vt = VT_BOOL;
        on.boolVal = VARIANT_TRUE;
        doc->setProperty(property, on);  // a version without the property refuses it
        ::SysFreeString(property);
    }

    LoadNothingFromOutside(doc);
    EXPECT_EQ(doc->get_resolveExternals(&resolving), S_OK);
    EXPECT_EQ(resolving, VARIANT_FALSE);
    EXPECT_EQ(doc->get_validateOnParse(&validating), S_OK);
    EXPECT_EQ(validating, VARIANT_FALSE);
    // Named properties the version knows read back as set; one it does not know is skipped.
    for (const wchar_t* name : {L"ProhibitDTD", L"AllowDocumentFunction", L"AllowXsltScript"}) {
        BSTR property = ::SysAllocString(name);
        VARIANT value;
        ::VariantInit(&value);
        const HRESULT hr = doc->getProperty(property, &value);
        RecordProperty(std::string(name, name + wcslen(name)), hr == S_OK ? "known" : "unknown");
        if (hr == S_OK) {
            EXPECT_EQ(value.vt, VT_BOOL);
            EXPECT_EQ(value.boolVal, VARIANT_FALSE);
        }
        ::VariantClear(&value);
        ::SysFreeString(property);
    }
    // The internal subset still works through it.
    VARIANT_BOOL loaded = VARIANT_FALSE;
    BSTR xml = ::SysAllocString(L"<!DOCTYPE r [<!ENTITY e \"ok\">]><r><a>&e;</a></r>");
    EXPECT_EQ(doc->loadXML(xml, &loaded), S_OK);
    EXPECT_EQ(loaded, VARIANT_TRUE);
    ::SysFreeString(xml);
    doc->Release();
}

TEST(MsxmlConfigReaderBadInput, FiftyMegabyteFileIsReadWhole) { gstest::ReaderTakesAFiftyMegabyteFile<Msxml>(); }

TEST(MsxmlConfigReaderBadInput, MegabyteValueIsKeptWhole) { gstest::ReaderKeepsAMegabyteValue<Msxml>(); }

TEST(MsxmlConfigReaderBadInput, HostileDocumentsGiveEmptyOrHarmlessStore) {
    gstest::ReaderSurvivesHostileDocuments<Msxml>();
}

}  // namespace
