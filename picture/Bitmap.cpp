/*
 * Holds a picture as a device-independent bitmap that several TBitmap objects can share until one
 * of them is written to. Assign copies only the pointer, and ScanLine makes a private copy of the
 * pixels first if another bitmap still holds them. Loading and converting build a complete new
 * image and then swap it in, so a failure part way leaves the old picture in place. A bitmap
 * without an image acts as one of 0 x 0 pixels.
 */
#include "picture/Bitmap.h"

#include <algorithm>
#include <limits>

#include "base/GraphicsErrors.h"
#include "dib/DibImageSink.h"
#include "dib/PixelBuffer.h"
#include "dib/PixelConversion.h"
#include "dib/ReadBmpFile.h"

namespace rgbhist::picture {

namespace {

// Layout() returns a reference, so the layout of a bitmap without an image must outlive the call.
const dib::DibLayout kEmptyLayout{};

// The 24-bit image a conversion builds; failing to get its memory is the
// graphics layer running out of resources.
dib::DibImage Make24BitImage(int width, int height) {
  dib::DibImage image;
  image.layout.width = width;
  image.layout.height = height;
  image.layout.bitCount = 24;
  const std::optional<std::size_t> stride = dib::DibStride(width, 24);
  // Dividing first keeps stride times height from wrapping around in the allocation below. The
  // height must not be zero; SetPixelFormat returns early for an empty bitmap.
  if (!stride || *stride > std::numeric_limits<std::size_t>::max() / static_cast<std::size_t>(height))
    throw base::EOutOfResources();
  image.layout.stride = *stride;
  try {
    dib::AllocatePixels(image.pixels, *stride * static_cast<std::size_t>(height));
  } catch (const base::EOutOfMemory&) {
    throw base::EOutOfResources();
  }
  return image;
}

std::shared_ptr<dib::DibImage> PrivateCopy(const dib::DibImage& shared) {
  auto copy = std::make_shared<dib::DibImage>();
  copy->layout = shared.layout;
  dib::AllocatePixels(copy->pixels, shared.pixels.size());
  std::copy(shared.pixels.begin(), shared.pixels.end(), copy->pixels.begin());
  return copy;
}

}  // namespace

TBitmap::TBitmap(dib::DibImage image) : image_(std::make_shared<dib::DibImage>(std::move(image))) {}

int TBitmap::Width() const { return image_ ? image_->layout.width : 0; }

int TBitmap::Height() const { return image_ ? image_->layout.height : 0; }

bool TBitmap::Empty() const { return Width() == 0 || Height() == 0; }

void TBitmap::LoadFromStream(base::FileStream& file) {
  dib::DibImageSink sink;
  dib::ReadBmpFile(file, sink);
  image_ = std::make_shared<dib::DibImage>(sink.Take());
}

void TBitmap::Assign(const TBitmap& source) { image_ = source.image_; }

TPixelFormat TBitmap::PixelFormat() const {
  if (Empty()) return TPixelFormat::pfDevice;
  const dib::DibLayout& layout = image_->layout;
  switch (layout.bitCount) {
    case 1:
      return TPixelFormat::pf1bit;
    case 4:
      return TPixelFormat::pf4bit;
    case 8:
      return TPixelFormat::pf8bit;
    case 16:
      // Without masks, 16 bits count as five per colour. Masks F800, 07E0 and 001F give green six
      // bits and so pf16bit; other layouts are pfCustom.
      if (!layout.masks ||
          (layout.masks->red == 0x7C00 && layout.masks->green == 0x03E0 && layout.masks->blue == 0x001F))
        return TPixelFormat::pf15bit;
      if (layout.masks->red == 0xF800 && layout.masks->green == 0x07E0 && layout.masks->blue == 0x001F)
        return TPixelFormat::pf16bit;
      return TPixelFormat::pfCustom;
    case 24:
      return TPixelFormat::pf24bit;
    case 32:
      if (!layout.masks ||
          (layout.masks->red == 0xFF0000 && layout.masks->green == 0xFF00 && layout.masks->blue == 0xFF))
        return TPixelFormat::pf32bit;
      return TPixelFormat::pfCustom;
    default:
      // 2 bits per pixel has no format of its own.
      return TPixelFormat::pfCustom;
  }
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format != TPixelFormat::pf24bit) throw base::EInvalidGraphic(base::messages::kInvalidPixelFormat);
  if (Empty() || image_->layout.bitCount == 24) return;
  // Refers into image_, which therefore may be replaced only after the last row is converted.
  const dib::DibImage& source = *image_;
  dib::DibImage converted = Make24BitImage(source.layout.width, source.layout.height);
  for (int y = 0; y < source.layout.height; ++y) {
    const auto row = static_cast<std::size_t>(y);
    dib::ConvertRowToBgr24(source.layout, source.pixels.data() + row * source.layout.stride,
                           converted.pixels.data() + row * converted.layout.stride);
  }
  // Another bitmap still sharing the old image keeps it.
  image_ = std::make_shared<dib::DibImage>(std::move(converted));
}

const dib::DibLayout& TBitmap::Layout() const { return image_ ? image_->layout : kEmptyLayout; }

// The pointer is for writing, so ask for it again after an Assign from this bitmap: writing
// through an older one would change both pictures.
std::uint8_t* TBitmap::ScanLine(int y) {
  CheckRow(y);
  if (image_.use_count() > 1) image_ = PrivateCopy(*image_);
  return image_->pixels.data() + static_cast<std::size_t>(y) * image_->layout.stride;
}

// Reading never separates shared images, so no copy is made here.
const std::uint8_t* TBitmap::ConstScanLine(int y) const {
  CheckRow(y);
  return image_->pixels.data() + static_cast<std::size_t>(y) * image_->layout.stride;
}

// With no image Height() is 0 and every row is refused, which lets both callers use image_ without
// a null check. A height of 10 admits rows 0 to 9.
void TBitmap::CheckRow(int y) const {
  if (y < 0 || y >= Height()) throw base::EInvalidGraphicOperation(base::messages::kScanLineOutOfRange);
}

}  // namespace rgbhist::picture
