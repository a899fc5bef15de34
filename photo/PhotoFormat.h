#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace rgbhist::photo {

enum class PhotoFormat { None, Png, Jpeg, Webp, Tiff, Gif };

// The bytes a file needs to start with for PhotoFormatOfContent to decide.
inline constexpr std::size_t kPhotoSignatureSize = 12;

// PNG by its eight-byte signature, JPEG by its start-of-image marker followed
// by another marker, WebP by "RIFF", a size and "WEBP", TIFF by "II" or "MM"
// and the version 42 (43 for BigTIFF), GIF by "GIF87a" or "GIF89a"; None for
// anything else (and for fewer bytes than the format's signature).
PhotoFormat PhotoFormatOfContent(std::span<const std::uint8_t> start);
// PNG for "png", JPEG for "jpg", "jpeg", "jpe" and "jfif", WebP for "webp",
// TIFF for "tif" and "tiff", GIF for "gif", whatever their case; None for any
// other extension (given without its dot).
PhotoFormat PhotoFormatOfExtension(std::string_view extension);

}  // namespace rgbhist::photo
