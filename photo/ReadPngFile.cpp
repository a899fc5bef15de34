#include "photo/ReadPngFile.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <vector>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "base/ThreadKept.h"
#include "icon/PngReadStruct.h"
#include "photo/InputBuffer.h"
#include "photo/PhotoMessages.h"
#include "photo/PngFilters.h"
#include "photo/PngImageData.h"

namespace rgbhist::photo {

namespace {

// Rows stay below 8 MB even at 16 bits per RGBA sample; height is bounded by
// the sink's pixel count.
constexpr png_uint_32 kMaxWidth = 1000000;
// Deflate turns one byte into at most 1032: a file shorter than its raw
// pixel data over that cannot hold them.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// What the callbacks report back across libpng's longjmp.
struct PngSession {
  explicit PngSession(base::FileStream& file) : input(file) {}
  InputBuffer input;
  bool truncated = false;
  bool tooWide = false;        // IHDR claims more than kMaxWidth
  std::exception_ptr failure;  // of the file stream
  char message[200] = {};
  // The last eight bytes libpng asked for at once: after the header, the
  // first IDAT chunk's length and type.
  std::uint8_t lastEight[8] = {};
};

PngSession& SessionOf(png_structp png) { return *static_cast<PngSession*>(png_get_error_ptr(png)); }

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  PngSession& session = SessionOf(png);
  std::strncpy(session.message, message, sizeof session.message - 1);
  png_longjmp(png, 1);
}

// libpng refuses a width past the user limit as "Invalid IHDR data", after
// this warning, which alone says why.
void OnWarning(png_structp png, png_const_charp message) {
  if (std::strncmp(message, "Image width exceeds user limit", 30) == 0) SessionOf(png).tooWide = true;
}

void ReadData(png_structp png, png_bytep target, png_size_t count) {
  PngSession& session = SessionOf(png);
  bool complete = false;
  try {
    complete = session.input.Read(target, count);
  } catch (...) {
    session.failure = std::current_exception();
  }
  // Outside the handler: the jump must not leave a catch block.
  if (session.failure) png_error(png, "read failed");
  if (!complete) {
    session.truncated = true;
    png_error(png, "unexpected end of file");
  }
  if (count == sizeof session.lastEight) std::memcpy(session.lastEight, target, count);
}

// libpng reports errors by a longjmp back to the setjmp in these functions.
// They hold no object with a destructor, so the jump skips none.

bool ReadHeader(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, kMaxWidth, PNG_UINT_31_MAX);
  // Every chunk but IHDR, PLTE, tRNS, IDAT and IEND is passed over.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  return true;
}

bool SetUpRows(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int colorType = png_get_color_type(png, info);
  if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);  // the high byte
  if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_strip_alpha(png);
  if (colorType & PNG_COLOR_MASK_COLOR && !(colorType & PNG_COLOR_MASK_PALETTE)) png_set_bgr(png);
  png_read_update_info(png, info);
  return true;
}

bool ReadRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

bool ReadEnd(png_structp png) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_end(png, nullptr);
  return true;
}

[[noreturn]] void Fail(const PngSession& session) {
  if (session.failure) std::rethrow_exception(session.failure);
  if (session.truncated) throw base::EInvalidGraphic(messages::kPngTruncated);
  if (session.tooWide) throw base::EInvalidGraphic(messages::kPngTooWide);
  throw base::EInvalidGraphic(std::string(messages::kPngInvalid) + ": " + session.message);
}

// The layout of rows of `depth`-bit samples as SetUpRows makes them, for a
// part of `width` x `height` pixels.
dib::DibLayout RowLayout(png_structp png, png_infop info, int width, int height, int depth) {
  dib::DibLayout layout;
  layout.width = width;
  layout.height = height;
  const int colorType = png_get_color_type(png, info);
  if (colorType == PNG_COLOR_TYPE_RGB) {
    layout.bitCount = 24;
  } else if (colorType == PNG_COLOR_TYPE_RGB_ALPHA) {
    layout.bitCount = 32;  // blue, green, red, alpha: the fourth byte is not counted
  } else {
    layout.bitCount = depth;
    const int entries = 1 << depth;
    layout.colorTable.resize(static_cast<std::size_t>(entries));
    png_colorp palette = nullptr;
    int paletteSize = 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_get_PLTE(png, info, &palette, &paletteSize);
    for (int i = 0; i < entries; ++i) {
      dib::RgbQuad& entry = layout.colorTable[static_cast<std::size_t>(i)];
      if (i < paletteSize) {
        entry = {palette[i].blue, palette[i].green, palette[i].red, 0};
      } else {
        // Grey: its level scaled to 0..255; past a palette: the index itself.
        const auto level = static_cast<std::uint8_t>(colorType == PNG_COLOR_TYPE_PALETTE ? i : i * 255 / (entries - 1));
        entry = {level, level, level, 0};
      }
    }
  }
  layout.stride = dib::DibStride(width, layout.bitCount).value_or(0);
  return layout;
}

// Pictures that are not interlaced: their data is read here, faster than
// libpng's zlib and filters read it, once libpng has read the chunks before.
bool IsDirectKind(png_structp png, png_infop info, const PngSession& session) {
  return png_get_interlace_type(png, info) == PNG_INTERLACE_NONE && std::memcmp(session.lastEight + 4, "IDAT", 4) == 0;
}

// The bytes of a stored row that the sink counts, picked out as libpng's
// transforms here give them: blue, green and red; grey alone; the high
// byte of 16-bit samples.
using PickFunction = void (*)(const std::uint8_t* stored, std::uint8_t* picked, std::size_t pixels);

template <std::size_t kStored, std::size_t kSample>
void PickBgr(const std::uint8_t* stored, std::uint8_t* picked, std::size_t pixels) {
  for (std::size_t p = 0; p < pixels; ++p, stored += kStored, picked += 3) {
    picked[0] = stored[2 * kSample];
    picked[1] = stored[kSample];
    picked[2] = stored[0];
  }
}

template <std::size_t kStored>
void PickGrey(const std::uint8_t* stored, std::uint8_t* picked, std::size_t pixels) {
  for (std::size_t p = 0; p < pixels; ++p) picked[p] = stored[kStored * p];
}

// Nothing for rows the sink takes as they are stored: palette indices, grey
// of eight bits or fewer, and 8-bit RGB and RGBA, red first.
PickFunction PickFor(int colorType, int depth) {
  const bool wide = depth == 16;
  switch (colorType) {
    case PNG_COLOR_TYPE_RGB:
      return wide ? PickBgr<6, 2> : nullptr;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return wide ? PickBgr<8, 2> : nullptr;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return wide ? PickGrey<4> : PickGrey<2>;
    case PNG_COLOR_TYPE_GRAY:
      return wide ? PickGrey<2> : nullptr;
    default:
      return nullptr;
  }
}

// The buffers of ReadDirectRows, kept by each thread from file to file.
struct DirectRows {
  std::vector<std::uint8_t> batch;
  std::vector<std::uint8_t> above;
  std::vector<std::uint8_t> picked;
};

void ReadDirectRows(PngSession& session, png_structp png, png_infop info, PhotoRowSink& sink) {
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int colorType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  const std::size_t channels = png_get_channels(png, info);
  // At most 1,000,000 pixels of 64 bits.
  const std::size_t rowBytes = (std::size_t{width} * channels * static_cast<std::size_t>(depth) + 7) / 8;
  const std::size_t bytesPerPixel = std::max<std::size_t>(1, channels * static_cast<std::size_t>(depth) / 8);
  const PickFunction pick = PickFor(colorType, depth);
  dib::DibLayout layout;
  ChannelOrder order = ChannelOrder::kBlueFirst;
  if (colorType & PNG_COLOR_MASK_COLOR && !(colorType & PNG_COLOR_MASK_PALETTE)) {
    // Picked rows are blue, green, red; 8-bit ones go as stored, red first,
    // the fourth byte of RGBA not counted.
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    layout.bitCount = pick ? 24 : static_cast<int>(8 * channels);
    layout.stride = dib::DibStride(layout.width, layout.bitCount).value_or(0);
    if (!pick) order = ChannelOrder::kRedFirst;
  } else {
    layout = RowLayout(png, info, static_cast<int>(width), static_cast<int>(height), std::min(depth, 8));
  }
  sink.BeginPart(layout, order);

  PngImageData data(session.input, png_get_uint_32(session.lastEight));
  // Rows are inflated a batch at a time, each with its filter type byte,
  // and unfiltered where they lie; the row above the batch is kept apart.
  constexpr std::size_t kBatchBytes = std::size_t{1} << 17;
  const std::size_t stored = rowBytes + 1;
  const std::size_t batchRows = std::clamp<std::size_t>(kBatchBytes / stored, 1, height);
  const base::ThreadKept<DirectRows> kept;
  std::vector<std::uint8_t>& batch = kept->batch;
  std::vector<std::uint8_t>& above = kept->above;
  std::vector<std::uint8_t>& picked = kept->picked;
  batch.resize(batchRows * stored);
  above.assign(rowBytes, 0);
  picked.resize(std::size_t{width} * 3);
  for (png_uint_32 y = 0; y < height;) {
    const std::size_t rows = std::min<std::size_t>(batchRows, height - y);
    data.Inflate({batch.data(), rows * stored});
    const std::uint8_t* prior = above.data();
    // Several rows at a time where that goes faster.
    for (std::size_t r = 0; r < rows;) {
      std::uint8_t* row = batch.data() + r * stored;
      const std::size_t together = std::min<std::size_t>(4, rows - r);
      std::uint8_t filters[4];
      std::uint8_t* samples[4];
      for (std::size_t k = 0; k < together; ++k) {
        filters[k] = row[k * stored];
        samples[k] = row + k * stored + 1;
      }
      const std::size_t count = UnfilterRows(filters, samples, together, prior, rowBytes, bytesPerPixel);
      if (count == 0) throw base::EInvalidGraphic(std::string(messages::kPngInvalid) + ": bad adaptive filter value");
      for (std::size_t k = 0; k < count; ++k, row += stored) {
        prior = row + 1;
        if (pick) {
          pick(prior, picked.data(), width);
          sink.AddRow(picked.data());
        } else {
          sink.AddRow(prior);
        }
      }
      r += count;
    }
    std::memcpy(above.data(), prior, rowBytes);
    y += static_cast<png_uint_32>(rows);
  }
  data.Finish(png_get_valid(png, info, PNG_INFO_PLTE) != 0);
}

}  // namespace

void ReadPngFile(base::FileStream& file, PhotoRowSink& sink) {
  const std::uint64_t fileSize = file.Remaining();
  PngSession session(file);
  icon::PngReadStruct reader(&session, OnError, OnWarning);
  if (!reader.Ok()) throw base::EOutOfMemory();
  png_structp png = reader.Png();
  png_infop info = reader.Info();
  png_set_read_fn(png, nullptr, ReadData);
  if (!ReadHeader(png, info)) Fail(session);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  sink.Begin(static_cast<int>(width), static_cast<int>(height));
  // Before the decoder allocates its rows: the least raw data the picture
  // can have (every pixel once, no filter bytes) must fit the file.
  const std::uint64_t bitsPerPixel = std::uint64_t{png_get_channels(png, info)} * png_get_bit_depth(png, info);
  const std::uint64_t rawBytes = height * ((width * bitsPerPixel + 7) / 8);
  if (rawBytes / kMaxDeflateRatio > fileSize) throw base::EInvalidGraphic(messages::kPngTruncated);
  if (IsDirectKind(png, info, session)) {
    ReadDirectRows(session, png, info, sink);
    return;
  }
  if (!SetUpRows(png, info)) Fail(session);

  const int depth = png_get_bit_depth(png, info);
  const dib::DibLayout full = RowLayout(png, info, static_cast<int>(width), static_cast<int>(height), depth);
  if (full.stride < png_get_rowbytes(png, info)) throw base::EInvalidGraphic(messages::kPngInvalid);
  std::vector<std::uint8_t> row(full.stride);
  const bool interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
  // Without interlace handling libpng hands each pass's rows as they are
  // stored, passes without pixels left out.
  for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
    const png_uint_32 passWidth = interlaced ? PNG_PASS_COLS(width, pass) : width;
    const png_uint_32 passHeight = interlaced ? PNG_PASS_ROWS(height, pass) : height;
    if (passWidth == 0 || passHeight == 0) continue;
    sink.BeginPart(RowLayout(png, info, static_cast<int>(passWidth), static_cast<int>(passHeight), depth));
    for (png_uint_32 y = 0; y < passHeight; ++y) {
      if (!ReadRow(png, row.data())) Fail(session);
      sink.AddRow(row.data());
    }
  }
  if (!ReadEnd(png)) Fail(session);
}

}  // namespace rgbhist::photo
