#pragma once
// Compares what an XML file's declaration (or byte-order mark) says about its encoding
// with what its bytes are, so a file that the parser would misread or reject is caught
// before the shell meets it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace gs {

struct XmlEncodingReport {
    std::string declared;  // the declaration's encoding name as written, or empty
    std::string bom;       // "UTF-8", "UTF-16LE", "UTF-16BE" or empty
    bool matches = true;
    std::string problem;  // plain words, set when !matches
};

XmlEncodingReport CheckXmlEncoding(const uint8_t* data, size_t size);

// Byte validators, exposed for the tests. Each returns the offset of the first byte that
// does not belong to a well-formed sequence, or `size` when all do.
size_t FirstBadUtf8(const uint8_t* data, size_t size);
size_t FirstBadCp936(const uint8_t* data, size_t size, bool allow_gb18030_four_byte);

}  // namespace gs
