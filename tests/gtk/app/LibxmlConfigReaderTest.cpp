// The Linux shell's config.xml reader on libxml2: the checks both readers share, and the
// encodings only iconv brings.
#include "gtk/app/LibxmlConfigReader.h"

#include "common/ConfigReaderChecks.h"
#include "core/app/ConfigStore.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Shared fixture table, also walked by the generic reader checks below.
const std::string kFixtures = std::string(GS_SOURCE_DIR) + "/tests/fixtures/config";

// Policy type the shared reader checks are instantiated with: scratch folder, read function, path
// helpers and a loopback listener, so the same checks run against the libxml2 reader.
struct Libxml {
    // A fresh folder made the current directory for the test's life, as the shell finds
    // config.xml there.
    class ScratchDir {
    public:
        ScratchDir() {
            char pattern[] = "/tmp/gs-config-XXXXXX";
            m_path = ::mkdtemp(pattern);
            // The old directory is saved before switching and restored in the destructor before
            // removal, so the process is never left inside a deleted folder.
            m_old = fs::current_path();
            fs::current_path(m_path);
        }
        ~ScratchDir() {
            fs::current_path(m_old);
            std::error_code ec;
            fs::remove_all(m_path, ec);
        }
        // Always writes config.xml, the name the shell's reader opens from the current folder.
        void Write(const std::string& bytes) const { WriteFile("config.xml", bytes); }
        void WriteFile(const std::string& name, const std::string& bytes) const {
            std::ofstream(m_path / name, std::ios::binary) << bytes;
        }
        std::string Path() const { return m_path.string(); }

    private:
        fs::path m_path, m_old;
    };

    static bool Read(const std::string& name, ConfigStore& store) {
        return gsgtk::ReadConfigWithLibxml(name.c_str(), store);
    }
    static std::string Join(const std::string& folder, const std::string& name) { return folder + "/" + name; }
    static std::string FileUrl(const std::string& path) { return "file://" + path; }

    // A loopback port whose connections are taken and dropped at once by a thread, so that a
    // parser that does fetch fails fast instead of waiting for an answer.
    class Listener {
    public:
        Listener() {
            // sin_port stays zero from the value-initialisation, so bind takes a free port chosen
            // by the kernel and getsockname reads it back. A failure only records a test failure;
            // construction goes on.
            m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                ::listen(m_socket, 16) != 0 ||
                ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
                ADD_FAILURE() << "no loopback port to listen on";
            m_port = ntohs(address.sin_port);
            // poll waits at most 50 ms, so the thread notices m_stop within about that long after
            // the destructor sets it.
            m_thread = std::thread([this] {
                while (!m_stop) {
                    pollfd p{m_socket, POLLIN, 0};
                    if (::poll(&p, 1, 50) <= 0) continue;
                    const int client = ::accept(m_socket, nullptr, nullptr);
                    if (client >= 0) {
                        // Any accepted connection sets this, letting a test tell whether the
                        // parser tried to fetch the URL.
                        m_contacted = true;
                        ::close(client);
                    }
                }
            });
        }
        ~Listener() {
            m_stop = true;
            // The thread is joined before the socket is closed, so it never polls a closed
            // descriptor.
            m_thread.join();
            ::close(m_socket);
        }
        std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
        bool Contacted() const { return m_contacted; }

    private:
        int m_socket = -1;
        int m_port = 0;
        // Atomic because the listener thread and the test thread both touch them.
        std::atomic<bool> m_stop{false};
        std::atomic<bool> m_contacted{false};
        std::thread m_thread;
    };
};

// These tests are the shared checks instantiated for the libxml2 reader.
TEST(LibxmlConfigReader, FixtureTableGivesExpectedMaps) { gstest::ReaderGivesTheFixtureMaps<Libxml>(kFixtures); }

TEST(LibxmlConfigReader, FailureLeavesStoreAsItWas) { gstest::ReaderFailureLeavesTheStore<Libxml>(kFixtures); }

TEST(LibxmlConfigReader, StoreLoadReadsConfigXmlOfCurrentDirectory) {
    gstest::StoreLoadReadsTheCurrentFolder<Libxml>(kFixtures);
}

// Encodings past the usual four are read through iconv, so every code page libc knows
// works; CP936 values still come out, '?' where it lacks the character.
TEST(LibxmlConfigReader, OtherDeclaredEncodingsAreHonoured) {
    // Each case pairs a document with the CP936 bytes the store must hold, '?' standing for
    // characters CP936 lacks.
    const struct {
        const char* name;
        std::string bytes;
        std::string want;
    } cases[] = {
        {"GB18030, two- and four-byte",
         "<?xml version=\"1.0\" encoding=\"GB18030\"?><r><a>\xD6\xD0\x81\x39\xEF\x30</a></r>", "\xD6\xD0?"},
        {"cp936 with the euro sign", "<?xml version=\"1.0\" encoding=\"cp936\"?><r><a>\xD6\xD0\x80</a></r>",
         "\xD6\xD0\x80"},
        {"Big5", "<?xml version=\"1.0\" encoding=\"big5\"?><r><a>\xA4\xA4</a></r>", "\xD6\xD0"},
        {"UTF-8 past the code page: an emoji, a Hangul syllable",
         "<r><a>a\xF0\x9F\x98\x80"
         "b\xED\x95\x9C</a></r>",
         "a??b?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigStore store;
        // Reading from bytes skips the file, so the declared encoding alone decides the
        // conversion.
        EXPECT_TRUE(
            gsgtk::ReadConfigFromBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), store));
        EXPECT_EQ(store.Values(), (ConfigStore::Map{{"a", c.want}}));
    }
}

TEST(LibxmlConfigReaderBadInput, FiftyMegabyteFileIsReadWhole) { gstest::ReaderTakesAFiftyMegabyteFile<Libxml>(); }

TEST(LibxmlConfigReaderBadInput, MegabyteValueIsKeptWhole) { gstest::ReaderKeepsAMegabyteValue<Libxml>(); }

// config.xml as a FIFO, a folder or a link to a device: nothing is read, nothing waits.
TEST(LibxmlConfigReaderBadInput, OnlyARegularFileIsRead) {
    // Being the current folder, it makes the relative "config.xml" opened below the file each case
    // creates.
    Libxml::ScratchDir dir;
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = fs::path(dir.Path()) / "config.xml";
        // Clears what a failed case may have left, since mkfifo and create_symlink fail on an
        // existing name.
        fs::remove_all(file);
        c.make(file);
        // The read runs on its own thread, so a reader blocked on the FIFO turns into a failure
        // after 5 s instead of a hang. A successful read returns an empty map and so fails the
        // check; a refused one returns the store, which must still hold only kept=1.
        auto read = std::async(std::launch::async, [] {
            ConfigStore store;
            store.Set("kept", "1");
            return gsgtk::ReadConfigWithLibxml("config.xml", store) ? ConfigStore::Map{} : store.Values();
        });
        if (read.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the reader waits on it";
            // Opening the write end gives a reader blocked in opening the FIFO its partner, so the
            // open returns.
            const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);  // lets a stuck reader go
            if (writer >= 0) ::close(writer);
        }
        // get() waits for the thread in every case, including after a timeout.
        EXPECT_EQ(read.get(), (ConfigStore::Map{{"kept", "1"}}));
        fs::remove_all(file);
    }
}

TEST(LibxmlConfigReaderBadInput, HostileDocumentsGiveEmptyOrHarmlessStore) {
    gstest::ReaderSurvivesHostileDocuments<Libxml>();
}

}  // namespace
