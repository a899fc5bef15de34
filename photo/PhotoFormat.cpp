/*
 * Tells a picture file's format in two independent ways: from its first bytes, tested against one
 * signature after another, or from its extension, looked up in a table. Neither function consults
 * the other, so a caller may get two different answers for one file.
 */
#include "photo/PhotoFormat.h"

#include <algorithm>
#include <array>
#include <utility>

namespace rgbhist::photo {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Only `name` is folded, so `lowerCase` must be in lower case already; only A to Z are folded,
// whatever the locale.
bool EqualsIgnoringCase(std::string_view name, std::string_view lowerCase) {
  return std::ranges::equal(name, lowerCase, [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view text) {
  // The size is tested first because subspan past the end is undefined; too short an input just
  // does not match.
  return bytes.size() >= at + text.size() &&
         std::ranges::equal(bytes.subspan(at, text.size()), text,
                            [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

}  // namespace

PhotoFormat PhotoFormatOfContent(std::span<const std::uint8_t> start) {
  if (start.size() >= kPngSignature.size() && std::ranges::equal(start.first(kPngSignature.size()), kPngSignature))
    return PhotoFormat::Png;
  // SOI, then the 0xFF of the next marker (APPn, DQT, SOF... ).
  if (start.size() >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF) return PhotoFormat::Jpeg;
  // Bytes 4 to 7 hold the RIFF size and are not compared; the match needs 12 bytes, which sets
  // kPhotoSignatureSize.
  if (StartsWith(start, 0, "RIFF") && StartsWith(start, 8, "WEBP")) return PhotoFormat::Webp;
  // The byte order, then 42 in it (43 for BigTIFF).
  if (StartsWith(start, 0, "II") && start.size() >= 4 && (start[2] == 42 || start[2] == 43) && start[3] == 0)
    return PhotoFormat::Tiff;
  // Big-endian, so 42 is stored as 0, 42 where the test above expects 42, 0.
  if (StartsWith(start, 0, "MM") && start.size() >= 4 && start[2] == 0 && (start[3] == 42 || start[3] == 43))
    return PhotoFormat::Tiff;
  if (StartsWith(start, 0, "GIF87a") || StartsWith(start, 0, "GIF89a")) return PhotoFormat::Gif;
  return PhotoFormat::None;
}

PhotoFormat PhotoFormatOfExtension(std::string_view extension) {
  constexpr std::pair<std::string_view, PhotoFormat> kExtensions[] = {
      {"png", PhotoFormat::Png},  {"jpg", PhotoFormat::Jpeg},  {"jpeg", PhotoFormat::Jpeg},
      {"jpe", PhotoFormat::Jpeg}, {"jfif", PhotoFormat::Jpeg}, {"webp", PhotoFormat::Webp},
      {"tif", PhotoFormat::Tiff}, {"tiff", PhotoFormat::Tiff}, {"gif", PhotoFormat::Gif}};
  for (const auto& [name, format] : kExtensions) {
    if (EqualsIgnoringCase(extension, name)) return format;
  }
  return PhotoFormat::None;
}

}  // namespace rgbhist::photo
