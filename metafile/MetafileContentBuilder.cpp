/*
 * Collects what the record decoders read into one MetafileContent, with variable-length data in
 * shared pools that records address by Span or index. The Read methods check the count and the
 * bytes present before they append, and take back what they added if a later check fails. Growth
 * is charged to memory_ first, so that a file's claims are measured before memory is taken. Handle
 * slots are resolved to object indices while records are being read, which means records must
 * arrive in file order. Finish hands the content over and ends the builder's use.
 */
#include "metafile/MetafileContentBuilder.h"

#include <algorithm>
#include <limits>
#include <string>
#include <variant>

#include "base/GraphicsErrors.h"
#include "metafile/GdiConstants.h"
#include "metafile/MetafileBitmap.h"
#include "metafile/MetafileLimits.h"

namespace rgbhist::metafile {

namespace {

// The stock objects GDI keeps for every device context, by StockObject number.
std::vector<GdiObject> StockObjects() {
  auto solid = [](ColorRef color) { return LogBrush{gdi::BS_SOLID, color, 0, -1}; };
  auto pen = [](std::uint32_t style, ColorRef color) { return LogPen{style, 0, color, {}}; };
  auto font = [](std::uint8_t pitchAndFamily) {
    LogFont f;
    f.pitchAndFamily = pitchAndFamily;
    return f;
  };
  // 0x30 | 0x01 = 0x31: the family in the high nibble, the pitch in the low bits.
  const std::uint8_t fixed = gdi::FF_MODERN | gdi::FIXED_PITCH;
  // The position in this list is the stock object number, so the two unused places need their
  // fillers: without the one at 9, every later font and pen would move down by one.
  return {solid(0xFFFFFF),
          solid(0xC0C0C0),
          solid(0x808080),
          solid(0x404040),
          solid(0x000000),
          LogBrush{gdi::BS_NULL, 0, 0, -1},
          pen(gdi::PS_SOLID, 0xFFFFFF),
          pen(gdi::PS_SOLID, 0x000000),
          pen(gdi::PS_NULL, 0),
          OtherObject{},  // 9 is no stock object
          font(fixed),
          font(fixed),
          font(gdi::FF_SWISS),
          font(gdi::FF_SWISS),
          font(gdi::FF_SWISS),
          OtherObject{},  // DEFAULT_PALETTE
          font(fixed),
          font(gdi::FF_SWISS),
          solid(0xFFFFFF),  // DC_BRUSH, whose colour no record here sets
          pen(gdi::PS_SOLID, 0x000000)};
}

// 0x93 takes kHigh[19], the left double quote 0x201C; 0xE9 lies outside the table and stays
// 0x00E9.
char16_t Windows1252(std::uint8_t byte) {
  // 0x80..0x9F are the code page's additions to Latin-1; unassigned ones stay.
  static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                         0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
  return static_cast<char16_t>(byte);
}

// Appends nothing itself: it describes what the caller has added since start. A pool grown from 10
// to 14 elements gives {10, 4}. The narrowing casts rely on the caller having passed Fits.
template <typename Pool>
Span Append(Pool& pool, std::size_t start) {
  return Span{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(pool.size() - start)};
}

}  // namespace

// The stock objects go in before any other, so that their indices equal their stock numbers, which
// Stock relies on. They take no handle slots.
MetafileContentBuilder::MetafileContentBuilder(MetafileKind kind, std::uint32_t objectSlots, std::uint64_t fileBytes)
    : memory_(fileBytes), slotCount_(std::min(objectSlots, limits::kMaxObjectSlots)) {
  content_.kind = kind;
  content_.fileBytes = fileBytes;
  for (GdiObject& object : StockObjects()) AddObject(std::move(object));
}

// Dividing what is left by the record size avoids the overflow that multiplying a huge count could
// cause. A count that is too large is no error: Add makes room record by record.
void MetafileContentBuilder::ExpectRecords(std::uint64_t count) {
  // A header may claim any number: room is made only for what fits.
  if (count <= memory_.Left() / sizeof(MetafileRecord)) memory_.Grow(content_.records, count);
}

void MetafileContentBuilder::Add(const MetafileRecord& record) {
  memory_.Grow(content_.records, 1);
  content_.records.push_back(record);
}

// Moves the content out, so nothing may be added or looked up afterwards.
MetafileContent MetafileContentBuilder::Finish() { return std::move(content_); }

// Keeps start and length of a Span within 32 bits. The count is subtracted from the maximum, not
// added to the pool size, so the test itself can't wrap: for a count of 4 the pool may hold at
// most 4,294,967,291 elements.
bool MetafileContentBuilder::Fits(std::size_t poolSize, std::uint32_t count) const {
  return count <= limits::kMaxPointsPerRecord && poolSize <= std::numeric_limits<std::uint32_t>::max() - count;
}

// Both checks come before any change, so a refusal leaves pool and reader as they were. A count of
// 0 is valid and gives an empty Span, which differs from nothing.
std::optional<Span> MetafileContentBuilder::ReadPointsL(base::ByteReader& reader, std::uint32_t count) {
  auto& pool = content_.points;
  if (!Fits(pool.size(), count) || !reader.Has(std::size_t{count} * 8)) return std::nullopt;
  memory_.Grow(pool, count);
  const std::size_t start = pool.size();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int32_t x = reader.I32();
    pool.push_back(Point{x, reader.I32()});
  }
  return Append(pool, start);
}

// The 16-bit coordinates are sign-extended into the same pool as the 32-bit ones: 0xFFFF becomes
// -1. After this a Span no longer tells which form the file used.
std::optional<Span> MetafileContentBuilder::ReadPointsS(base::ByteReader& reader, std::uint32_t count) {
  auto& pool = content_.points;
  if (!Fits(pool.size(), count) || !reader.Has(std::size_t{count} * 4)) return std::nullopt;
  memory_.Grow(pool, count);
  const std::size_t start = pool.size();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int32_t x = reader.I16();
    pool.push_back(Point{x, reader.I16()});
  }
  return Append(pool, start);
}

// Besides the Span, total returns the sum, which is the number of points the polygons claim:
// counts 3, 4 and 5 give 12. The sum is not compared with the record here, and total is left
// untouched on failure.
std::optional<Span> MetafileContentBuilder::ReadPolyCounts(base::ByteReader& reader, std::uint32_t count, int bytesEach,
                                                           std::uint64_t& total) {
  auto& pool = content_.polyCounts;
  if (!Fits(pool.size(), count) || !reader.Has(std::size_t{count} * static_cast<std::size_t>(bytesEach)))
    return std::nullopt;
  memory_.Grow(pool, count);
  const std::size_t start = pool.size();
  total = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t n = bytesEach == 2 ? reader.U16() : reader.U32();
    total += n;  // at most 2^22 values below 2^32: no overflow
    pool.push_back(n);
  }
  return Append(pool, start);
}

std::optional<Span> MetafileContentBuilder::ReadPointTypes(base::ByteReader& reader, std::uint32_t count) {
  auto& pool = content_.pointTypes;
  if (!Fits(pool.size(), count) || !reader.Has(count)) return std::nullopt;
  memory_.Grow(pool, count);
  const std::size_t start = pool.size();
  auto bytes = reader.Bytes(count);
  pool.insert(pool.end(), bytes.begin(), bytes.end());
  return Append(pool, start);
}

std::optional<Span> MetafileContentBuilder::ReadRegionData(base::ByteReader& reader) {
  // RegionDataHeader: Size (32), Type (RDH_RECTANGLES = 1), CountRects,
  // RgnSize, Bounds; then the rectangles.
  if (!reader.Has(32)) return std::nullopt;
  const std::uint32_t headerSize = reader.U32();
  const std::uint32_t type = reader.U32();
  const std::uint32_t count = reader.U32();
  // RgnSize and Bounds: with the three fields before them, the 32 bytes checked above.
  reader.Skip(4 + 16);
  // The test for less than 32 must come first: 28 - 32 would wrap to 4,294,967,292 in the
  // subtraction that follows.
  if (headerSize < 32 || type != 1 || count > limits::kMaxRegionRects || !reader.Has(headerSize - 32))
    return std::nullopt;
  // Passes any extra header bytes, so that the rectangles are read from where the header says it
  // ends.
  reader.Skip(headerSize - 32);
  auto& pool = content_.rects;
  if (!Fits(pool.size(), count) || !reader.Has(std::size_t{count} * 16)) return std::nullopt;
  memory_.Grow(pool, count);
  const std::size_t start = pool.size();
  for (std::uint32_t i = 0; i < count; ++i) {
    Rect r;
    r.left = reader.I32();
    r.top = reader.I32();
    r.right = reader.I32();
    r.bottom = reader.I32();
    pool.push_back(r);
  }
  return Append(pool, start);
}

// Turns each scan into rectangles that share its top and bottom. Unlike the other readers it can't
// check everything in advance, because a scan's length is known only once its count is read; a bad
// scan therefore takes back the rectangles of the scans before it.
std::optional<Span> MetafileContentBuilder::ReadWmfRegion(base::ByteReader& reader) {
  // nextInChain, ObjectType (6), ObjectCount, RegionSize, ScanCount, maxScan,
  // Bounds; then the scans: Count, Top, Bottom, Count / 2 (left, right)
  // pairs, Count again.
  if (!reader.Has(22)) return std::nullopt;
  reader.Skip(2);
  const std::uint16_t type = reader.U16();
  reader.Skip(6);
  const std::uint16_t scans = reader.U16();
  reader.Skip(2 + 8);
  if (type != 6) return std::nullopt;
  auto& pool = content_.rects;
  const std::size_t start = pool.size();
  std::uint64_t total = 0;
  for (std::uint16_t i = 0; i < scans; ++i) {
    if (!reader.Has(6)) {
      pool.resize(start);
      return std::nullopt;
    }
    const std::uint16_t count = reader.U16();
    const std::int32_t top = reader.I16();
    const std::int32_t bottom = reader.I16();
    total += count / 2;
    // The count is of x values, so it has to be even. A count of 4 means two rectangles and needs
    // 4 * 2 + 2 = 10 more bytes, the last two for the repeated count. The total runs over all
    // scans and is tested against start, because the whole region becomes one Span.
    if (count % 2 != 0 || total > limits::kMaxRegionRects || !Fits(start, static_cast<std::uint32_t>(total)) ||
        !reader.Has(std::size_t{count} * 2 + 2)) {
      pool.resize(start);
      return std::nullopt;
    }
    memory_.Grow(pool, count / 2);
    for (std::uint16_t k = 0; k < count / 2; ++k) {
      Rect r;
      r.left = reader.I16();
      r.right = reader.I16();
      r.top = top;
      r.bottom = bottom;
      pool.push_back(r);
    }
    reader.Skip(2);  // Count2
  }
  return Append(pool, start);
}

// A count above the limit is cut, not refused, so the Span may be shorter than asked and the
// reader then stops inside the text.
std::optional<Span> MetafileContentBuilder::ReadTextW(base::ByteReader& reader, std::uint32_t count) {
  auto& pool = content_.text;
  count = std::min(count, limits::kMaxTextChars);
  if (!Fits(pool.size(), count) || !reader.Has(std::size_t{count} * 2)) return std::nullopt;
  memory_.Grow(pool, count);
  const std::size_t start = pool.size();
  for (std::uint32_t i = 0; i < count; ++i) pool.push_back(static_cast<char16_t>(reader.U16()));
  return Append(pool, start);
}

// Each byte becomes exactly one UTF-16 unit, so the Span's length matches the bytes read and
// per-character spacing stays in step.
std::optional<Span> MetafileContentBuilder::ReadTextA(base::ByteReader& reader, std::uint32_t count) {
  auto& pool = content_.text;
  count = std::min(count, limits::kMaxTextChars);
  if (!Fits(pool.size(), count) || !reader.Has(count)) return std::nullopt;
  memory_.Grow(pool, count);
  const std::size_t start = pool.size();
  for (std::uint8_t byte : reader.Bytes(count)) pool.push_back(Windows1252(byte));
  return Append(pool, start);
}

// The count is of entries, not characters. Entries of 2 bytes are sign-extended, so negative
// spacing survives.
std::optional<Span> MetafileContentBuilder::ReadDx(base::ByteReader& reader, std::uint32_t count, int bytesEach) {
  auto& pool = content_.dx;
  if (!Fits(pool.size(), count) || !reader.Has(std::size_t{count} * static_cast<std::size_t>(bytesEach)))
    return std::nullopt;
  memory_.Grow(pool, count);
  const std::size_t start = pool.size();
  for (std::uint32_t i = 0; i < count; ++i) pool.push_back(bytesEach == 2 ? reader.I16() : reader.I32());
  return Append(pool, start);
}

// Has its own limit on entries besides the one in Fits.
std::optional<Span> MetafileContentBuilder::ReadDashes(base::ByteReader& reader, std::uint32_t count) {
  auto& pool = content_.dashes;
  if (count > limits::kMaxDashEntries || !Fits(pool.size(), count) || !reader.Has(std::size_t{count} * 4))
    return std::nullopt;
  memory_.Grow(pool, count);
  const std::size_t start = pool.size();
  for (std::uint32_t i = 0; i < count; ++i) pool.push_back(reader.U32());
  return Append(pool, start);
}

// A vertex is 16 bytes: two 32-bit coordinates and four 16-bit channels, of which alpha is passed
// over but still has to be present.
std::optional<Span> MetafileContentBuilder::ReadVertices(base::ByteReader& reader, std::uint32_t count) {
  auto& pool = content_.vertices;
  if (!Fits(pool.size(), count) || !reader.Has(std::size_t{count} * 16)) return std::nullopt;
  memory_.Grow(pool, count);
  const std::size_t start = pool.size();
  for (std::uint32_t i = 0; i < count; ++i) {
    TriVertex v;
    v.point.x = reader.I32();
    v.point.y = reader.I32();
    v.red = reader.U16();
    v.green = reader.U16();
    v.blue = reader.U16();
    reader.Skip(2);  // Alpha
    pool.push_back(v);
  }
  return Append(pool, start);
}

std::optional<Span> MetafileContentBuilder::ReadVertexIndices(base::ByteReader& reader, std::uint32_t figures,
                                                              std::uint32_t perFigure, std::uint32_t vertexCount) {
  auto& pool = content_.vertexIndices;
  // Bounded before the multiplication, so that with a small perFigure the product can't wrap: 2^22
  // figures of 3 indices are 12,582,912. Fits then limits the product as well.
  if (figures > limits::kMaxPointsPerRecord) return std::nullopt;
  const std::uint32_t count = figures * perFigure;
  if (!Fits(pool.size(), count) || !reader.Has(std::size_t{count} * 4)) return std::nullopt;
  memory_.Grow(pool, count);
  const std::size_t start = pool.size();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t index = reader.U32();
    // One index out of range drops the whole list, so a returned Span holds only indices below
    // vertexCount. With no vertices, any index is refused.
    if (index >= vertexCount) {
      pool.resize(start);
      return std::nullopt;
    }
    pool.push_back(index);
  }
  return Append(pool, start);
}

std::optional<MetafileContentBuilder::DibRef> MetafileContentBuilder::AddDib(std::span<const std::uint8_t> info,
                                                                             std::span<const std::uint8_t> bits,
                                                                             std::uint32_t usage, bool keepAlpha,
                                                                             std::optional<std::int32_t> bandRows) {
  return Keep(ReadMetafileDib(info, bits, usage, bandRows), keepAlpha);
}

std::optional<MetafileContentBuilder::DibRef> MetafileContentBuilder::AddPackedDib(std::span<const std::uint8_t> packed,
                                                                                   std::uint32_t usage) {
  return Keep(ReadMetafilePackedDib(packed, usage), false);
}

std::optional<MetafileContentBuilder::DibRef> MetafileContentBuilder::AddMonoDib(std::span<const std::uint8_t> info,
                                                                                 std::span<const std::uint8_t> bits) {
  return Keep(ReadMetafileMonoDib(info, bits), false);
}

// Converts a source rectangle counted from the bottom row to one counted from the top. With height
// 100, y 10 and cy 30 the top is 100 - 10 - 30 = 60. The sum is made in 64 bits and clamped
// because extreme y and cy values would overflow 32.
std::int32_t MetafileContentBuilder::DibRef::SourceTop(std::int32_t y, std::int32_t cy) const {
  if (!bottomUp) return y;
  const std::int64_t top = std::int64_t{height} - y - cy;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(top, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

std::optional<MetafileContentBuilder::DibRef> MetafileContentBuilder::Keep(
    const std::optional<MetafileDibSource>& source, bool keepAlpha) {
  if (!source) return std::nullopt;
  memory_.Grow(content_.bitmaps, 1);
  // Charged before a pixel is decoded: the pixels stay, the scratch goes.
  memory_.Charge(source->PixelBytes() + source->ScratchBytes());
  std::optional<MetafileDib> dib = DecodeMetafileDib(*source, keepAlpha);
  // A 100 by 50 DIB with a stride of 300 is charged 20,000 for pixels and 600 for scratch. Success
  // gives back the 600, failure all 20,600, since no pixels are kept then.
  memory_.Release(source->ScratchBytes() + (dib ? 0 : source->PixelBytes()));
  if (!dib) return std::nullopt;
  const int height = dib->bitmap.height;
  content_.bitmaps.push_back(std::move(dib->bitmap));
  return DibRef{static_cast<std::int32_t>(content_.bitmaps.size() - 1), height, dib->bottomUp};
}

// Objects are only ever appended here, so an index stays valid after its slot is deleted or
// reused.
std::uint32_t MetafileContentBuilder::AddObject(GdiObject object) {
  memory_.Grow(content_.objects, 1);
  // A face name past the string's own storage takes memory of its own.
  if (const auto* font = std::get_if<LogFont>(&object); font && font->faceName.capacity() > std::u16string().capacity())
    memory_.Charge((font->faceName.capacity() + 1) * sizeof(char16_t));
  content_.objects.push_back(std::move(object));
  return static_cast<std::uint32_t>(content_.objects.size() - 1);
}

// For files that name the slot themselves; slot 0 is refused. A first create at 3 makes four
// slots, with 0 to 2 left at -1 and not listed as free. A slot still in use simply points to the
// new object.
void MetafileContentBuilder::CreateAt(std::uint32_t slot, GdiObject object) {
  if (slot == 0 || slot >= slotCount_) return;
  if (slot >= slots_.size()) slots_.resize(slot + 1, -1);
  freeSlots_.erase(slot);
  slots_[slot] = static_cast<std::int32_t>(AddObject(std::move(object)));
}

// For files that don't name the slot: the number follows from the creates and deletes so far.
// Three creates take 0, 1 and 2; after Delete(1) the next one takes 1. A create that never got
// here would shift the numbers of later objects.
void MetafileContentBuilder::CreateInFreeSlot(GdiObject object) {
  std::uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = *freeSlots_.begin();
    freeSlots_.erase(freeSlots_.begin());
  } else {
    // With every slot taken the object is dropped and the table stays as it is.
    if (slots_.size() >= slotCount_) return;
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back(-1);
  }
  slots_[slot] = static_cast<std::int32_t>(AddObject(std::move(object)));
}

// An empty or unknown slot is ignored, which keeps a repeated delete from listing it as free. The
// object itself stays in the content for records that already refer to it.
void MetafileContentBuilder::Delete(std::uint32_t slot) {
  if (slot >= slots_.size() || slots_[slot] < 0) return;
  slots_[slot] = -1;
  freeSlots_.insert(slot);
}

std::optional<std::uint32_t> MetafileContentBuilder::Lookup(std::uint32_t slot) const {
  if (slot >= slots_.size() || slots_[slot] < 0) return std::nullopt;
  return static_cast<std::uint32_t>(slots_[slot]);
}

// The number is returned as the index, which holds only because the constructor added the stock
// objects first.
std::optional<std::uint32_t> MetafileContentBuilder::Stock(std::uint32_t stockObject) {
  if (stockObject >= gdi::kStockObjectCount || stockObject == 9) return std::nullopt;
  return stockObject;
}

// Saves past the limit are counted but not recorded, so that later restores still pair with the
// right save.
void MetafileContentBuilder::SaveDC() {
  if (depth_ < limits::kMaxSaveDepth) Add(metafile::SaveDC{});
  ++depth_;
}

void MetafileContentBuilder::RestoreDC(std::int32_t savedDC) {
  // A negative number counts back from the current depth, a positive one names a level. At depth
  // 3, -1 gives target 2 and 1 gives target 0. Zero, and levels not saved, are ignored.
  std::int64_t target = savedDC < 0 ? std::int64_t{depth_} + savedDC : std::int64_t{savedDC} - 1;
  if (savedDC == 0 || target < 0 || target >= std::int64_t{depth_}) return;
  const auto kept = [](std::int64_t depth) {
    return static_cast<std::uint32_t>(std::min<std::int64_t>(depth, limits::kMaxSaveDepth));
  };
  // Counts only the saves that were recorded. With limit L and depth L + 2, restoring by -1 pops
  // nothing, while -3 leads to L - 1 and pops one.
  const std::uint32_t pops = kept(depth_) - kept(target);
  depth_ = static_cast<std::uint32_t>(target);
  if (pops > 0) Add(metafile::RestoreDC{pops});
}

}  // namespace rgbhist::metafile
