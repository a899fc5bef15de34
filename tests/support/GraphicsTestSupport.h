#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dib/DibRowSink.h"
#include "picture/Bitmap.h"
#include "picture/Icon.h"
#include "support/DibBuilder.h"

namespace rgbhist {

// Loads `file` as a .bmp through a real file, as the picture does.
picture::TBitmap LoadBmp(const Bytes& file);
picture::TIcon LoadIcon(const Bytes& file);

// The bitmap's pixels as 24-bit blue, green, red, rows from the top without
// padding, converted on a copy so the bitmap itself is left alone.
Bytes Bgr24(const picture::TBitmap& bitmap);
// The decoded rows as stored (stride bytes each), from the top.
Bytes StoredRows(const picture::TBitmap& bitmap);

// A sink that checks the row contract as it goes: Begin once, then each row
// exactly once as Row then RowDone, in the order `expectedOrder`, then End.
class RecordingSink : public dib::DibRowSink {
 public:
  void Begin(const dib::DibLayout& layout) override;
  std::uint8_t* Row(int y) override;
  void RowDone(int y) override;
  void End() override;

  dib::DibLayout layout;
  std::vector<int> order;  // rows in the order they were completed
  Bytes pixels;            // stride * height, rows from the top
  bool ended = false;

 private:
  int pending_ = -1;
  int begins_ = 0;
};

// Names a parameterised test after its case's `name` field.
struct CaseName {
  template <typename Case>
  std::string operator()(const testing::TestParamInfo<Case>& test) const {
    return test.param.name;
  }
};

// Runs `action`, expecting a failure of class `E` with `message`.
template <typename E>
void ExpectFailure(const std::function<void()>& action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no failure, expected \"" << message << "\"";
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), message);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "wrong failure: " << e.what();
  }
}

}  // namespace rgbhist
