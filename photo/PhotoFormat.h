#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

enum class PhotoFormat { None, Png, Jpeg };

// The bytes a file needs to start with for PhotoFormatOfContent to decide.
inline constexpr std::size_t kPhotoSignatureSize = 8;

// PNG by its eight-byte signature, JPEG by its start-of-image marker followed
// by another marker; None for anything else (and for fewer bytes).
PhotoFormat PhotoFormatOfContent(std::span<const std::uint8_t> start);
// PNG for "png", JPEG for "jpg", "jpeg", "jpe" and "jfif", whatever their
// case; None for any other extension (given without its dot).
PhotoFormat PhotoFormatOfExtension(std::string_view extension);
