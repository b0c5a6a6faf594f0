/*
 * Reads a whole file into a string and classifies the path as Regular, Directory, Special or
 * Missing. The wide and narrow entry points differ only in the CreateFile and GetFileAttributes
 * variants; both feed Finish, which closes the handle and clears the bytes for any kind but
 * Regular.
 */
#include "win32/app/InstallationFileRead.h"

#include "win32/Win32.h"

namespace {

gs::FileKind ReadOpened(HANDLE file, size_t max_bytes, std::string& bytes) {
    // Asked of what was opened, not of the name: Wine reports no attributes at all for a
    // FIFO's name, yet opens it.
    if (::GetFileType(file) != FILE_TYPE_DISK) return gs::FileKind::Special;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) return gs::FileKind::Special;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return gs::FileKind::Directory;
    const unsigned long long size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // Files over max_bytes or 0x7FFFFFFF bytes count as Missing; the second cap keeps each read
    // length within a DWORD.
    if (size > max_bytes || size > 0x7FFFFFFFull) return gs::FileKind::Missing;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (...) {
        return gs::FileKind::Missing;
    }
    size_t got = 0;
    while (got < bytes.size()) {
        DWORD n = 0;
        // The loop stops on a read error or a zero-byte read, keeping what was read so far.
        if (!::ReadFile(file, &bytes[got], static_cast<DWORD>(bytes.size() - got), &n, nullptr) || n == 0) break;
        got += n;
    }
    bytes.resize(got);  // a file that shrank meanwhile gives what it still held
    return gs::FileKind::Regular;
}

gs::FileKind Finish(HANDLE file, DWORD attributes, size_t max_bytes, std::string& bytes) {
    // Attributes matter only when the open failed; CreateFile without backup semantics cannot open
    // a directory, so its attributes show that it is one.
    if (file == INVALID_HANDLE_VALUE) {
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return gs::FileKind::Directory;
        return gs::FileKind::Missing;
    }
    const gs::FileKind kind = ReadOpened(file, max_bytes, bytes);
    ::CloseHandle(file);
    if (kind != gs::FileKind::Regular) bytes.clear();
    return kind;
}

}  // namespace

gs::FileKind ReadInstallationFile(const wchar_t* path, size_t max_bytes, std::string& bytes) {
    bytes.clear();
    // A null or empty path gives Missing without touching the file system.
    if (!path || !*path) return gs::FileKind::Missing;
    // FILE_SHARE_READ lets others read the file meanwhile, but not write to it.
    const HANDLE file =
        ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return Finish(file, ::GetFileAttributesW(path), max_bytes, bytes);
}

gs::FileKind ReadInstallationFile(const char* path, size_t max_bytes, std::string& bytes) {
    bytes.clear();
    if (!path || !*path) return gs::FileKind::Missing;
    const HANDLE file =
        ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return Finish(file, ::GetFileAttributesA(path), max_bytes, bytes);
}
