#pragma once

#include "dib/Dib.h"
#include "dib/DibRowSink.h"

namespace rgbhist::dib {

// Collects a reader's rows into one DibImage: each row is handed out where it
// finally lives, so pixel data are read straight into place.
class DibImageSink : public DibRowSink {
 public:
  // Throws EOutOfMemory when the pixel buffer cannot be had.
  void Begin(const DibLayout& layout) override;
  std::uint8_t* Row(int y) override {
    return image_.pixels.data() + static_cast<std::size_t>(y) * image_.layout.stride;
  }
  void RowDone(int) override {}
  void End() override {}

  DibImage Take() { return std::move(image_); }

 private:
  DibImage image_;
};

}  // namespace rgbhist::dib
