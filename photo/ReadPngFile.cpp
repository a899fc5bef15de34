#include "photo/ReadPngFile.h"

#include <png.h>

#include <cstring>
#include <exception>
#include <optional>
#include <vector>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "icon/PngReadStruct.h"
#include "photo/InputBuffer.h"
#include "photo/PhotoMessages.h"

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

// The rows' layout after SetUpRows, for a part of `width` x `height` pixels.
dib::DibLayout RowLayout(png_structp png, png_infop info, int width, int height) {
  dib::DibLayout layout;
  layout.width = width;
  layout.height = height;
  const int colorType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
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
  if (!SetUpRows(png, info)) Fail(session);

  const dib::DibLayout full = RowLayout(png, info, static_cast<int>(width), static_cast<int>(height));
  if (full.stride < png_get_rowbytes(png, info)) throw base::EInvalidGraphic(messages::kPngInvalid);
  std::vector<std::uint8_t> row(full.stride);
  const bool interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
  // Without interlace handling libpng hands each pass's rows as they are
  // stored, passes without pixels left out.
  for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
    const png_uint_32 passWidth = interlaced ? PNG_PASS_COLS(width, pass) : width;
    const png_uint_32 passHeight = interlaced ? PNG_PASS_ROWS(height, pass) : height;
    if (passWidth == 0 || passHeight == 0) continue;
    sink.BeginPart(RowLayout(png, info, static_cast<int>(passWidth), static_cast<int>(passHeight)));
    for (png_uint_32 y = 0; y < passHeight; ++y) {
      if (!ReadRow(png, row.data())) Fail(session);
      sink.AddRow(row.data());
    }
  }
  if (!ReadEnd(png)) Fail(session);
}

}  // namespace rgbhist::photo
