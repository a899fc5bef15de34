#pragma once

#include <cstdint>
#include <memory>

#include "dib/Dib.h"
#include "picture/Graphic.h"

namespace rgbhist::picture {

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

// A bitmap whose pixel data are shared between copies under a reference
// count; whichever copy is about to change them takes a private copy first.
class TBitmap : public TGraphic {
 public:
  TBitmap() = default;
  explicit TBitmap(dib::DibImage image);

  TGraphicKind Kind() const override { return TGraphicKind::Bitmap; }
  int Width() const override;
  int Height() const override;
  bool Empty() const override;
  void LoadFromStream(base::FileStream& file) override;

  // Shares the source's pixel data.
  void Assign(const TBitmap& source);

  TPixelFormat PixelFormat() const;
  // Only pf24bit is asked for: it converts the image to 24 bits per pixel
  // (colour table, bit fields and the fourth byte resolved); a bitmap already
  // at 24 bits, or an empty one, is left alone. Other formats are refused with
  // "Invalid pixel format".
  void SetPixelFormat(TPixelFormat format);

  const dib::DibLayout& Layout() const;
  // Row y from the top, after taking a private copy of shared data.
  std::uint8_t* ScanLine(int y);
  // Row y from the top, read-only and without copying.
  const std::uint8_t* ConstScanLine(int y) const;
  // The shared image itself, for drawing; null for an empty bitmap.
  std::shared_ptr<const dib::DibImage> Image() const { return image_; }

 private:
  void CheckRow(int y) const;

  std::shared_ptr<dib::DibImage> image_;
};

}  // namespace rgbhist::picture
