/*
 * Turns fixtures into PNG and JPEG bytes in memory, makes repeatable sample data, and decodes JPEG
 * back to pixels. PNG samples pass through pass selection, packing, row filtering and zlib
 * compression, and the resulting stream is cut into IDAT chunks between the header and IEND. Rows
 * and chunks are assembled by hand, so a fixture can ask for odd filter bytes, missing row data or
 * extra chunks. JPEG goes through libjpeg, whose setup calls depend on their order and whose fatal
 * errors surface as std::runtime_error.
 */
#include "support/PhotoBuilder.h"

#include <zlib.h>

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include "support/SamplePacking.h"

namespace rgbhist {

namespace {

void PutU32BigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The samples of one row as PNG packs them.
void PackRow(Bytes& out, const std::uint16_t* samples, std::size_t count, int depth) {
  if (depth == 16) {
    for (std::size_t i = 0; i < count; ++i) {
      // PNG stores 16-bit samples high byte first, whatever the machine's order: 0x1234 becomes
      // 0x12, 0x34.
      out.push_back(static_cast<std::uint8_t>(samples[i] >> 8));
      out.push_back(static_cast<std::uint8_t>(samples[i]));
    }
    return;
  }
  AppendSubByteSamples(out, samples, count, depth);
}

struct Pass {
  int x0, y0, dx, dy;
};
// The passes must stay in this order, since the stream stores them one after another. In an 8 x 8
// block they take 1, 1, 2, 4, 8, 16 and 32 pixels, 64 together, so no pixel is stored twice.
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Stands in for libjpeg's error_exit, whose default ends the process. libjpeg relies on this
// handler not returning, so it has to throw.
[[noreturn]] void JpegFailed(j_common_ptr cinfo) {
  char message[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, message);
  throw std::runtime_error(message);
}

}  // namespace

Bytes PngChunk(const std::string& type, const Bytes& data) {
  Bytes out;
  PutU32BigEndian(out, static_cast<std::uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so those two are joined first.
  Bytes body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutU32BigEndian(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  return out;
}

Bytes PngSignature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; }

Bytes PngHeader(std::uint32_t width, std::uint32_t height, int depth, int colorType, bool interlaced) {
  Bytes data;
  PutU32BigEndian(data, width);
  PutU32BigEndian(data, height);
  // The two zeros are the compression and filter methods, the only ones PNG defines. With the two
  // sizes this makes 13 bytes.
  for (int value : {depth, colorType, 0, 0, interlaced ? 1 : 0}) data.push_back(static_cast<std::uint8_t>(value));
  return data;
}

int PngChannels(int colorType) {
  switch (colorType) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

Bytes FilterPngRow(std::uint8_t filter, const Bytes& row, const Bytes& prior, std::size_t bpp) {
  Bytes out(row.size());
  for (std::size_t i = 0; i < row.size(); ++i) {
    // Neighbours left of the first pixel count as 0. Predictions read the unfiltered bytes in row
    // and prior, never out, because a decoder has already restored them when it needs them. prior
    // must be at least as long as row.
    const int a = i >= bpp ? row[i - bpp] : 0;
    const int b = prior[i];
    const int c = i >= bpp ? prior[i - bpp] : 0;
    int predictor = 0;
    switch (filter) {
      case 1:
        predictor = a;
        break;
      case 2:
        predictor = b;
        break;
      case 3:
        predictor = (a + b) / 2;
        break;
      case 4: {
        // The predictor as the PNG format document words it.
        const int p = a + b - c;
        const int pa = std::abs(p - a);
        const int pb = std::abs(p - b);
        const int pc = std::abs(p - c);
        // Ties go to a, then b, then c, and a decoder must break them the same way. With a = 10, b
        // = 20, c = 12, p is 18 and the distances are 8, 2 and 6, so b is chosen.
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        break;
      }
      default:
        // Filter 0 and undefined types leave the predictor at 0, so the row's bytes go out
        // unchanged.
        break;
    }
    // The difference wraps modulo 256: 5 less a predictor of 10 is stored as 251.
    out[i] = static_cast<std::uint8_t>(row[i] - predictor);
  }
  return out;
}

Bytes PngImageStream(const PngFixture& png) {
  const auto channels = static_cast<std::size_t>(PngChannels(png.colorType));
  // Filters work on whole bytes, so pixels smaller than a byte count as one: 16-bit RGB gives 6,
  // 1-bit grey gives 0, raised to 1.
  const std::size_t bpp = std::max<std::size_t>(1, channels * static_cast<std::size_t>(png.depth) / 8);
  Bytes raw;
  const std::vector<Pass> passes =
      png.interlaced ? std::vector<Pass>(std::begin(kAdam7), std::end(kAdam7)) : std::vector<Pass>{{0, 0, 1, 1}};
  std::vector<std::uint16_t> row;
  // Counts rows across passes, so the filter cycle carries on from one pass to the next instead of
  // restarting.
  std::size_t rowsMade = 0;
  for (const Pass& pass : passes) {
    if (pass.x0 >= png.width || pass.y0 >= png.height) continue;  // an empty pass is not stored
    // Starts empty for each pass, because a pass's first row is filtered against zeros, not
    // against the last row of the pass before.
    Bytes prior;
    for (int y = pass.y0; y < png.height; y += pass.dy) {
      row.clear();
      for (int x = pass.x0; x < png.width; x += pass.dx) {
        const std::size_t at =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(png.width) + static_cast<std::size_t>(x)) *
            channels;
        row.insert(row.end(), png.samples.begin() + static_cast<std::ptrdiff_t>(at),
                   png.samples.begin() + static_cast<std::ptrdiff_t>(at + channels));
      }
      Bytes packed;
      PackRow(packed, row.data(), row.size(), png.depth);
      if (prior.empty()) prior.assign(packed.size(), 0);
      const std::uint8_t filter = png.filters.empty() ? 0 : png.filters[rowsMade % png.filters.size()];
      ++rowsMade;
      raw.push_back(filter);
      Append(raw, FilterPngRow(filter, packed, prior, bpp));
      // Keeps the unfiltered row, which is what the next row's prediction needs.
      prior = packed;
    }
  }
  // The cut is capped at the data's length, so dropping too much leaves an empty input instead of
  // wrapping the size.
  raw.resize(raw.size() - std::min(raw.size(), png.rawBytesDropped));
  // Goes into compress as the buffer's capacity and comes back as the number of bytes written.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes compressed(size);
  if (compress(compressed.data(), &size, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) {
    throw std::runtime_error("compress failed");
  }
  compressed.resize(size);
  return compressed;
}

Bytes PngFile(const PngFixture& png) {
  Bytes file = PngSignature();
  Append(file, PngChunk("IHDR", PngHeader(static_cast<std::uint32_t>(png.width), static_cast<std::uint32_t>(png.height),
                                          png.depth, png.colorType, png.interlaced)));
  // PLTE has to come before tRNS, and both before the first IDAT.
  if (!png.palette.empty()) Append(file, PngChunk("PLTE", png.palette));
  if (!png.transparency.empty()) Append(file, PngChunk("tRNS", png.transparency));
  const Bytes stream = PngImageStream(png);
  const std::size_t step = png.idatChunkBytes == 0 ? stream.size() : png.idatChunkBytes;
  // The last chunk takes what remains: 25 bytes at a step of 10 give chunks of 10, 10 and 5.
  for (std::size_t at = 0; at < stream.size(); at += step) {
    const auto begin = stream.begin() + static_cast<std::ptrdiff_t>(at);
    Append(file,
           PngChunk("IDAT", Bytes(begin, begin + static_cast<std::ptrdiff_t>(std::min(step, stream.size() - at)))));
  }
  Append(file, png.afterData);
  Append(file, PngChunk("IEND", {}));
  return file;
}

Bytes JpegFile(const JpegFixture& jpeg) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  // jpeg_std_error fills in the whole table, so the handler is replaced after it, and before
  // jpeg_create_compress, which can already report errors.
  errors.error_exit = JpegFailed;
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(jpeg.width);
  cinfo.image_height = static_cast<JDIMENSION>(jpeg.height);
  cinfo.input_components = jpeg.components;
  cinfo.in_color_space = jpeg.components == 1 ? JCS_GRAYSCALE : jpeg.components == 4 ? JCS_CMYK : JCS_RGB;
  // Reads in_color_space, so that is set before, and resets the coding parameters, so quality,
  // sampling and scans are set after.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, jpeg.quality, TRUE);
  if (jpeg.components == 3) {
    // Only luma's factors change; chroma stays at the default 1 x 1. A factor of 2 thus halves
    // chroma in both directions, and 1 keeps it at full size.
    cinfo.comp_info[0].h_samp_factor = jpeg.chromaFactor;
    cinfo.comp_info[0].v_samp_factor = jpeg.chromaFactor;
  }
  if (jpeg.progressive) jpeg_simple_progression(&cinfo);
  std::vector<jpeg_scan_info> script;
  for (const auto& [first, last, high, low] : jpeg.scans) script.push_back({1, {0, 0, 0, 0}, first, last, high, low});
  if (!script.empty()) {
    // Replaces any script from jpeg_simple_progression. libjpeg keeps just the pointer, so script
    // must live until compression has finished.
    cinfo.scan_info = script.data();
    cinfo.num_scans = static_cast<int>(script.size());
  }
  cinfo.arith_code = jpeg.arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = static_cast<std::size_t>(jpeg.width) * static_cast<std::size_t>(jpeg.components);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(jpeg.samples.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // buffer and size hold their final values only after jpeg_finish_compress. libjpeg allocated the
  // buffer with malloc and does not free it when cinfo is destroyed, hence the free below.
  Bytes file(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return file;
}

Bytes DecodeJpeg(const Bytes& file, int components) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  errors.error_exit = JpegFailed;
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&cinfo, TRUE);
  // Overrides the default chosen by jpeg_read_header, so it must come after that call and before
  // jpeg_start_decompress, which also settles the output size used below.
  cinfo.out_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * static_cast<std::size_t>(components);
  Bytes pixels(stride * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels.data() + cinfo.output_scanline * stride;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return pixels;
}

std::vector<std::uint16_t> Samples(std::size_t count, std::uint32_t top, std::uint32_t seed) {
  std::mt19937 random(seed);
  // top is itself a possible value, so samples of n bits need 2^n - 1, such as 15 for 4 bits.
  std::uniform_int_distribution<std::uint32_t> value(0, top);
  std::vector<std::uint16_t> samples(count);
  for (auto& sample : samples) sample = static_cast<std::uint16_t>(value(random));
  return samples;
}

}  // namespace rgbhist
