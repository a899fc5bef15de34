#include "icon/IconReader.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/ByteReader.h"
#include "base/GraphicsErrors.h"
#include "dib/BmpFormat.h"
#include "icon/IconDib.h"
#include "icon/IconFormat.h"
#include "icon/PngReader.h"

namespace rgbhist::icon {

namespace {

using namespace ico;

// The size the display asks for: the system's standard icon size.
constexpr int kWantedSize = 32;
// A true-colour display shows every depth up to this one alike.
constexpr int kDisplayBitCount = 32;

struct Candidate {
  std::size_t index = 0;
  int width = 0;
  int height = 0;
  int bitCount = 0;
  std::span<const std::uint8_t> data;
};

bool IsPng(std::span<const std::uint8_t> data) {
  return data.size() >= sizeof kPngSignature &&
         std::equal(std::begin(kPngSignature), std::end(kPngSignature), data.begin());
}

// Colour depth as the image itself states it; the directory's bColorCount
// and wBitCount are often 0, and a cursor keeps its hot spot there.
int StoredBitCount(std::span<const std::uint8_t> data) {
  if (IsPng(data)) return kDisplayBitCount;
  base::ByteReader reader(data);
  if (!reader.Has(16)) return 0;
  const std::uint32_t headerSize = reader.U32();
  reader.Skip(headerSize == dib::bmp::kCoreHeaderSize ? 6 : 10);
  return reader.U16();
}

ICONDIR ReadIconDir(base::ByteReader& reader) {
  ICONDIR dir;
  dir.idReserved = reader.U16();
  dir.idType = reader.U16();
  dir.idCount = reader.U16();
  if (dir.idReserved != 0 || (dir.idType != kTypeIcon && dir.idType != kTypeCursor) || dir.idCount == 0)
    base::Invalid(base::messages::kIconInvalid);
  return dir;
}

ICONDIRENTRY ReadIconDirEntry(base::ByteReader& reader) {
  ICONDIRENTRY entry;
  entry.bWidth = reader.U8();
  entry.bHeight = reader.U8();
  entry.bColorCount = reader.U8();
  entry.bReserved = reader.U8();
  entry.wPlanes = reader.U16();
  entry.wBitCount = reader.U16();
  entry.dwBytesInRes = reader.U32();
  entry.dwImageOffset = reader.U32();
  return entry;
}

// Every entry's image must lie inside the file.
std::vector<Candidate> ReadDirectory(std::span<const std::uint8_t> file) {
  base::ByteReader reader(file);
  const ICONDIR dir = ReadIconDir(reader);
  // The entries are read whole anyway; checking first keeps a short file
  // from sizing the list by its claim.
  if (!reader.Has(std::size_t{dir.idCount} * ICONDIRENTRY::kSize)) throw base::EReadError();
  std::vector<Candidate> candidates(dir.idCount);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const ICONDIRENTRY entry = ReadIconDirEntry(reader);
    const std::size_t offset = entry.dwImageOffset;
    const std::size_t size = entry.dwBytesInRes;
    if (size == 0 || offset > file.size() || size > file.size() - offset) base::Invalid(base::messages::kIconInvalid);
    Candidate& c = candidates[i];
    c.index = i;
    c.width = entry.bWidth == 0 ? 256 : entry.bWidth;
    c.height = entry.bHeight == 0 ? 256 : entry.bHeight;
    c.data = file.subspan(offset, size);
    c.bitCount = std::min(StoredBitCount(c.data), kDisplayBitCount);
  }
  return candidates;
}

// True when `a` suits a 32 x 32 icon on a true-colour display better than
// `b`: nearer in size, then larger (scaling down looks better than up), then
// more colours, then earlier in the directory.
bool SuitsBetter(const Candidate& a, const Candidate& b) {
  const auto distance = [](const Candidate& c) {
    return std::abs(c.width - kWantedSize) + std::abs(c.height - kWantedSize);
  };
  if (distance(a) != distance(b)) return distance(a) < distance(b);
  if (a.width * a.height != b.width * b.height) return a.width * a.height > b.width * b.height;
  if (a.bitCount != b.bitCount) return a.bitCount > b.bitCount;
  return a.index < b.index;
}

}  // namespace

IconImage DecodeIcon(std::span<const std::uint8_t> file) {
  const std::vector<Candidate> candidates = ReadDirectory(file);
  const Candidate& best = *std::min_element(candidates.begin(), candidates.end(), SuitsBetter);
  if (!IsPng(best.data)) return DecodeIconDib(best.data, kMaxIconDimension);
  std::optional<IconImage> image = DecodePng(best.data, kMaxIconDimension);
  if (!image) base::Invalid(base::messages::kIconInvalid);
  return std::move(*image);
}

}  // namespace rgbhist::icon
