#pragma once
// How much text a settings document's entity references would add once expanded, read
// from its bytes before any parser sees them. A few hundred bytes of entity declarations can
// otherwise stand for gigabytes of text (one entity nested in ten others, or one large
// entity referenced thousands of times across many keys), and a parser or the walk over
// its result would build all of it. Both shells' readers refuse a document over the bound,
// as they refuse one that is not well-formed.

#include <cstddef>
#include <cstdint>

namespace gs {

// Text all entity references of one document may add together, counted in characters of
// the document's encoding. No settings file needs more than a few short entities; a whole
// real configuration is a few kilobytes.
constexpr uint64_t kMaxEntityExpansion = uint64_t{4} << 20;

// An upper estimate of the characters the references to entities declared in the
// document's internal subset expand to, over the whole document: in content, in attribute
// values and through attribute defaults. Entities from outside the file count nothing: they
// are never loaded. Saturates at UINT64_MAX for a loop, for nesting past what parsers take,
// and for parameter-entity references among the declarations (they could declare entities
// this reading does not see, and no settings file uses them).
uint64_t EntityExpansion(const uint8_t* data, size_t size);

inline bool EntityExpansionWithinBound(const uint8_t* data, size_t size) {
    return EntityExpansion(data, size) <= kMaxEntityExpansion;
}

}  // namespace gs
