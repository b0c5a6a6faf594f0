#include "gtk/app/InstallationFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace gsgtk {
namespace {

gs::FileKind KindOf(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return gs::FileKind::Regular;
    if (S_ISDIR(st.st_mode)) return gs::FileKind::Directory;
    return gs::FileKind::Special;
}

}  // namespace

gs::FileKind InstallationFileKind(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return gs::FileKind::Missing;
    return KindOf(st);
}

gs::FileKind ReadInstallationFile(const std::string& path, size_t max_bytes, std::string& bytes) {
    bytes.clear();
    if (path.empty()) return gs::FileKind::Missing;
    // Non-blocking, so that opening a FIFO returns at once; what was opened is then checked,
    // not the name, which may have been swapped in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const gs::FileKind named = InstallationFileKind(path);
        return named == gs::FileKind::Regular ? gs::FileKind::Missing : named;  // not readable
    }
    struct stat st;
    gs::FileKind kind = ::fstat(fd, &st) == 0 ? KindOf(st) : gs::FileKind::Missing;
    if (!gs::MayReadInstallationFile(kind)) {
        ::close(fd);
        return kind;
    }
    if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
        ::close(fd);
        return gs::FileKind::Missing;
    }
    try {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, &bytes[got], bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);  // a file that shrank meanwhile gives what it still held
    } catch (...) {
        bytes.clear();
        kind = gs::FileKind::Missing;
    }
    ::close(fd);
    return kind;
}

}  // namespace gsgtk
