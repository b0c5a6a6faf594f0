#pragma once
// Which files of an installation (config.xml, skin images, the icon) the shells read. A
// tampered installation can put a FIFO, a device or a folder where a file is expected: an
// open FIFO waits for a writer for ever, a device may never end, so only a regular file is
// ever read. Each shell asks the file system what a path is without blocking on it (and
// checks the file it opened, not only the name) and maps the answer to FileKind.

#include <cstdint>

namespace gs {

enum class FileKind {
    Missing,  // absent or not accessible
    Regular,
    Directory,
    Special,  // a FIFO, a device, a socket
};

inline bool MayReadInstallationFile(FileKind kind) { return kind == FileKind::Regular; }

// Plain words for the checker, e.g. "is a folder"; empty for a regular file.
inline const char* FileKindProblem(FileKind kind) {
    switch (kind) {
    case FileKind::Missing: return "does not exist";
    case FileKind::Directory: return "is a folder, not a file";
    case FileKind::Special: return "is not a regular file (a FIFO, a device or a socket), so it is never read";
    case FileKind::Regular: break;
    }
    return "";
}

}  // namespace gs
