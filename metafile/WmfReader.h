#pragma once

#include <cstdint>
#include <span>

#include "metafile/MetafileRecords.h"

namespace rgbhist::metafile {

// Reads a whole placeable Windows metafile: both headers, then the records up
// to META_EOF or the end of META_HEADER's Size. Throws EReadError when the
// file ends inside the headers or before Size, EInvalidGraphic ("Metafile is
// not valid") when a header is wrong or a record's size is (below 3 words, or
// past the end). A record whose contents do not fit its size, or that names
// nothing valid, is dropped; unknown records are skipped.
metafile::MetafileContent ReadPlaceableMetafile(std::span<const std::uint8_t> data);

}  // namespace rgbhist::metafile
