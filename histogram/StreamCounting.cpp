#include "histogram/StreamCounting.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "dib/DibPixels.h"
#include "dib/ReadBmpFile.h"
#include "histogram/ChannelCounter.h"
#include "histogram/GraphicCounting.h"
#include "histogram/RowBands.h"
#include "picture/FileFormats.h"
#include "picture/Graphic.h"

namespace rgbhist::histogram {

namespace {

// Hands the reader one scratch row and counts it as soon as it is filled.
class CountingSink : public dib::DibRowSink {
 public:
  void Begin(const dib::DibLayout& layout) override {
    counter_.emplace(layout);
    row_.assign(layout.stride, 0);
  }
  std::uint8_t* Row(int) override { return row_.data(); }
  void RowDone(int) override { counter_->AddRow(row_.data()); }
  void End() override {}

  TChannelCounts Result() { return counter_ ? counter_->Result() : TChannelCounts{}; }

 private:
  std::optional<ChannelCounter> counter_;
  std::vector<std::uint8_t> row_;
};

// Rows are read this many bytes at a time (at least one row): few enough
// reads for their cost to vanish, and a buffer that stays in the cache.
constexpr std::size_t kReadBytes = std::size_t{256} << 10;

// Uncompressed rows straight from the file, each band read by its own thread
// into its own buffer and counted in place: every byte is copied once, from
// the file into that buffer. Rows are counted in the file's order; whether
// the picture is stored top row first does not change the counts.
TChannelCounts CountUncompressedRows(const base::FileStream& file, const dib::BmpFilePixels& pixels) {
  const dib::DibLayout& layout = pixels.info.layout;
  if (file.Size() - pixels.offset < dib::UncompressedBytesNeeded(pixels.info)) throw base::EReadError();
  const std::size_t stride = layout.stride;
  const std::size_t lastRowBytes = dib::RowPixelBytes(layout);
  const int chunkRows = static_cast<int>(std::max<std::size_t>(1, kReadBytes / std::max<std::size_t>(stride, 1)));
  return CountRowsInBands(layout, ChannelCounter::Pixels::kAll, PlanBands(pixels.info.imageBytes),
                          [&](ChannelCounter& counter, int firstRow, int rowCount) {
                            // Not zeroed: every byte counted is read, or set, first.
                            const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(
                                static_cast<std::size_t>(std::min(chunkRows, rowCount)) * stride);
                            for (int row = firstRow; row < firstRow + rowCount;) {
                              const int rows = std::min(chunkRows, firstRow + rowCount - row);
                              const std::size_t bytes = static_cast<std::size_t>(rows) * stride;
                              const std::size_t got = file.ReadAt(
                                  buffer.get(), bytes, pixels.offset + static_cast<std::uint64_t>(row) * stride);
                              if (got < bytes) {
                                // Only the file's last row may lack its padding; a
                                // file cut while it is read ends here.
                                if (row + rows != layout.height || got < bytes - stride + lastRowBytes)
                                  throw base::EReadError();
                                std::memset(buffer.get() + got, 0, bytes - got);
                              }
                              for (int i = 0; i < rows; ++i)
                                counter.AddRow(buffer.get() + static_cast<std::size_t>(i) * stride);
                              row += rows;
                            }
                          });
}

}  // namespace

RasterCounts CountBitmapStream(base::FileStream& file) {
  const dib::BmpFilePixels pixels = dib::ReadBmpHeaders(file);
  const dib::DibLayout& layout = pixels.info.layout;
  RasterCounts result{{}, layout.width, layout.height};
  if (pixels.info.encoding == dib::DibEncoding::kUncompressed && file.CanReadAt()) {
    result.counts = CountUncompressedRows(file, pixels);
    return result;
  }
  CountingSink sink;
  dib::ReadBmpPixels(file, pixels, sink);
  result.counts = sink.Result();
  return result;
}

RasterCounts CountFile(base::FileStream& file, const std::string& fileName,
                       const picture::MetafileRasterizer& rasterizer) {
  std::unique_ptr<picture::TGraphic> graphic = picture::TFileFormatsList::Instance().ForFile(fileName).create();
  if (graphic->Kind() == picture::TGraphicKind::Bitmap) return CountBitmapStream(file);
  // Icons and metafiles are small on disk: they are loaded whole, as the
  // window loads them, and counted by the window's own counting.
  graphic->LoadFromStream(file);
  return CountGraphic(*graphic, rasterizer);
}

RasterCounts CountFile(const std::string& fileName, const picture::MetafileRasterizer& rasterizer) {
  // An unknown extension fails before anything is opened, as in the window.
  picture::TFileFormatsList::Instance().ForFile(fileName);
  base::FileStream file(fileName);
  return CountFile(file, fileName, rasterizer);
}

}  // namespace rgbhist::histogram
