#include "picture/Metafile.h"

#include <cstdlib>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "metafile/MetafileLimits.h"
#include "metafile/ReadMetafile.h"

namespace rgbhist::picture {

namespace {

constexpr std::int64_t kScreenPixelsPerInch = 96;
constexpr std::int64_t kHundredthMmPerInch = 2540;

// value * numerator / denominator, rounded half away from zero.
int MulDiv(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  const std::int64_t product = value * numerator;
  const std::int64_t rounded = (std::llabs(product) + denominator / 2) / denominator;
  return static_cast<int>(product < 0 ? -rounded : rounded);
}

}  // namespace

void TMetafile::LoadFromStream(base::FileStream& file) {
  // The file's bytes count against the metafile's memory, which they alone
  // may not fill.
  if (file.Remaining() > metafile::limits::kMaxMetafileBytes)
    throw base::EInvalidGraphic(base::messages::kMetafileInvalid);
  const std::vector<std::uint8_t> data = file.ReadRest(metafile::limits::kMaxMetafileBytes);
  LoadFromMemory(data);
}

void TMetafile::LoadFromMemory(std::span<const std::uint8_t> data) {
  auto content = std::make_shared<const metafile::MetafileContent>(metafile::ReadMetafile(data));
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

}  // namespace rgbhist::picture
