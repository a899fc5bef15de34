// Feeds arbitrary bytes to the bitmap reader: once as a .bmp file (an
// in-memory file, nothing touches the disk) and once as a packed DIB, as
// metafiles carry them; each image read is converted to 24 bits too.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "base/Exception.h"
#include "base/FileStream.h"
#include "dib/DibDecode.h"
#include "fuzz/FuzzPixelCap.h"
#include "picture/Bitmap.h"

namespace {

void LoadAsFile(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("fuzz.bmp", MFD_CLOEXEC);
  if (fd < 0) return;
  if (size == 0 || write(fd, data, size) == static_cast<ssize_t>(size)) {
    try {
      rgbhist::base::FileStream file("/proc/self/fd/" + std::to_string(fd));
      rgbhist::picture::TBitmap bitmap;
      bitmap.LoadFromStream(file);
      bitmap.SetPixelFormat(rgbhist::picture::TPixelFormat::pf24bit);
    } catch (const rgbhist::base::Exception&) {
    }
  }
  close(fd);
}

void LoadAsPackedDib(const std::uint8_t* data, std::size_t size) {
  try {
    rgbhist::picture::TBitmap bitmap(rgbhist::dib::DecodePackedDib({data, size}));
    bitmap.SetPixelFormat(rgbhist::picture::TPixelFormat::pf24bit);
  } catch (const rgbhist::base::Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (BmpOverFuzzCap({data, size})) return 0;
  LoadAsFile(data, size);
  // Past a file header, the same bytes make a packed DIB.
  if (size > 14) LoadAsPackedDib(data + 14, size - 14);
  return 0;
}
