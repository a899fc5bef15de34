#pragma once

#include <cstdint>
#include <limits>

#include "base/ByteReader.h"
#include "dib/Dib.h"

namespace rgbhist::dib {

// How the pixel data of a bitmap are stored.
enum class DibEncoding { kUncompressed, kRle8, kRle4 };

// What the information header, its masks and its colour table say, checked:
// the layout of the decoded rows and how to get them from the pixel data.
struct DibInfo {
  DibLayout layout;  // bit count as decoded: RLE8 gives 8, RLE4 gives 4
  DibEncoding encoding = DibEncoding::kUncompressed;
  bool topDown = false;
  std::uint64_t imageBytes = 0;  // layout.stride * layout.height
  // Colour entries stored after the kept table that no pixel can address
  // (or a table of a 16/24/32-bit image, which only suggests a palette); the
  // caller steps over them to reach data that follow the table.
  std::uint64_t skippedTableBytes = 0;
};

inline constexpr std::uint64_t kNoTableEnd = std::numeric_limits<std::uint64_t>::max();

// Reads an information header of any known kind at the reader's position,
// the masks that follow a 40-byte header and the colour table, and leaves the
// reader after the part of the table that was kept. `tableEnd` is the reader
// position where the pixel data are said to start (a file's bfOffBits): a
// colour table reaching past it is cut short there. Throws EInvalidGraphic
// ("Bitmap image is not valid") for what the format cannot mean and
// EReadError when the data end inside the header, masks or table.
DibInfo ReadDibInfo(base::ByteReader& reader, std::uint64_t tableEnd = kNoTableEnd);

// The number of rows and the bytes they take, for a caller that decodes only
// part of what the header describes (an icon's colour bitmap is half of it).
void SetDibRows(DibInfo& info, int rows);

}  // namespace rgbhist::dib
