/*
 * Turns metafile bytes into parsed content and a size in pixels. LoadFromStream reads the rest of
 * the file, up to a limit, for LoadFromMemory, which parses it through ReadMetafile. The content's
 * frame then gives width and height, scaled according to the metafile's kind.
 */
#include "graphics/Metafile.h"

#include <cstdlib>

#include "graphics/EmfHeader.h"
#include "graphics/EmfReader.h"
#include "graphics/FileStream.h"
#include "graphics/GraphicsErrors.h"
#include "graphics/MetafileLimits.h"
#include "graphics/WmfHeader.h"
#include "graphics/WmfReader.h"

namespace {

constexpr std::int64_t kScreenPixelsPerInch = 96;
constexpr std::int64_t kHundredthMmPerInch = 2540;

// value * numerator / denominator, rounded half away from zero.
int MulDiv(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  const std::int64_t product = value * numerator;
  // Half the denominator is added to the magnitude because integer division drops the fraction:
  // 1000 * 96 / 2540 becomes (96000 + 1270) / 2540 = 38.
  const std::int64_t rounded = (std::llabs(product) + denominator / 2) / denominator;
  return static_cast<int>(product < 0 ? -rounded : rounded);
}

}  // namespace

metafile::MetafileContent ReadMetafile(std::span<const std::uint8_t> data) {
  if (StartsLikeEmf(data)) return ReadEnhancedMetafile(data);
  if (StartsLikePlaceableWmf(data)) return ReadPlaceableMetafile(data);
  throw EInvalidGraphic(graphics_messages::kMetafileInvalid);
}

void TMetafile::LoadFromStream(FileStream& file) {
  // Refused before the read, so that an oversized file is not brought into memory.
  if (file.Remaining() > metafile_limits::kMaxFileBytes) throw EInvalidGraphic(graphics_messages::kMetafileInvalid);
  const std::vector<std::uint8_t> data = file.ReadRest(metafile_limits::kMaxFileBytes);
  LoadFromMemory(data);
}

void TMetafile::LoadFromMemory(std::span<const std::uint8_t> data) {
  // A throw here comes before any member changes, so a failed load keeps the previous size and
  // content.
  auto content = std::make_shared<const metafile::MetafileContent>(ReadMetafile(data));
  const metafile::Rect& frame = content->frame;
  // Frame and box are ordered (left <= right, top <= bottom) and 32-bit, so
  // their extents fit in 64 bits and the pixel sizes in an int.
  const std::int64_t cx = std::int64_t{frame.right} - frame.left;
  const std::int64_t cy = std::int64_t{frame.bottom} - frame.top;
  if (content->kind == metafile::MetafileKind::Enhanced) {
    width_ = MulDiv(cx, kScreenPixelsPerInch, kHundredthMmPerInch);
    height_ = MulDiv(cy, kScreenPixelsPerInch, kHundredthMmPerInch);
  } else {
    width_ = MulDiv(cx, kScreenPixelsPerInch, content->unitsPerInch);
    height_ = MulDiv(cy, kScreenPixelsPerInch, content->unitsPerInch);
  }
  content_ = std::move(content);
}
