#include "dib/DibImageSink.h"

#include "dib/PixelBuffer.h"

namespace rgbhist::dib {

void DibImageSink::Begin(const DibLayout& layout) {
  image_.layout = layout;
  // The reader has checked that stride * height fits in size_t.
  AllocatePixels(image_.pixels, layout.stride * static_cast<std::size_t>(layout.height));
}

}  // namespace rgbhist::dib
