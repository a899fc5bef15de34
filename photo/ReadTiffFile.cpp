/*
 * Decodes the first image of a TIFF through libtiff and hands it to the sink as rows of indices or
 * of colour. libtiff reads the stream through callbacks that share one TiffSession, which also
 * keeps the stream's exception and libtiff's first error until Fail turns them into a throw.
 * KindOf picks from the tags how samples are read; it has to run before any pixels are decoded,
 * since it may switch libtiff's JPEG output to RGB. Strips then go out as a single part, tiles as
 * vertical bands of full height, one part each, and RowConverter makes the sink's rows for both.
 */
#include "photo/ReadTiffFile.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "photo/PhotoMessages.h"

namespace rgbhist::photo {

namespace {

// With at most 8 samples of 16 bits, rows stay within 16 MB.
constexpr std::uint32_t kMaxWidth = 1000000;
// A tile is decoded whole, so its pixels are bounded: 2^22 is 2048 x 2048, which at 8 samples of
// 16 bits takes 64 MiB.
constexpr std::uint64_t kMaxTilePixels = std::uint64_t{1} << 22;
// A band of tiles is converted into a buffer of at most this size (or of
// one tile, when a tile is larger).
constexpr std::size_t kBandBytes = std::size_t{16} << 20;
// libtiff's own allocations (a strip's compressed bytes, its tables).
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{256} << 20;

// Passed to libtiff as both the file handle and the error handler's data. It has to outlive the
// TiffHandle, whose callbacks reach it up to and including the close.
struct TiffSession {
  TiffSession(base::FileStream& stream, std::uint64_t startAt) : file(stream), start(startAt) {}
  base::FileStream& file;
  // Where the TIFF begins in the stream. Offsets inside a TIFF count from its own first byte, so
  // the callbacks add or subtract this.
  std::uint64_t start;
  std::exception_ptr failure;  // of the file stream
  std::string message;         // libtiff's first error
};

TiffSession& SessionOf(thandle_t handle) { return *static_cast<TiffSession*>(handle); }

// Exceptions are caught here and kept, as they must not unwind through libtiff's C code. Once one
// is kept, further reads fail at once, so that libtiff gives up and Fail can rethrow it.
tmsize_t ReadProc(thandle_t handle, void* target, tmsize_t count) {
  TiffSession& session = SessionOf(handle);
  if (session.failure || count < 0) return -1;
  try {
    return static_cast<tmsize_t>(session.file.ReadSome(target, static_cast<std::size_t>(count)));
  } catch (...) {
    session.failure = std::current_exception();
    return -1;
  }
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }

// Works in offsets from the TIFF's start and refuses a target past the end. The offset is
// unsigned, so a negative one arrives as a huge number and is refused too.
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  TiffSession& session = SessionOf(handle);
  const std::uint64_t size = session.file.Size() - session.start;
  const std::uint64_t here = session.file.Position() - session.start;
  const std::uint64_t base = whence == SEEK_CUR ? here : whence == SEEK_END ? size : 0;
  // Comparing with size - offset keeps the sum from wrapping: with size 100 and offset 30, a base
  // of up to 70 passes. The first test must come first, or the subtraction itself could wrap.
  if (offset > size || base > size - offset) return static_cast<toff_t>(-1);
  const std::uint64_t target = base + offset;
  try {
    session.file.Seek(session.start + target);
  } catch (...) {
    session.failure = std::current_exception();
    return static_cast<toff_t>(-1);
  }
  return target;
}

// The stream belongs to the caller, so closing the TIFF leaves it open.
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return SessionOf(handle).file.Size() - SessionOf(handle).start; }
// Zero tells libtiff that no mapping is to be had.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// Keeps only the first error, cut to 299 characters: what follows is often a consequence of it,
// and Fail searches this text to choose its exception.
int OnError(TIFF*, void* data, const char*, const char* format, va_list arguments) {
  auto& session = *static_cast<TiffSession*>(data);
  if (session.message.empty()) {
    char text[300];
    std::vsnprintf(text, sizeof text, format, arguments);
    session.message = text;
  }
  return 1;  // handled: libtiff's own handler would print it
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Owns libtiff's handle. The constructor does not throw when libtiff refuses the file; Get() is
// then null, and the caller has to test it.
class TiffHandle {
 public:
  explicit TiffHandle(TiffSession& session) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) throw base::EOutOfMemory();
    // A damaged file can claim a strip or table of any size; past this limit libtiff reports an
    // error instead of trying to allocate it.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &session);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &session);
    // "m": no memory mapping, every byte comes through ReadProc.
    tiff_ = TIFFClientOpenExt("TIFF", "rm", &session, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                              UnmapProc, options);
    // libtiff has copied the options by now, so they are freed whether the open succeeded or not.
    TIFFOpenOptionsFree(options);
  }
  ~TiffHandle() {
    if (tiff_ != nullptr) TIFFClose(tiff_);
  }
  TiffHandle(const TiffHandle&) = delete;
  TiffHandle& operator=(const TiffHandle&) = delete;
  TIFF* Get() const { return tiff_; }

 private:
  TIFF* tiff_ = nullptr;
};

// The order matters: a failing stream also makes libtiff log a read error, so the stream's own
// exception goes first, or it would be reported as a truncated file.
[[noreturn]] void Fail(const TiffSession& session) {
  if (session.failure) std::rethrow_exception(session.failure);
  // libtiff's words for a read that came back short.
  for (const char* shortRead : {"Not enough data", "Read error", "IO error", "Cannot read TIFF"}) {
    if (session.message.find(shortRead) != std::string::npos) throw base::EInvalidGraphic(messages::kTiffTruncated);
  }
  if (session.message.find("Memory allocation") != std::string::npos ||
      session.message.find("Out of memory") != std::string::npos)
    throw base::EOutOfMemory();
  // The message is empty when a check in this code failed without libtiff having reported
  // anything, such as a line size too small for its pixels.
  throw base::EInvalidGraphic(std::string(messages::kTiffInvalid) + ": " +
                              (session.message.empty() ? "libtiff refuses it" : session.message));
}

[[noreturn]] void Unsupported(const std::string& what) {
  throw base::EInvalidGraphic(std::string(messages::kTiffUnsupported) + ": " + what);
}

// libtiff writes the value through an untyped variadic pointer, so T must be exactly the type it
// uses for the tag: a 16-bit T for a 32-bit tag would have it write past `value`.
template <typename T>
T Field(TIFF* tiff, ttag_t tag, T otherwise) {
  T value{};
  return TIFFGetFieldDefaulted(tiff, tag, &value) == 1 ? value : otherwise;
}

enum class Kind { Indices, Grey16, GreyWithAlpha, Rgb, RgbPremultiplied, Cmyk };

// How a row of samples becomes what the sink takes.
struct PixelKind {
  Kind kind = Kind::Rgb;
  int samples = 1;  // per pixel
  int depth = 8;    // bits per sample
  // Set when 0 means white. The grey tables carry the inversion, so the loops over pixels need not
  // know of it.
  bool inverted = false;
  std::vector<dib::RgbQuad> colorTable;  // for indices
};

// Spreads the levels evenly over 0..255: a depth of 2 gives 0, 85, 170, 255, or the reverse when
// inverted.
std::vector<dib::RgbQuad> GreyRamp(int depth, bool inverted) {
  const int top = (1 << depth) - 1;
  std::vector<dib::RgbQuad> table(static_cast<std::size_t>(top + 1));
  for (int i = 0; i <= top; ++i) {
    const auto level = static_cast<std::uint8_t>((inverted ? top - i : i) * 255 / top);
    table[static_cast<std::size_t>(i)] = {level, level, level, 0};
  }
  return table;
}

// Sorts the picture into one of the kinds RowConverter knows, or throws. A case that breaks out of
// the switch, rather than returning, ends in the Unsupported call after it.
PixelKind KindOf(TIFF* tiff, std::uint16_t compression) {
  PixelKind pixels;
  pixels.samples = Field<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  pixels.depth = Field<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  // Rows of at most 16 MB, tiles of at most 64 MB.
  if (pixels.samples > 8) Unsupported("more than 8 samples a pixel");
  std::uint16_t photometric = 0;
  if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) != 1) Unsupported("no photometric interpretation");
  if (Field<std::uint16_t>(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) != SAMPLEFORMAT_UINT)
    Unsupported("samples that are not unsigned integers");
  // With one sample per pixel both planar settings store the same bytes, so the tag matters only
  // for more.
  if (pixels.samples > 1 &&
      Field<std::uint16_t>(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) != PLANARCONFIG_CONTIG)
    Unsupported("samples in separate planes");
  std::uint16_t extraCount = 0;
  std::uint16_t* extra = nullptr;
  // A file without the tag leaves the count at 0, and `extra` is read only when the count is 1.
  TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  const int depth = pixels.depth;
  const bool byteOrWord = depth == 8 || depth == 16;
  switch (photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
      pixels.inverted = photometric == PHOTOMETRIC_MINISWHITE;
      if (pixels.samples == 1 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) {
        pixels.kind = Kind::Indices;
        pixels.colorTable = GreyRamp(depth, pixels.inverted);
        return pixels;
      }
      if (pixels.samples == 1 && depth == 16) {
        pixels.kind = Kind::Grey16;
        return pixels;
      }
      // The second sample is stepped over, not blended in.
      if (pixels.samples == 2 && byteOrWord) {
        pixels.kind = Kind::GreyWithAlpha;
        return pixels;
      }
      break;
    case PHOTOMETRIC_PALETTE: {
      std::uint16_t* red = nullptr;
      std::uint16_t* green = nullptr;
      std::uint16_t* blue = nullptr;
      // The colour map is fetched last, once the samples and depth are known to suit: its three
      // arrays hold 2^depth entries each, which is what the loop below reads.
      if (pixels.samples != 1 || depth > 8 || TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) != 1) break;
      pixels.kind = Kind::Indices;
      pixels.colorTable.resize(std::size_t{1} << depth);
      for (std::size_t i = 0; i < pixels.colorTable.size(); ++i) {
        // Map entries are 16-bit, and their high byte is kept: 0x80FF becomes 0x80, or 128.
        pixels.colorTable[i] = {static_cast<std::uint8_t>(blue[i] >> 8), static_cast<std::uint8_t>(green[i] >> 8),
                                static_cast<std::uint8_t>(red[i] >> 8), 0};
      }
      return pixels;
    }
    case PHOTOMETRIC_YCBCR:
      // Uncompressed YCbCr is often subsampled, with several pixels sharing their colour samples,
      // a layout RowConverter does not read.
      if (compression != COMPRESSION_JPEG || depth != 8) Unsupported("YCbCr samples outside JPEG");
      // libjpeg turns them into RGB.
      if (TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB) != 1) Unsupported("YCbCr samples");
      pixels.kind = Kind::Rgb;
      pixels.samples = 3;
      return pixels;
    case PHOTOMETRIC_RGB:
      if (pixels.samples < 3 || !byteOrWord) break;
      // Only four 8-bit samples with the fourth marked as associated alpha are divided by it. Any
      // other extra sample, 16-bit alpha included, is ignored.
      pixels.kind = pixels.samples == 4 && extraCount == 1 && extra[0] == EXTRASAMPLE_ASSOCALPHA && depth == 8
                        ? Kind::RgbPremultiplied
                        : Kind::Rgb;
      return pixels;
    case PHOTOMETRIC_SEPARATED:
      // More than four samples are accepted; those after the black ink are stepped over.
      if (Field<std::uint16_t>(tiff, TIFFTAG_INKSET, INKSET_CMYK) != INKSET_CMYK || pixels.samples < 4 || !byteOrWord)
        break;
      pixels.kind = Kind::Cmyk;
      return pixels;
    default:
      break;
  }
  Unsupported("photometric interpretation " + std::to_string(photometric) + " with " + std::to_string(pixels.samples) +
              " samples of " + std::to_string(depth) + " bits");
}

// a x b / 255 to the nearest whole number without a division, for a and b up to 255. For 128 x
// 200: 25600 + 128 = 25728, plus its own high part 100 is 25828, and that over 256 gives 100, as
// 25600 / 255 = 100.4 does.
std::uint8_t MulDiv255(unsigned a, unsigned b) {
  const unsigned product = a * b + 128;
  return static_cast<std::uint8_t>(((product >> 8) + product) >> 8);
}

// Turns rows of samples into the sink's rows: indices as they are, anything
// else into 8-bit indices (grey) or 24-bit blue, green, red.
class RowConverter {
 public:
  // Keeps a reference to `pixels`, which must outlive the converter. `width` sizes the output
  // buffer, so Convert may not be asked for more pixels than that.
  RowConverter(const PixelKind& pixels, int width)
      : pixels_(pixels),
        width_(width),
        // 8-bit RGB, with or without a fourth sample, is counted as stored.
        asStored_(pixels.kind == Kind::Indices ||
                  (pixels.kind == Kind::Rgb && pixels.depth == 8 && (pixels.samples == 3 || pixels.samples == 4))) {
    if (pixels.kind == Kind::Grey16 || pixels.kind == Kind::GreyWithAlpha) {
      // A filled grey table also tells Layout that the rows are 8-bit indices.
      grey_ = GreyRamp(8, pixels.inverted);
      out_.resize(static_cast<std::size_t>(width));
    } else if (!asStored_) {
      out_.resize(3 * static_cast<std::size_t>(width));
    }
  }

  // Describes the rows that Convert returns, so its branches must match the choices made in the
  // constructor.
  dib::DibLayout Layout(int width, int height) const {
    dib::DibLayout layout;
    layout.width = width;
    layout.height = height;
    if (pixels_.kind == Kind::Indices) {
      layout.bitCount = pixels_.depth;
      layout.colorTable = pixels_.colorTable;
    } else if (asStored_) {
      layout.bitCount = 8 * pixels_.samples;  // red first; a fourth byte is not counted
    } else if (!grey_.empty()) {
      layout.bitCount = 8;
      layout.colorTable = grey_;
    } else {
      layout.bitCount = 24;
    }
    layout.stride = dib::DibStride(width, layout.bitCount).value_or(0);
    return layout;
  }

  // The first `width` pixels of `samples` (as libtiff hands them, 16-bit
  // samples in the machine's order) as the layout's row.
  const std::uint8_t* Convert(const std::uint8_t* samples, int width) {
    // Here the result is the caller's own buffer, which must then be long enough for the layout's
    // stride. Otherwise it is the converter's buffer, overwritten by the next call.
    if (asStored_) return samples;
    const auto count = static_cast<std::size_t>(width);
    if (pixels_.depth == 16) {
      ConvertRow(reinterpret_cast<const std::uint16_t*>(samples), count);
    } else {
      ConvertRow(samples, count);
    }
    return out_.data();
  }

  int Width() const { return width_; }
  // Only rows of RGB passed on as stored keep red first; the loops below write blue first.
  ChannelOrder Order() const {
    return asStored_ && pixels_.kind == Kind::Rgb ? ChannelOrder::kRedFirst : ChannelOrder::kBlueFirst;
  }

 private:
  // A sample's high byte.
  static std::uint8_t High(std::uint8_t sample) { return sample; }
  static std::uint8_t High(std::uint16_t sample) { return static_cast<std::uint8_t>(sample >> 8); }

  // One loop per kind, so that the loop that runs for every pixel asks
  // nothing of the kind.
  template <typename Sample>
  void ConvertRow(const Sample* in, std::size_t width) {
    const auto n = static_cast<std::size_t>(pixels_.samples);
    std::uint8_t* out = out_.data();
    switch (pixels_.kind) {
      case Kind::Grey16:
      case Kind::GreyWithAlpha:
        // Takes the first sample of each pixel and steps over an alpha.
        for (std::size_t x = 0; x < width; ++x) out[x] = High(in[x * n]);
        break;
      case Kind::Rgb:
        for (std::size_t x = 0; x < width; ++x, in += n, out += 3) {
          out[0] = High(in[2]);
          out[1] = High(in[1]);
          out[2] = High(in[0]);
        }
        break;
      case Kind::RgbPremultiplied:
        // As Pillow's RGBa unpacker: each colour times 255 over alpha.
        for (std::size_t x = 0; x < width; ++x, in += n, out += 3) {
          const unsigned alpha = in[3];
          for (std::size_t c = 0; c < 3; ++c) {
            // An alpha of 128 turns a stored 64 into 64 x 255 / 128 = 127. A colour larger than
            // its alpha would pass 255 and is held there, and alpha 0 gives black rather than a
            // division by zero.
            const unsigned value = alpha == 0 ? 0 : std::min(255u, in[2 - c] * 255u / alpha);
            out[c] = static_cast<std::uint8_t>(alpha == 255 ? in[2 - c] : value);
          }
        }
        break;
      case Kind::Cmyk:
        for (std::size_t x = 0; x < width; ++x, in += n, out += 3) {
          // Inks count up from 0, no ink, so they are turned round first: C = 127 and K = 55 give
          // red as 128 x 200 / 255, or 100.
          const unsigned keep = 255u - High(in[3]);
          out[0] = MulDiv255(255u - High(in[2]), keep);
          out[1] = MulDiv255(255u - High(in[1]), keep);
          out[2] = MulDiv255(255u - High(in[0]), keep);
        }
        break;
      // Convert has already returned such rows as they are.
      case Kind::Indices:
        break;
    }
  }

  const PixelKind& pixels_;
  int width_;
  bool asStored_;
  std::vector<dib::RgbQuad> grey_;
  std::vector<std::uint8_t> out_;
};

// Whether every strip or tile lies within the file.
bool StrilesInFile(TIFF* tiff, std::uint64_t size) {
  const std::uint32_t count = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t offset = TIFFGetStrileOffset(tiff, i);
    const std::uint64_t bytes = TIFFGetStrileByteCount(tiff, i);
    // Written as a subtraction so that a huge offset and byte count cannot wrap round and seem to
    // fit.
    if (offset > size || bytes > size - offset) return false;
  }
  return true;
}

// Hands the whole picture as one part, decoding either strip by strip or line by line.
void ReadStrips(TIFF* tiff, const TiffSession& session, PhotoRowSink& sink, const PixelKind& pixels,
                std::uint32_t width, std::uint32_t height) {
  RowConverter rows(pixels, static_cast<int>(width));
  const std::uint64_t lineBytes = TIFFScanlineSize64(tiff);
  // The bytes a line needs for its pixels, rounded up: 10 pixels of 1 bit take 2. A shorter line
  // from libtiff would have the converter read past it.
  const std::uint64_t least = (std::uint64_t{width} * pixels.samples * static_cast<unsigned>(pixels.depth) + 7) / 8;
  if (lineBytes < least) Fail(session);
  // Rows passed on as stored are read by the sink up to the layout's stride, which padding can
  // make longer than libtiff's line.
  const std::uint64_t rowBytes = std::max(lineBytes, rows.Layout(static_cast<int>(width), 1).stride);
  sink.BeginPart(rows.Layout(static_cast<int>(width), static_cast<int>(height)), rows.Order());
  // A strip of at most a band is decoded whole: libtiff then inflates it in
  // one call to libdeflate, twice as fast as zlib's inflate row by row. A
  // larger one comes a row at a time.
  const std::uint32_t rowsPerStrip =
      std::clamp<std::uint32_t>(Field<std::uint32_t>(tiff, TIFFTAG_ROWSPERSTRIP, height), 1, height);
  // Rows are found below at multiples of lineBytes, so the strip's size by libtiff's own count
  // must agree with that; if it does not, the line-by-line path is taken.
  if (lineBytes * rowsPerStrip <= kBandBytes && TIFFStripSize64(tiff) == lineBytes * rowsPerStrip) {
    // Only the last row needs the extra room, as the padding of an earlier one falls on the row
    // after it. Ten lines of 15 bytes with a stride of 16 take 9 x 15 + 16 = 151 bytes.
    std::vector<std::uint8_t> strip(static_cast<std::size_t>(lineBytes * (rowsPerStrip - 1) + rowBytes));
    for (std::uint32_t top = 0; top < height; top += rowsPerStrip) {
      // The last strip may hold fewer rows: 25 rows in strips of 10 come as 10, 10 and 5.
      const std::uint32_t count = std::min(rowsPerStrip, height - top);
      const auto bytes = static_cast<tmsize_t>(lineBytes * count);
      if (TIFFReadEncodedStrip(tiff, TIFFComputeStrip(tiff, top, 0), strip.data(), bytes) != bytes) Fail(session);
      for (std::uint32_t y = 0; y < count; ++y)
        sink.AddRow(rows.Convert(strip.data() + y * lineBytes, static_cast<int>(width)));
    }
    return;
  }
  std::vector<std::uint8_t> line(static_cast<std::size_t>(rowBytes));
  // Lines are asked for in rising order, since compressed data can only be decoded forwards.
  for (std::uint32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tiff, line.data(), y, 0) < 0) Fail(session);
    sink.AddRow(rows.Convert(line.data(), static_cast<int>(width)));
  }
}

// Cuts the picture into vertical bands of whole tiles and hands each as a part, top to bottom, so
// that memory is bounded by a band and not by the picture's width.
void ReadTiles(TIFF* tiff, const TiffSession& session, PhotoRowSink& sink, const PixelKind& pixels, std::uint32_t width,
               std::uint32_t height) {
  const auto tileWidth = Field<std::uint32_t>(tiff, TIFFTAG_TILEWIDTH, 0);
  const auto tileHeight = Field<std::uint32_t>(tiff, TIFFTAG_TILELENGTH, 0);
  if (tileWidth == 0 || tileHeight == 0) Fail(session);
  if (std::uint64_t{tileWidth} * tileHeight > kMaxTilePixels) Unsupported("tiles of more than 4,194,304 pixels");
  const std::uint64_t tileBytes = TIFFTileSize64(tiff);
  const std::uint64_t tileRowBytes = TIFFTileRowSize64(tiff);
  const std::uint64_t least = (std::uint64_t{tileWidth} * pixels.samples * static_cast<unsigned>(pixels.depth) + 7) / 8;
  // Ensures that every tile row copied below lies within its tile and holds all its pixels.
  if (tileRowBytes < least || tileBytes < tileRowBytes * tileHeight) Fail(session);
  // The band's tiles, each a column of the band's rows.
  const std::uint32_t rowsOfTiles = std::min(tileHeight, height);
  const std::uint64_t bandTileBytes = tileBytes;
  // As many tiles as fit in kBandBytes, but at least one and no more than the picture is wide.
  // Tiles of 256 x 256 in 8-bit RGB take 196,608 bytes, so 85 fit: a picture 30,000 pixels wide,
  // 118 tiles, comes in bands of 21,760 and 8,240 pixels.
  const auto tilesPerBand = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(
      kBandBytes / std::max<std::uint64_t>(1, bandTileBytes), 1, (width + tileWidth - 1) / tileWidth));
  const std::uint32_t bandWidth = tilesPerBand * tileWidth;
  std::vector<std::uint8_t> band(static_cast<std::size_t>(tilesPerBand * tileBytes));
  // The spare bytes give the stride's padding room after the last tile's row.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(tilesPerBand * tileRowBytes) + 8);
  for (std::uint32_t left = 0; left < width; left += bandWidth) {
    const std::uint32_t shown = std::min(bandWidth, width - left);
    const std::uint32_t tiles = (shown + tileWidth - 1) / tileWidth;
    RowConverter rows(pixels, static_cast<int>(shown));
    sink.BeginPart(rows.Layout(static_cast<int>(shown), static_cast<int>(height)), rows.Order());
    for (std::uint32_t top = 0; top < height; top += tileHeight) {
      for (std::uint32_t t = 0; t < tiles; ++t) {
        if (TIFFReadTile(tiff, band.data() + t * tileBytes, left + t * tileWidth, top, 0, 0) < 0) Fail(session);
      }
      // Tiles are stored at full size even where they pass the picture's lower edge; the rows
      // beyond it are dropped.
      const std::uint32_t bandRows = std::min(rowsOfTiles, height - top);
      for (std::uint32_t y = 0; y < bandRows; ++y) {
        // The tiles' rows side by side; a row's bits end on a byte, so
        // rows of indices of fewer bits join without a gap only when a
        // tile's width fills whole bytes, which TIFF's multiples of 16 do.
        for (std::uint32_t t = 0; t < tiles; ++t) {
          // Whole tile rows are copied, pixels past the right edge included; only the first
          // `shown` of them are converted or described by the layout.
          std::copy_n(band.begin() + static_cast<std::ptrdiff_t>(t * tileBytes + y * tileRowBytes), tileRowBytes,
                      row.begin() + static_cast<std::ptrdiff_t>(t * tileRowBytes));
        }
        sink.AddRow(rows.Convert(row.data(), static_cast<int>(shown)));
      }
    }
  }
}

}  // namespace

void ReadTiffFile(base::FileStream& file, PhotoRowSink& sink, const PhotoLimits& limits) {
  // Taken before libtiff moves the stream's position.
  const std::uint64_t fileSize = file.Remaining();
  TiffSession session(file, file.Position());
  // Declared after the session so that it is destroyed first, while the session its callbacks use
  // still exists.
  const TiffHandle handle(session);
  TIFF* tiff = handle.Get();
  if (tiff == nullptr) {
    // A TIFF header takes 8 bytes, so a shorter file is reported as cut short whatever libtiff
    // said of it.
    if (fileSize < 8) throw base::EInvalidGraphic(messages::kTiffTruncated);
    Fail(session);
  }
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) != 1 || TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) != 1)
    Fail(session);
  // A side past the largest int is refused by the sink as too many pixels,
  // or by the file's size below.
  constexpr std::uint32_t kLargest = INT32_MAX;
  // The sink hears the size before any pixel buffer is allocated, so it can refuse a picture
  // early.
  sink.Begin(static_cast<int>(std::min(width, kLargest)), static_cast<int>(std::min(height, kLargest)));
  if (!AllowedForFile(std::uint64_t{width} * height, limits.pixelsOfAnyFile, limits.pixelsPerByte, fileSize))
    throw base::EInvalidGraphic(messages::kTiffTruncated);
  if (width > kMaxWidth) Unsupported("wider than 1,000,000 pixels");
  const PixelKind pixels = KindOf(tiff, Field<std::uint16_t>(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE));
  // Checked before decoding, so that a file cut short is refused before the sink has been handed
  // any rows.
  if (!StrilesInFile(tiff, fileSize)) throw base::EInvalidGraphic(messages::kTiffTruncated);
  if (TIFFIsTiled(tiff)) {
    ReadTiles(tiff, session, sink, pixels, width, height);
  } else {
    ReadStrips(tiff, session, sink, pixels, width, height);
  }
}

}  // namespace rgbhist::photo
