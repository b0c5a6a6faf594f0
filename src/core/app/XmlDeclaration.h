#pragma once
// The encoding named by an XML declaration, and the one rewrite both shells apply to it:
// files that declare "gb2312" are in practice written in code page 936 (GBK), which the
// Windows converter reads in full, while stricter parsers take the name for the smaller
// EUC-CN table and reject such files.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace gs {

struct DeclaredEncoding {
    size_t offset = 0;  // of the name's first byte, inside the quotes
    size_t size = 0;    // of the name
};

// The encoding name of a declaration at the very start of single-byte-unit text (no BOM,
// not UTF-16); nullopt when there is no such declaration or it names no encoding.
std::optional<DeclaredEncoding> FindDeclaredEncoding(const uint8_t* data, size_t size);

// The same bytes with a declared "gb2312" (any case) renamed "GBK"; nullopt when the
// document declares anything else.
std::optional<std::string> DeclareGb2312AsGbk(const uint8_t* data, size_t size);

}  // namespace gs
