// Feeds arbitrary bytes to the icon reader, from memory.
#include <cstdint>

#include "base/Exception.h"
#include "icon/IconReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    rgbhist::icon::DecodeIcon({data, size});
  } catch (const rgbhist::base::Exception&) {
  }
  return 0;
}
