#pragma once

#include <cstdint>
#include <string>

#include "histogram/StreamCounting.h"

namespace rgbhist::cli {

// Counts the file `name`: a PNG or JPEG by its first bytes, whatever its
// name; otherwise a .png, .jpg, .jpeg, .jpe or .jfif file as PNG or JPEG (and
// fails as one), and anything else by its extension as the window loads it.
// A name that cannot be opened fails first, whatever its extension, with
// "Cannot open file NAME".
histogram::RasterCounts CountNamedFile(const std::string& name, const picture::MetafileRasterizer& rasterizer);

// A piped bitmap holds at most this much: a pipe cannot be read twice, and
// the bitmap reader needs to seek, so a piped bitmap is held in memory.
inline constexpr std::uint64_t kStandardInputLimit = std::uint64_t{1} << 30;

// Counts the picture on file descriptor `fd`, a bitmap, PNG or JPEG told by
// its first bytes. A regular file is read in place. From anything else (a
// pipe, a terminal) the first bytes decide before anything is held: a PNG or
// JPEG is decoded as it comes, whatever its length; a bitmap is read to its
// end into memory first, at most `limit` bytes; anything else fails at once.
histogram::RasterCounts CountStandardInput(int fd, std::uint64_t limit = kStandardInputLimit);

// Counts the picture in the regular file open on `fd`, from its first byte,
// as standard input is counted; `what` names the data in the failure that
// it holds no such picture ("WHAT holds no picture of a kind rgbhist reads").
histogram::RasterCounts CountOpenFile(int fd, const std::string& what);

}  // namespace rgbhist::cli
