#pragma once
// Reads a file of the installation whole, only when it is a file on a disk: a FIFO (Wine
// opens one as a pipe, whose read waits for a writer), a device name (CON, COM1) or a folder
// under a configured name is never read.

#include "core/app/InstallationFile.h"

#include <cstddef>
#include <string>

// Fills `bytes` with the whole file and returns Regular; any other kind reads nothing. A
// regular file over `max_bytes`, or one that fails to read, gives Missing.
gs::FileKind ReadInstallationFile(const wchar_t* path, size_t max_bytes, std::string& bytes);
// The same for a path in the ANSI code page.
gs::FileKind ReadInstallationFile(const char* path, size_t max_bytes, std::string& bytes);
