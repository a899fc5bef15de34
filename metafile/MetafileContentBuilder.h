#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "base/ByteReader.h"
#include "metafile/MetafileBitmap.h"
#include "metafile/MetafileMemory.h"
#include "metafile/MetafileRecords.h"

namespace rgbhist::metafile {

// What the EMF and WMF readers share while they decode records: the pools a
// record's points, counts and strings go to (each read checked against the
// record's bytes and the caps before anything is allocated), the object table
// that turns the file's slot numbers into object ids, and the save depth that
// turns a RestoreDC into a number of states to pop. Whatever it hands the
// content is valid by construction. What it keeps, and the file it reads,
// count against the metafile's memory: past it, every method that adds to
// the content throws EInvalidGraphic ("Metafile is not valid").
class MetafileContentBuilder {
 public:
  // `objectSlots`: the size of the object table the header declares;
  // `fileBytes`: the file held while it is read.
  MetafileContentBuilder(metafile::MetafileKind kind, std::uint32_t objectSlots, std::uint64_t fileBytes);

  metafile::MetafileContent& Content() { return content_; }
  // Makes room for the records a header announces, when that fits easily.
  void ExpectRecords(std::uint64_t count);
  void Add(const metafile::MetafileRecord& record);
  metafile::MetafileContent Finish();

  // ---- Pools. Each reads `count` items from the reader, or returns nothing
  // (and reads nothing) when the reader does not hold them or a cap says no.
  std::optional<metafile::Span> ReadPointsL(base::ByteReader& reader, std::uint32_t count);  // PointL: 2 x int32
  std::optional<metafile::Span> ReadPointsS(base::ByteReader& reader, std::uint32_t count);  // PointS: 2 x int16
  // Polygon point counts of `bytesEach` (2 or 4) bytes; `total` gets their sum.
  std::optional<metafile::Span> ReadPolyCounts(base::ByteReader& reader, std::uint32_t count, int bytesEach,
                                               std::uint64_t& total);
  std::optional<metafile::Span> ReadPointTypes(base::ByteReader& reader, std::uint32_t count);
  // RegionData (RGNDATAHEADER and its rectangles).
  std::optional<metafile::Span> ReadRegionData(base::ByteReader& reader);
  // A WMF Region object: its scans, each a band of (left, right) pairs.
  std::optional<metafile::Span> ReadWmfRegion(base::ByteReader& reader);
  std::optional<metafile::Span> ReadRectsS(base::ByteReader& reader, std::uint32_t count);
  // Strings, cut to metafile_limits::kMaxTextChars.
  std::optional<metafile::Span> ReadTextW(base::ByteReader& reader, std::uint32_t count);
  std::optional<metafile::Span> ReadTextA(base::ByteReader& reader, std::uint32_t count);
  // Spacing values of `bytesEach` (2 or 4) bytes.
  std::optional<metafile::Span> ReadDx(base::ByteReader& reader, std::uint32_t count, int bytesEach);
  std::optional<metafile::Span> ReadDashes(base::ByteReader& reader, std::uint32_t count);
  // TriVertex objects, then `count` figures of `perFigure` vertex indices,
  // each index below the vertex count.
  std::optional<metafile::Span> ReadVertices(base::ByteReader& reader, std::uint32_t count);
  std::optional<metafile::Span> ReadVertexIndices(base::ByteReader& reader, std::uint32_t figures,
                                                  std::uint32_t perFigure, std::uint32_t vertexCount);
  // A DIB decoded into `bitmaps`, or nothing when it is not valid (see
  // ReadMetafileDib).
  struct DibRef {
    std::int32_t id;
    int height;
    bool bottomUp;
    // The top row, counted from the top, of a source rectangle that
    // StretchDIBits-like records give from the bottom row of a bottom-up DIB.
    std::int32_t SourceTop(std::int32_t y, std::int32_t cy) const;
  };
  // `bandRows`: the bits hold that many rows of the bitmap the header
  // describes (EMR_SETDIBITSTODEVICE's band), decoded as a bitmap of their own.
  std::optional<DibRef> AddDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                               std::uint32_t usage, bool keepAlpha = false,
                               std::optional<std::int32_t> bandRows = std::nullopt);
  std::optional<DibRef> AddPackedDib(std::span<const std::uint8_t> packed, std::uint32_t usage);
  // A monochrome pattern brush's DIB (see ReadMetafileMonoDib).
  std::optional<DibRef> AddMonoDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits);

  // ---- The object table. Slots outside the table are ignored.
  // EMF: the file names the slot (0 is the metafile itself and never valid).
  void CreateAt(std::uint32_t slot, metafile::GdiObject object);
  // WMF: the object goes to the lowest free slot; a full table drops it.
  void CreateInFreeSlot(metafile::GdiObject object);
  void Delete(std::uint32_t slot);
  // The object id in a slot, if the slot holds one.
  std::optional<std::uint32_t> Lookup(std::uint32_t slot) const;
  // The id of the stock object with that StockObject number.
  static std::optional<std::uint32_t> Stock(std::uint32_t stockObject);
  // Adds an object that no slot holds (a region's brush, say).
  std::uint32_t AddObject(metafile::GdiObject object);

  // ---- Saved states.
  void SaveDC();
  // `savedDC` < 0: relative to the current depth; > 0: the state that SaveDC
  // number `savedDC` saved. One that names no saved state is dropped.
  void RestoreDC(std::int32_t savedDC);

 private:
  bool Fits(std::size_t poolSize, std::uint32_t count) const;
  std::optional<DibRef> Keep(const std::optional<MetafileDibSource>& source, bool keepAlpha);

  MetafileMemory memory_;
  metafile::MetafileContent content_;
  std::uint32_t slotCount_;
  std::vector<std::int32_t> slots_;    // object id per slot, -1 when free; grows on use
  std::set<std::uint32_t> freeSlots_;  // freed slots below slots_.size(), for WMF's lowest-free rule
  std::uint32_t depth_ = 0;            // SaveDCs not yet restored
};

}  // namespace rgbhist::metafile
