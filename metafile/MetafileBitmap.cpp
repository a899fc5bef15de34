/*
 * Reads the DIBs of bitmap records and pattern brushes in two steps. The Read functions check the
 * header and return a source that knows its sizes, so that a caller can account for the memory
 * before DecodeMetafileDib fills any pixels. Decoding then pushes rows through ArgbSink, which
 * converts them into the result. A base::Exception in either step becomes an empty optional. A
 * source only views the pixel bytes, so the record's bytes must outlive it.
 */
#include "metafile/MetafileBitmap.h"

#include <algorithm>
#include <vector>

#include "base/ByteReader.h"
#include "base/Exception.h"
#include "dib/DibInfo.h"
#include "dib/DibPixels.h"
#include "dib/DibRowSink.h"
#include "dib/PixelConversion.h"
#include "metafile/GdiConstants.h"

namespace rgbhist::metafile {

namespace {

// Turns each row the DIB reader hands over into 0xAARRGGBB pixels as soon as
// it is complete, so that decoding holds one row of the file's form besides
// the result.
class ArgbSink : public dib::DibRowSink {
 public:
  ArgbSink(MetafileDib& out, bool keepAlpha) : out_(out), keepAlpha_(keepAlpha) {}

  // Must run before the first RowDone, which uses the layout and both row buffers set up here.
  void Begin(const dib::DibLayout& layout) override {
    layout_ = &layout;
    auto& bitmap = out_.bitmap;
    bitmap.width = layout.width;
    bitmap.height = layout.height;
    // With colour masks the fourth byte need not be alpha, so such a DIB is decoded as opaque even
    // when alpha is asked for.
    bitmap.alpha = keepAlpha_ && layout.bitCount == 32 && !layout.masks;
    const auto width = static_cast<std::size_t>(layout.width);
    bitmap.pixels.resize(width * static_cast<std::size_t>(layout.height));
    row_.resize(layout.stride);
    bgr_.resize(width * 3);
  }
  std::uint8_t* Row(int) override { return row_.data(); }
  void RowDone(int y) override {
    dib::ConvertRowToBgr24(*layout_, row_.data(), bgr_.data());
    auto& bitmap = out_.bitmap;
    const auto width = static_cast<std::size_t>(bitmap.width);
    // The row number places the pixels, so the rows may come in any order.
    std::uint32_t* target = bitmap.pixels.data() + static_cast<std::size_t>(y) * width;
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t alpha = bitmap.alpha ? row_[4 * x + 3] : 0xFF;
      // Premultiplied colour never exceeds its alpha; a file's may.
      auto channel = [&](int i) { return std::min<std::uint32_t>(bgr_[3 * x + static_cast<std::size_t>(i)], alpha); };
      // With alpha 0x80 a blue of 0xFF is cut to 0x80. Without alpha the limit is 0xFF and changes
      // nothing.
      target[x] = (alpha << 24) | (channel(2) << 16) | (channel(1) << 8) | channel(0);
    }
  }
  void End() override {}

 private:
  MetafileDib& out_;
  bool keepAlpha_;
  // Points at the layout given to Begin, which has to live until the last RowDone.
  const dib::DibLayout* layout_ = nullptr;
  std::vector<std::uint8_t> row_;
  std::vector<std::uint8_t> bgr_;
};

}  // namespace

// Widened before multiplying: 40000 by 40000 pixels take 6,400,000,000 bytes, more than 32 bits
// hold.
std::uint64_t MetafileDibSource::PixelBytes() const {
  return std::uint64_t(info.layout.width) * std::uint64_t(info.layout.height) * 4;
}

// Mirrors row_ and bgr_ in ArgbSink; a change to those buffers belongs here too. A stride of 32
// and a width of 10 give 32 + 30 = 62.
std::uint64_t MetafileDibSource::ScratchBytes() const {
  return info.layout.stride + std::uint64_t(info.layout.width) * 3;
}

std::optional<MetafileDibSource> ReadMetafileDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                                                 std::uint32_t usage, std::optional<std::int32_t> rows) {
  if (usage != gdi::DIB_RGB_COLORS) return std::nullopt;
  try {
    base::ByteReader header(info);
    MetafileDibSource source{dib::ReadDibInfo(header), bits, std::uint64_t(info.size()) + bits.size()};
    if (rows) dib::SetDibRows(source.info, *rows);
    return source;
  } catch (const base::Exception&) {
    return std::nullopt;  // not a valid DIB: the record or brush is dropped
  }
}

std::optional<MetafileDibSource> ReadMetafileMonoDib(std::span<const std::uint8_t> info,
                                                     std::span<const std::uint8_t> bits) {
  try {
    base::ByteReader header(info);
    // The table, which DIB_PAL_INDICES leaves out, would start right after
    // the header: none is read.
    const std::uint64_t headerSize = info.size() >= 4 ? base::ByteReader(info).U32() : 0;
    MetafileDibSource source{dib::ReadDibInfo(header, headerSize), bits, std::uint64_t(info.size()) + bits.size()};
    if (source.info.layout.bitCount != 1 || source.info.encoding != dib::DibEncoding::kUncompressed)
      return std::nullopt;
    // Replaces whatever table was read, and only after the DIB is known to be 1-bit, as two
    // entries cover just the pixel values 0 and 1.
    source.info.layout.colorTable = {dib::RgbQuad{0, 0, 0, 0}, dib::RgbQuad{255, 255, 255, 0}};
    return source;
  } catch (const base::Exception&) {
    return std::nullopt;
  }
}

std::optional<MetafileDibSource> ReadMetafilePackedDib(std::span<const std::uint8_t> packed, std::uint32_t usage) {
  if (usage != gdi::DIB_RGB_COLORS) return std::nullopt;
  try {
    base::ByteReader reader(packed);
    MetafileDibSource source{dib::ReadDibInfo(reader), {}, packed.size()};
    // The pixel data follow the colour table, past entries no pixel can
    // address.
    reader.Skip(source.info.skippedTableBytes);
    // By now the reader has passed header, table and surplus entries, so its position is the
    // offset of the first pixel byte.
    source.bits = packed.subspan(reader.Position());
    return source;
  } catch (const base::Exception&) {
    return std::nullopt;
  }
}

std::optional<MetafileDib> DecodeMetafileDib(const MetafileDibSource& source, bool keepAlpha) {
  try {
    MetafileDib out;
    out.bottomUp = !source.info.topDown;
    // The sink writes into out by reference; if decoding throws, the partly filled bitmap is
    // discarded with it.
    ArgbSink sink(out, keepAlpha);
    dib::MemoryPixelSource pixels(source.bits);
    dib::DecodeDibPixels(source.info, source.heldBytes, pixels, sink);
    return out;
  } catch (const base::Exception&) {
    return std::nullopt;
  }
}

}  // namespace rgbhist::metafile
