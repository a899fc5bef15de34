#pragma once

#include <cstdint>

#include "dib/DibInfo.h"
#include "dib/DibRowSink.h"

namespace rgbhist::base {
class FileStream;
}

namespace rgbhist::dib {

// Where a .bmp file's pixel data lie, and what its headers say of them.
struct BmpFilePixels {
  DibInfo info;
  std::uint64_t offset = 0;     // of the first pixel byte, in the file
  std::uint64_t heldBytes = 0;  // the bitmap's bytes, from its file header to the end of the file
};

// Reads and checks a .bmp file's headers (file header, information header,
// colour table or masks) from the file's current position, and leaves the
// file at the pixel data.
BmpFilePixels ReadBmpHeaders(base::FileStream& file);

// Decodes the pixel data that ReadBmpHeaders found into the sink's rows.
void ReadBmpPixels(base::FileStream& file, const BmpFilePixels& pixels, DibRowSink& sink);

// A .bmp file from its current position: both of the above.
void ReadBmpFile(base::FileStream& file, DibRowSink& sink);

}  // namespace rgbhist::dib
