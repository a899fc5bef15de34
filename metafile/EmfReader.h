#pragma once

#include <cstdint>
#include <span>

#include "metafile/MetafileRecords.h"

namespace rgbhist::metafile {

// Reads a whole enhanced metafile: the header, then the records up to
// EMR_EOF or the end of the header's Bytes. Throws EReadError when the file
// ends inside the header or before Bytes, EInvalidGraphic ("Metafile is not
// valid") when the header is wrong or a record's Size is (below 8, not a
// multiple of 4, or past the end). A record whose contents do not fit its
// size, or that names nothing valid, is dropped; unknown records are skipped.
metafile::MetafileContent ReadEnhancedMetafile(std::span<const std::uint8_t> data);

}  // namespace rgbhist::metafile
