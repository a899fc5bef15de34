#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rgbhist::dib {

// Sizes `pixels` to `size` zero bytes. Memory for a large picture is asked
// to come in huge pages: on a fresh buffer the page faults, one per 4 KiB,
// otherwise cost more than reading the pixels. Throws EOutOfMemory when the
// memory cannot be had.
void AllocatePixels(std::vector<std::uint8_t>& pixels, std::size_t size);

}  // namespace rgbhist::dib
