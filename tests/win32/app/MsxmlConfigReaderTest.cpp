// The Windows shell's config.xml reader on MSXML: the checks both readers share.
#include "win32/app/MsxmlConfigReader.h"

#include "../../common/ConfigReaderChecks.h"
#include "core/app/ConfigStore.h"
#include "win32/Win32.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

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
            ::RemoveDirectoryA(m_path.c_str());
        }
        void Write(const std::string& bytes) const {
            std::ofstream(m_path + "\\config.xml", std::ios::binary) << bytes;
        }

    private:
        std::string m_path, m_old;
    };

    static bool Read(const std::string& name, ConfigStore& store) {
        const std::wstring wide(name.begin(), name.end());  // plain ASCII names
        return ReadConfigWithMsxml(wide.c_str(), store);
    }
    static std::string Join(const std::string& folder, const std::string& name) { return folder + "\\" + name; }
};

TEST(MsxmlConfigReader, FixtureTableGivesExpectedMaps) { gstest::ReaderGivesTheFixtureMaps<Msxml>(FixtureDir()); }

TEST(MsxmlConfigReader, FailureLeavesStoreAsItWas) { gstest::ReaderFailureLeavesTheStore<Msxml>(FixtureDir()); }

TEST(MsxmlConfigReader, StoreLoadReadsConfigXmlOfCurrentDirectory) {
    gstest::StoreLoadReadsTheCurrentFolder<Msxml>(FixtureDir());
}

TEST(MsxmlConfigReaderBadInput, FiftyMegabyteFileIsReadWhole) { gstest::ReaderTakesAFiftyMegabyteFile<Msxml>(); }

TEST(MsxmlConfigReaderBadInput, MegabyteValueIsKeptWhole) { gstest::ReaderKeepsAMegabyteValue<Msxml>(); }

TEST(MsxmlConfigReaderBadInput, HostileDocumentsGiveEmptyOrHarmlessStore) {
    gstest::ReaderSurvivesHostileDocuments<Msxml>("C:\\windows\\win.ini");
}

}  // namespace
