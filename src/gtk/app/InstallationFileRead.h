#pragma once
// Reads a file of the installation whole, only when it is a regular file: a FIFO, a device
// or a folder under a configured name is never opened for reading in a way that can block.

#include "core/app/InstallationFile.h"

#include <cstddef>
#include <string>

namespace gsgtk {

// What the path (UTF-8, local) is, without opening it.
gs::FileKind InstallationFileKind(const std::string& path);

// Fills `bytes` with the whole file and returns Regular; any other kind reads nothing. A
// regular file over `max_bytes`, or one that fails to read, gives Missing.
gs::FileKind ReadInstallationFile(const std::string& path, size_t max_bytes, std::string& bytes);

}  // namespace gsgtk
