#include "picture/Icon.h"

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "icon/IconReader.h"

namespace rgbhist::picture {

namespace {

// An icon file is read whole; no real one comes near this size (a directory
// of 256 x 256 images stored as uncompressed DIBs takes about 330 KiB an
// image).
constexpr std::uint64_t kMaxIconFileBytes = std::uint64_t{64} << 20;

}  // namespace

void TIcon::LoadFromStream(base::FileStream& file) {
  if (file.Remaining() > kMaxIconFileBytes) throw base::EInvalidGraphic(base::messages::kIconInvalid);
  const std::vector<std::uint8_t> data = file.ReadRest(kMaxIconFileBytes);
  image_ = icon::DecodeIcon(data);
}

}  // namespace rgbhist::picture
