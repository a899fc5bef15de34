#include "photo/PhotoFormat.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool EqualsIgnoringCase(std::string_view name, std::string_view lowerCase) {
  return std::ranges::equal(name, lowerCase, [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

}  // namespace

PhotoFormat PhotoFormatOfContent(std::span<const std::uint8_t> start) {
  if (start.size() >= kPngSignature.size() && std::ranges::equal(start.first(kPngSignature.size()), kPngSignature))
    return PhotoFormat::Png;
  // SOI, then the 0xFF of the next marker (APPn, DQT, SOF... ).
  if (start.size() >= 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF) return PhotoFormat::Jpeg;
  return PhotoFormat::None;
}

PhotoFormat PhotoFormatOfExtension(std::string_view extension) {
  if (EqualsIgnoringCase(extension, "png")) return PhotoFormat::Png;
  for (std::string_view jpeg : {"jpg", "jpeg", "jpe", "jfif"}) {
    if (EqualsIgnoringCase(extension, jpeg)) return PhotoFormat::Jpeg;
  }
  return PhotoFormat::None;
}
