#include "icon/PngReader.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "base/Exception.h"
#include "icon/PngReadStruct.h"

namespace rgbhist::icon {

namespace {

// Ancillary chunks kept in memory at most, and the largest single chunk
// (or decompressed text or profile) libpng may allocate: an icon needs
// neither, so a file cannot make libpng hoard memory through them.
constexpr png_uint_32 kMaxCachedChunks = 64;
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{1} << 20;

struct PngInput {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t position = 0;
};

void ReadFromMemory(png_structp png, png_bytep target, png_size_t count) {
  auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
  if (count > input->size - input->position) png_error(png, "unexpected end of data");
  std::memcpy(target, input->data + input->position, count);
  input->position += count;
}

// libpng's default handler prints; this one only jumps back to the setjmp.
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// libpng reports errors by a longjmp back to the setjmp below. The two
// functions that call into it hold no object with a destructor, so the jump
// skips none; everything C++ happens between them.

bool ReadHeaderAsBgra(png_structp png, png_infop info, png_uint_32 maxDimension) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_user_limits(png, maxDimension, maxDimension);
  png_set_chunk_cache_max(png, kMaxCachedChunks);
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_read_info(png, info);
  // Palette, low-bit grey and tRNS become 8-bit channels with alpha.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

}  // namespace

std::optional<IconImage> DecodePng(std::span<const std::uint8_t> data, std::uint32_t maxDimension) {
  PngReadStruct reader(nullptr, OnError, OnWarning);
  if (!reader.Ok()) throw base::EOutOfMemory();
  PngInput input{data.data(), data.size(), 0};
  png_set_read_fn(reader.Png(), &input, ReadFromMemory);
  if (!ReadHeaderAsBgra(reader.Png(), reader.Info(), maxDimension)) return std::nullopt;

  const png_uint_32 width = png_get_image_width(reader.Png(), reader.Info());
  const png_uint_32 height = png_get_image_height(reader.Png(), reader.Info());
  // libpng has applied the user limits already; this guards the arithmetic.
  if (width == 0 || height == 0 || width > maxDimension || height > maxDimension) return std::nullopt;
  const std::size_t rowBytes = std::size_t{width} * 4;
  if (png_get_rowbytes(reader.Png(), reader.Info()) != rowBytes) return std::nullopt;

  IconImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.bgra.resize(rowBytes * height);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.bgra.data() + y * rowBytes;
  if (!ReadRows(reader.Png(), rows.data())) return std::nullopt;
  return image;
}

}  // namespace rgbhist::icon
