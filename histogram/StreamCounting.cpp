#include "histogram/StreamCounting.h"

#include <memory>
#include <optional>
#include <vector>

#include "base/FileStream.h"
#include "dib/ReadBmpFile.h"
#include "histogram/ChannelCounter.h"
#include "histogram/GraphicCounting.h"
#include "picture/FileFormats.h"
#include "picture/Graphic.h"

namespace {

// Hands the reader one scratch row and counts it as soon as it is filled.
class CountingSink : public DibRowSink {
 public:
  void Begin(const DibLayout& layout) override {
    counter_.emplace(layout);
    row_.assign(layout.stride, 0);
    width_ = layout.width;
    height_ = layout.height;
  }
  std::uint8_t* Row(int) override { return row_.data(); }
  void RowDone(int) override { counter_->AddRow(row_.data()); }
  void End() override {}

  TChannelCounts Result() const { return counter_ ? counter_->Result() : TChannelCounts{}; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  std::optional<ChannelCounter> counter_;
  std::vector<std::uint8_t> row_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace

FileCounts CountFile(const std::string& fileName, const MetafileRasterizer& rasterizer) {
  std::unique_ptr<TGraphic> graphic = TFileFormatsList::Instance().ForFile(fileName).create();
  FileStream file(fileName);
  if (graphic->Kind() != TGraphicKind::Bitmap) {
    // Icons and metafiles are small on disk: they are loaded whole, as the
    // window loads them, and counted by the window's own counting.
    graphic->LoadFromStream(file);
    const GraphicCounts counted = CountGraphic(*graphic, rasterizer);
    return {counted.counts, counted.width, counted.height, counted.cutShort};
  }
  FileCounts result;
  CountingSink sink;
  ReadBmpFile(file, sink);
  result.counts = sink.Result();
  result.width = sink.Width();
  result.height = sink.Height();
  return result;
}
