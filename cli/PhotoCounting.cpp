/*
 * Counts the pixels of one photo by letting its reader push decoded rows into a CountingSink.
 * CountPhoto picks the reader by format; the reader announces the picture's size, then each part
 * with its layout and channel order, then that part's rows. A part has its own counter, which is
 * folded into 64-bit totals when the next part begins or when Result is asked for.
 */
#include "cli/PhotoCounting.h"

#include <array>
#include <optional>

#include "base/GraphicsErrors.h"
#include "histogram/ChannelCounter.h"
#include "photo/PhotoRowSink.h"
#include "photo/ReadGifFile.h"
#include "photo/ReadJpegFile.h"
#include "photo/ReadPngFile.h"
#include "photo/ReadTiffFile.h"
#include "photo/ReadWebpFile.h"

namespace rgbhist::cli {

namespace {

// One counter per part, their counts added up as each part ends.
class CountingSink : public photo::PhotoRowSink {
 public:
  void Begin(int width, int height) override {
    // Comes before any counting, so that the narrowing casts in Result cannot overflow.
    histogram::ChannelCounter::CheckPixelCount(width, height);
    result_.width = width;
    result_.height = height;
  }

  void BeginPart(const dib::DibLayout& layout, photo::ChannelOrder order) override {
    // Must run before the two lines below: it still needs the old counter and the old part's
    // order.
    AddPart();
    counter_.emplace(layout);
    order_ = order;
  }

  // Needs a BeginPart first, as counter_ is empty until then.
  void AddRow(const std::uint8_t* row) override { counter_->AddRow(row); }

  // Folds in the last part, which no further BeginPart closes. Without a part the counts are all
  // zero.
  histogram::RasterCounts Result() {
    AddPart();
    histogram::TCountTable* tables[3] = {&result_.counts.Blue, &result_.counts.Green, &result_.counts.Red};
    // The parts hold each pixel once, and the pixels fit a counter.
    for (std::size_t channel = 0; channel < 3; ++channel) {
      for (std::size_t v = 0; v < 256; ++v) (*tables[channel])[v] = static_cast<std::int32_t>(totals_[channel][v]);
    }
    return result_;
  }

 private:
  void AddPart() {
    if (!counter_) return;
    const histogram::TChannelCounts part = counter_->Result();
    // Rows of red first were counted as if blue came first.
    const bool swapped = order_ == photo::ChannelOrder::kRedFirst;
    // Index 0 is blue, 1 green, 2 red, as in Result. With red first, the bytes 10, 20, 30 were
    // counted as blue 10 and red 30, so part.Blue goes to index 2 and part.Red to index 0.
    const histogram::TCountTable* tables[3] = {swapped ? &part.Red : &part.Blue, &part.Green,
                                               swapped ? &part.Blue : &part.Red};
    for (std::size_t channel = 0; channel < 3; ++channel) {
      for (std::size_t v = 0; v < 256; ++v) totals_[channel][v] += static_cast<std::uint64_t>((*tables[channel])[v]);
    }
    // An empty counter marks the part as added, so a second AddPart adds nothing.
    counter_.reset();
  }

  histogram::RasterCounts result_;
  std::optional<histogram::ChannelCounter> counter_;
  photo::ChannelOrder order_ = photo::ChannelOrder::kBlueFirst;
  std::array<std::array<std::uint64_t, 256>, 3> totals_{};
};

}  // namespace

histogram::RasterCounts CountPhoto(base::FileStream& file, photo::PhotoFormat format,
                                   const photo::PhotoLimits& limits) {
  CountingSink sink;
  // No default: a format added to PhotoFormat must be given its reader here.
  switch (format) {
    case photo::PhotoFormat::Png:
      photo::ReadPngFile(file, sink);
      return sink.Result();
    case photo::PhotoFormat::Jpeg:
      photo::ReadJpegFile(file, sink, limits);
      return sink.Result();
    case photo::PhotoFormat::Webp:
      photo::ReadWebpFile(file, sink, limits);
      return sink.Result();
    case photo::PhotoFormat::Tiff:
      photo::ReadTiffFile(file, sink, limits);
      return sink.Result();
    case photo::PhotoFormat::Gif:
      photo::ReadGifFile(file, sink, limits);
      return sink.Result();
    case photo::PhotoFormat::None:
      break;
  }
  throw base::EInvalidGraphic("Not a photo format");
}

}  // namespace rgbhist::cli
