#include <algorithm>
#include <array>

#include "base/ByteReader.h"
#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "dib/BmpFormat.h"
#include "dib/DibInfo.h"
#include "dib/DibPixels.h"
#include "dib/ReadBmpFile.h"

namespace rgbhist::dib {

namespace {

using namespace bmp;

// The file header, the largest information header, four masks and a full
// 256-entry table: everything read before the pixel data, so it is read at
// once and parsed from memory exactly like a DIB held in memory.
constexpr std::size_t kMaxHeadersBytes =
    BITMAPFILEHEADER::kSize + kLargestHeaderSize + 4 * kMaskSize + 256 * kRgbQuadSize;

class FilePixelSource : public DibPixelSource {
 public:
  explicit FilePixelSource(base::FileStream& file) : file_(file) {}
  std::uint64_t Remaining() const override { return file_.Remaining(); }
  std::size_t Read(std::uint8_t* target, std::size_t count) override { return file_.ReadSome(target, count); }

 private:
  base::FileStream& file_;
};

// Anything but "BM" is no bitmap, however short; a file that ends inside a
// matching header is a read error.
BITMAPFILEHEADER ReadFileHeader(base::ByteReader& reader) {
  const auto start = reader.Bytes(std::min<std::size_t>(reader.Remaining(), 2));
  if ((!start.empty() && start[0] != 'B') || (start.size() == 2 && start[1] != 'M'))
    throw base::EInvalidGraphic(base::messages::kBitmapInvalid);
  reader.Seek(0);
  BITMAPFILEHEADER header;
  header.bfType = reader.U16();
  header.bfSize = reader.U32();
  header.bfReserved1 = reader.U16();
  header.bfReserved2 = reader.U16();
  header.bfOffBits = reader.U32();
  return header;
}

}  // namespace

BmpFilePixels ReadBmpHeaders(base::FileStream& file) {
  const std::uint64_t base = file.Position();
  const std::uint64_t size = file.Remaining();
  std::array<std::uint8_t, kMaxHeadersBytes> headers{};
  const std::size_t got = file.ReadSome(headers.data(), headers.size());
  base::ByteReader reader(std::span<const std::uint8_t>(headers.data(), got));

  const BITMAPFILEHEADER fileHeader = ReadFileHeader(reader);
  BmpFilePixels pixels{ReadDibInfo(reader, fileHeader.bfOffBits), 0, size};

  std::uint64_t pixelsStart = reader.Position();
  if (pixels.info.skippedTableBytes > size - pixelsStart) throw base::EReadError();
  pixelsStart += pixels.info.skippedTableBytes;
  // An offset inside the headers is taken as unset: some writers leave it 0.
  if (fileHeader.bfOffBits >= pixelsStart) {
    if (fileHeader.bfOffBits > size) throw base::EInvalidGraphic(base::messages::kBitmapInvalid);
    pixelsStart = fileHeader.bfOffBits;
  }
  pixels.offset = base + pixelsStart;
  file.Seek(pixels.offset);
  return pixels;
}

void ReadBmpPixels(base::FileStream& file, const BmpFilePixels& pixels, DibRowSink& sink) {
  FilePixelSource source(file);
  DecodeDibPixels(pixels.info, pixels.heldBytes, source, sink);
}

void ReadBmpFile(base::FileStream& file, DibRowSink& sink) { ReadBmpPixels(file, ReadBmpHeaders(file), sink); }

}  // namespace rgbhist::dib
