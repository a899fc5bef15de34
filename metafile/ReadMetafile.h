#pragma once

#include <cstdint>
#include <span>

#include "metafile/MetafileRecords.h"

namespace rgbhist::metafile {

// Decodes a whole metafile file: an enhanced metafile, or a Windows metafile
// with the placeable header. Anything else, a Windows metafile without that
// header included, is EInvalidGraphic "Metafile is not valid"; a file cut
// short inside a header is EReadError.
metafile::MetafileContent ReadMetafile(std::span<const std::uint8_t> data);

}  // namespace rgbhist::metafile
