/*
 * Hands the data to the first reader whose signature test accepts them; that reader's exceptions
 * reach the caller, with no second try as the other format.
 */
#include "metafile/ReadMetafile.h"

#include "base/GraphicsErrors.h"
#include "metafile/EmfHeader.h"
#include "metafile/EmfReader.h"
#include "metafile/WmfHeader.h"
#include "metafile/WmfReader.h"

namespace rgbhist::metafile {

metafile::MetafileContent ReadMetafile(std::span<const std::uint8_t> data) {
  if (StartsLikeEmf(data)) return ReadEnhancedMetafile(data);
  if (StartsLikePlaceableWmf(data)) return ReadPlaceableMetafile(data);
  throw base::EInvalidGraphic(base::messages::kMetafileInvalid);
}

}  // namespace rgbhist::metafile
