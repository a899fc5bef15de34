#pragma once

#include <cstddef>
#include <cstdint>

// The caps a metafile is read under. A metafile is a program for the player,
// so every one bounds what a hostile file can make the reader or the player do.
namespace metafile_limits {

// The largest file read: metafiles are read whole into memory.
inline constexpr std::uint64_t kMaxFileBytes = 256u << 20;

// Decoded records kept; a file with more is refused. Far beyond what drawing
// programs write, and it keeps the decoded list (about 50 bytes a record) in
// bounds however small the file's records are.
inline constexpr std::size_t kMaxRecords = 4u << 20;

// Points, polygon counts or region rectangles one record may carry. The
// record's size bounds them already; the cap keeps every size computation
// far from overflow.
inline constexpr std::uint32_t kMaxPointsPerRecord = 1u << 22;

// Rectangles of one region: clipping combines regions, which costs more
// than linear time in their rectangles. A region GDI records has about one
// per scan line of its shape.
inline constexpr std::uint32_t kMaxRegionRects = 1u << 16;

// Characters of one text record; longer strings are cut.
inline constexpr std::uint32_t kMaxTextChars = 1u << 16;

// Entries of the object table. Both headers count them in 16 bits.
inline constexpr std::uint32_t kMaxObjectSlots = 0xFFFF;

// Saved device-context states kept; deeper SaveDCs are counted, so that their
// RestoreDCs still match, but not kept.
inline constexpr std::uint32_t kMaxSaveDepth = 256;

// Decoded bitmap pixels of all bitmap records together, at 4 bytes each; the
// records past it are dropped. Run-length DIBs and monochrome DIBs grow on
// decoding, so the file's size alone does not bound this.
inline constexpr std::uint64_t kMaxBitmapBytes = 256u << 20;

// Dash entries of one PS_USERSTYLE pen (GDI takes at most 16).
inline constexpr std::uint32_t kMaxDashEntries = 16;

}  // namespace metafile_limits
