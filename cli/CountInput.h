#pragma once

#include <cstdint>
#include <string>

#include "histogram/StreamCounting.h"

// Counts the file `name`: a PNG or JPEG by its first bytes, whatever its
// name; otherwise a .png, .jpg, .jpeg, .jpe or .jfif file as PNG or JPEG (and
// fails as one), and anything else by its extension as the window loads it.
// A name that cannot be opened fails first, whatever its extension, with
// "Cannot open file NAME".
RasterCounts CountNamedFile(const std::string& name, const MetafileRasterizer& rasterizer);

// Standard input holds at most this much: a pipe cannot be read twice, and
// the bitmap reader needs to seek, so a piped picture is held in memory.
inline constexpr std::uint64_t kStandardInputLimit = std::uint64_t{1} << 30;

// Counts the picture on file descriptor `fd`, a bitmap, PNG or JPEG told by
// its first bytes. A regular file is read in place; anything else (a pipe, a
// terminal) is read to its end into memory first, at most `limit` bytes.
RasterCounts CountStandardInput(int fd, std::uint64_t limit = kStandardInputLimit);
