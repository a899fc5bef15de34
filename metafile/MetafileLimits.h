#pragma once

#include <cstddef>
#include <cstdint>

namespace rgbhist::metafile {

// The caps a metafile is read under. A metafile is a program for the player,
// so every one bounds what a hostile file can make the reader or the player do.
namespace limits {

// All the memory one metafile may hold: the file's bytes while it is read
// (metafiles are read whole), and everything decoded from them that the
// picture keeps, its records, points, strings, regions, objects and
// bitmaps, at what their storage reserves. A small record can decode to
// much more than its bytes (a run-length or one-bit bitmap, a record kept
// in a list of larger entries), so the file's size alone bounds nothing.
// The window keeps a shown metafile and plays it on every repaint; with
// the program itself (some 40 MB with Qt), 192 MB keeps the whole process
// below 256 MB, however the file is made. Far beyond what drawing programs
// write: a 5,000 x 4,000 photograph in a metafile takes 140 MB. A metafile
// that needs more is not valid.
inline constexpr std::uint64_t kMaxMetafileBytes = 192u << 20;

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

// Dash entries of one PS_USERSTYLE pen (GDI takes at most 16).
inline constexpr std::uint32_t kMaxDashEntries = 16;

}  // namespace limits

}  // namespace rgbhist::metafile
