/*
 * Builds a TIFF by letting libtiff write to a temporary file, then reads that file back into
 * memory and removes it. Every page gets its tags first, then its pixels as scanlines or tiles,
 * then its directory. Samples are packed to the fixture's depth on the way, and a failed write
 * ends in an exception after the file is closed and unlinked.
 */
#include "support/TiffBuilder.h"

#include <tiffio.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "support/SamplePacking.h"

namespace rgbhist {

namespace {

// Packs samples of `depth` bits, high bits first, rows padded to a byte.
Bytes Pack(const std::uint16_t* values, std::size_t count, int depth) {
  Bytes out;
  if (depth == 16) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(values);
    return Bytes(bytes, bytes + 2 * count);  // libtiff takes the machine's order
  }
  AppendSubByteSamples(out, values, count, depth);
  return out;
}

void SetFields(TIFF* tif, const TiffFixture& t) {
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(t.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(t.height));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(t.samples));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(t.depth));
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, static_cast<std::uint16_t>(t.sampleFormat));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // Compression must be set before the JPEG quality and colour mode, which are pseudo-tags that
  // exist only once the JPEG codec is chosen.
  TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<std::uint16_t>(t.compression));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<std::uint16_t>(t.photometric));
  if (t.compression == COMPRESSION_JPEG) {
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 95);
    // Lets the caller hand over RGB samples; the codec converts them to YCbCr.
    if (t.photometric == PHOTOMETRIC_YCBCR) TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  if (t.extraSample >= 0) {
    const auto kind = static_cast<std::uint16_t>(t.extraSample);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
  }
  if (!t.colorMap.empty()) {
    // The map is three tables end to end. At depth 4 each has 16 entries, so green starts at 16,
    // blue at 32, and 48 values are needed.
    const std::size_t entries = std::size_t{1} << t.depth;
    TIFFSetField(tif, TIFFTAG_COLORMAP, t.colorMap.data(), t.colorMap.data() + entries,
                 t.colorMap.data() + 2 * entries);
  }
  if (t.tile > 0) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, static_cast<std::uint32_t>(t.tile));
    TIFFSetField(tif, TIFFTAG_TILELENGTH, static_cast<std::uint32_t>(t.tile));
  } else {
    // JPEG strips must be a multiple of the coding block's height, which is 16 rows when chroma is
    // halved vertically.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, t.compression == COMPRESSION_JPEG ? 16u : 1u);
  }
}

void WritePage(TIFF* tif, const TiffFixture& t) {
  SetFields(tif, t);
  const auto perRow = static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.samples);
  bool ok = true;
  if (t.tile == 0) {
    for (int y = 0; y < t.height && ok; ++y) {
      Bytes row = Pack(t.values.data() + static_cast<std::size_t>(y) * perRow, perRow, t.depth);
      ok = TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) >= 0;
    }
  } else {
    const auto tileRow = static_cast<std::size_t>(t.tile) * static_cast<std::size_t>(t.samples);
    for (int ty = 0; ty < t.height && ok; ty += t.tile) {
      for (int tx = 0; tx < t.width && ok; tx += t.tile) {
        // Tiles are always stored at full size, so parts beyond the picture stay zero. With width
        // 5 and tiles of 4, the second tile has one real column and three of zeros.
        std::vector<std::uint16_t> values(tileRow * static_cast<std::size_t>(t.tile), 0);
        for (int y = ty; y < std::min(t.height, ty + t.tile); ++y) {
          for (int x = tx; x < std::min(t.width, tx + t.tile); ++x) {
            for (int s = 0; s < t.samples; ++s) {
              values[static_cast<std::size_t>(y - ty) * tileRow + static_cast<std::size_t>((x - tx) * t.samples + s)] =
                  t.values[static_cast<std::size_t>(y) * perRow + static_cast<std::size_t>(x * t.samples + s)];
            }
          }
        }
        Bytes tile;
        for (int y = 0; y < t.tile; ++y) {
          // Packed row by row, because each tile row is padded to a whole byte.
          const Bytes row = Pack(values.data() + static_cast<std::size_t>(y) * tileRow, tileRow, t.depth);
          tile.insert(tile.end(), row.begin(), row.end());
        }
        ok = TIFFWriteTile(tif, tile.data(), static_cast<std::uint32_t>(tx), static_cast<std::uint32_t>(ty), 0, 0) >= 0;
      }
    }
  }
  // Writing the directory ends the page and clears the tags, which is why WritePage sets them
  // again for the next one.
  if (!ok || !TIFFWriteDirectory(tif)) throw std::runtime_error("TIFF writing failed");
}

}  // namespace

Bytes TiffFile(const TiffFixture& tiff) {
  char name[] = "/tmp/rgbhist-tiff-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) throw std::runtime_error("no temporary file");
  ::close(fd);
  // mkstemp has already created the file, so libtiff opens it again by name and overwrites it.
  TIFF* tif = TIFFOpen(name, "w");
  if (tif == nullptr) throw std::runtime_error("TIFFOpen failed");
  try {
    for (int page = 0; page < tiff.pages; ++page) WritePage(tif, tiff);
  } catch (...) {
    TIFFClose(tif);
    ::unlink(name);
    throw;
  }
  // Closing flushes what libtiff still holds, so it must come before the file is read.
  TIFFClose(tif);
  std::ifstream in(name, std::ios::binary);
  Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ::unlink(name);
  return file;
}

}  // namespace rgbhist
