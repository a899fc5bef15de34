#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "dib/PixelConversion.h"
#include "photo/PhotoRowSink.h"
#include "support/DibBuilder.h"

namespace rgbhist::photo {

// Keeps what a reader hands over, each part's rows converted to 24-bit blue,
// green, red, and checks the order of the calls as it goes.
class RecordingPhotoSink : public PhotoRowSink {
 public:
  struct Part {
    dib::DibLayout layout;
    Bytes bgr;  // 3 * width bytes per row, rows in the order handed
    int rows = 0;
    ChannelOrder order = ChannelOrder::kBlueFirst;
  };

  void Begin(int w, int h) override {
    EXPECT_EQ(begins, 0) << "Begin once";
    ++begins;
    width = w;
    height = h;
  }
  void BeginPart(const dib::DibLayout& layout, ChannelOrder order) override {
    EXPECT_EQ(begins, 1) << "a part before Begin";
    if (!parts.empty()) {
      EXPECT_EQ(parts.back().rows, parts.back().layout.height) << "a part left short";
    }
    parts.push_back({layout, {}, 0, order});
  }
  void AddRow(const std::uint8_t* row) override {
    ASSERT_FALSE(parts.empty());
    Part& part = parts.back();
    ASSERT_LT(part.rows, part.layout.height) << "more rows than the part has";
    const std::size_t at = part.bgr.size();
    part.bgr.resize(at + 3 * static_cast<std::size_t>(part.layout.width));
    dib::ConvertRowToBgr24(part.layout, row, part.bgr.data() + at);
    if (part.order == ChannelOrder::kRedFirst) {
      for (std::size_t i = at; i < part.bgr.size(); i += 3) std::swap(part.bgr[i], part.bgr[i + 2]);
    }
    ++part.rows;
  }

  // The picture the parts make: one part as it is, seven-or-fewer Adam7
  // passes put back in place. Blue, green, red, rows from the top.
  Bytes Picture() const;

  int begins = 0;
  int width = -1;
  int height = -1;
  std::vector<Part> parts;
};

inline Bytes RecordingPhotoSink::Picture() const {
  const std::size_t w = static_cast<std::size_t>(width);
  Bytes picture(3 * w * static_cast<std::size_t>(height));
  if (parts.size() == 1) return parts[0].bgr;
  constexpr int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                               {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::size_t part = 0;
  for (const auto& pass : kPass) {
    if (pass[0] >= width || pass[1] >= height) continue;
    if (part >= parts.size()) break;
    const Bytes& bgr = parts[part++].bgr;
    std::size_t i = 0;
    for (int y = pass[1]; y < height; y += pass[3]) {
      for (int x = pass[0]; x < width; x += pass[2], i += 3) {
        if (i + 3 > bgr.size()) return {};
        std::copy_n(bgr.begin() + static_cast<std::ptrdiff_t>(i), 3,
                    picture.begin() + static_cast<std::ptrdiff_t>(
                                          3 * (static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x))));
      }
    }
  }
  return picture;
}

}  // namespace rgbhist::photo
