#pragma once

#include <png.h>

namespace rgbhist::icon {

// Owns libpng's read and info structures, for the icon's PNG images and for
// rgbhist's PNG files. libpng reports through `onError`, which must not
// return (it jumps back to the caller's setjmp), and `onWarning`, with
// `errorData` for png_get_error_ptr.
class PngReadStruct {
 public:
  PngReadStruct(void* errorData, png_error_ptr onError, png_error_ptr onWarning) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, errorData, onError, onWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
  }
  ~PngReadStruct() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngReadStruct(const PngReadStruct&) = delete;
  PngReadStruct& operator=(const PngReadStruct&) = delete;

  // False when libpng could not allocate its structures.
  bool Ok() const { return png_ != nullptr && info_ != nullptr; }
  png_structp Png() const { return png_; }
  png_infop Info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

}  // namespace rgbhist::icon
