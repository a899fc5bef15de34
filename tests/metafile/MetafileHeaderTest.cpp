/*
 * Checks how TMetafile reads the headers of enhanced and placeable metafiles: which files load,
 * which error the others give, and how the size in pixels is worked out. Each header case makes a
 * small valid file, usually changes one field or cuts it short, and passes it through Load, which
 * turns the result into an Outcome. The size tests load files with known frames directly and
 * compare the dimensions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/GraphicsErrors.h"
#include "picture/Metafile.h"
#include "support/MetafileTestBuilder.h"

namespace rgbhist::metafile {

using namespace mftest;

namespace {

// A file that contradicts itself or is of another kind is not valid; one that ends before the data
// it promises is a read error.
enum class Outcome { kLoads, kNotValid, kReadError };

// Gives the outcome as text, so that a failed comparison prints words instead of enum numbers.
std::string Describe(Outcome outcome) {
  switch (outcome) {
    case Outcome::kLoads:
      return "loads";
    case Outcome::kNotValid:
      return "Metafile is not valid";
    case Outcome::kReadError:
      return "Stream read error";
  }
  return {};
}

// Loads into a fresh metafile and sorts the result by exception type, checking the message along
// the way. Any other exception passes through and fails the test.
Outcome Load(const std::vector<std::uint8_t>& data) {
  picture::TMetafile metafile;
  try {
    metafile.LoadFromMemory(data);
  } catch (const base::EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
    return Outcome::kReadError;
  } catch (const base::EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Metafile is not valid");
    return Outcome::kNotValid;
  }
  EXPECT_FALSE(metafile.Empty());
  return Outcome::kLoads;
}

struct HeaderCase {
  std::string name;
  // Called inside the test, so each case works on newly built bytes.
  std::function<std::vector<std::uint8_t>()> make;
  Outcome expected;
};

std::vector<std::uint8_t> Emf() { return EmfBuilder().Rectangle(0, 0, 10, 10).Build(); }
std::vector<std::uint8_t> Wmf() { return WmfBuilder().Rectangle(0, 0, 10, 10).Build(); }

// Returns a function that builds a valid file and applies the change to it. Everything else stays
// correct, so the outcome can be put down to the changed field.
template <typename Change>
std::function<std::vector<std::uint8_t>()> EmfWith(Change change) {
  return [change] {
    auto data = Emf();
    change(data);
    return data;
  };
}

// The placeable header has a checksum, which a changed field can put out. It is recomputed after
// the change, or the file could be refused for its checksum rather than for the field under test;
// the checksum case passes false.
template <typename Change>
std::function<std::vector<std::uint8_t>()> WmfWith(Change change, bool fixChecksum = true) {
  return [change, fixChecksum] {
    auto data = Wmf();
    change(data);
    if (fixChecksum) FixWmfChecksum(data);
    return data;
  };
}

// The size must be no more than the current length, since resize would otherwise pad with zeros.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> data, std::size_t size) {
  data.resize(size);
  return data;
}

const std::vector<HeaderCase>& Cases() {
  using B = EmfBuilder;
  using W = WmfBuilder;
  // A header size of 4096 contradicts the file's own Bytes field and is not valid, whereas Bytes
  // set 4 past the real length is a read error. In "EmfFrameInverted", the right edge 0xFFFFFF00
  // reads as -256. The WMF cuts at 12 and 30 fall inside the 22-byte placeable header and the
  // 18-byte header after it. Files too short to be recognised, such as the empty one, are not
  // valid rather than read errors.
  static const std::vector<HeaderCase> cases = {
      {"EmfValid", Emf, Outcome::kLoads},
      {"EmfTypeNotHeader", EmfWith([](auto& d) { PutU32(d, 0, 2); }), Outcome::kNotValid},
      {"EmfSignatureWrong", EmfWith([](auto& d) { PutU32(d, B::kSignatureOffset, 0x20464D45); }), Outcome::kNotValid},
      {"EmfHeaderSizeBelowMinimum", EmfWith([](auto& d) { PutU32(d, B::kSizeOffset, 84); }), Outcome::kNotValid},
      {"EmfHeaderSizeNotMultipleOf4", EmfWith([](auto& d) { PutU32(d, B::kSizeOffset, 106); }), Outcome::kNotValid},
      {"EmfHeaderSizeBeyondBytes", EmfWith([](auto& d) { PutU32(d, B::kSizeOffset, 4096); }), Outcome::kNotValid},
      {"EmfBytesBeyondFile",
       EmfWith([](auto& d) { PutU32(d, B::kBytesOffset, static_cast<std::uint32_t>(d.size() + 4)); }),
       Outcome::kReadError},
      {"EmfBytesBelowHeader", EmfWith([](auto& d) { PutU32(d, B::kBytesOffset, 100); }), Outcome::kNotValid},
      {"EmfNoRecords", EmfWith([](auto& d) { PutU32(d, B::kRecordsOffset, 0); }), Outcome::kNotValid},
      {"EmfMoreRecordsThanBytesHold", EmfWith([](auto& d) { PutU32(d, B::kRecordsOffset, 1000); }), Outcome::kNotValid},
      {"EmfNoHandles", EmfWith([](auto& d) { PutU16(d, B::kHandlesOffset, 0); }), Outcome::kNotValid},
      {"EmfFrameInverted", EmfWith([](auto& d) { PutU32(d, B::kFrameOffset + 8, 0xFFFFFF00); }), Outcome::kNotValid},
      {"EmfCutBeforeSignature", [] { return Cut(Emf(), 30); }, Outcome::kReadError},
      {"EmfCutInsideHeader", [] { return Cut(Emf(), 70); }, Outcome::kReadError},
      {"EmfCutInsideRecords", [] { return Cut(Emf(), B::kHeaderSize + 12); }, Outcome::kReadError},
      // Trailing bytes after Bytes are not the metafile's.
      {"EmfTrailingBytesIgnored",
       [] {
         auto d = Emf();
         d.resize(d.size() + 7, 0xEE);
         return d;
       },
       Outcome::kLoads},

      {"WmfValid", Wmf, Outcome::kLoads},
      {"WmfChecksumWrong", WmfWith([](auto& d) { d[W::kChecksumOffset] ^= 1; }, false), Outcome::kNotValid},
      {"WmfInchZero", WmfWith([](auto& d) { PutU16(d, 14, 0); }), Outcome::kNotValid},
      {"WmfMetaHeaderType3", WmfWith([](auto& d) { PutU16(d, W::kMetaHeaderOffset, 3); }), Outcome::kNotValid},
      {"WmfMetaHeaderSize8", WmfWith([](auto& d) { PutU16(d, W::kMetaHeaderOffset + 2, 8); }), Outcome::kNotValid},
      {"WmfVersion0200", WmfWith([](auto& d) { PutU16(d, W::kMetaHeaderOffset + 4, 0x0200); }), Outcome::kNotValid},
      {"WmfVersion0100", WmfWith([](auto& d) { PutU16(d, W::kMetaHeaderOffset + 4, 0x0100); }), Outcome::kLoads},
      {"WmfSizeBeyondFile", WmfWith([](auto& d) { PutU32(d, W::kMetaHeaderOffset + 6, 4096); }), Outcome::kReadError},
      {"WmfCutInsidePlaceableHeader", [] { return Cut(Wmf(), 12); }, Outcome::kReadError},
      {"WmfCutInsideMetaHeader", [] { return Cut(Wmf(), 30); }, Outcome::kReadError},
      {"WmfWithoutPlaceableHeader",
       [] {
         // What is left is a plain WMF, which has no box or units per inch to take a size from.
         auto d = Wmf();
         return std::vector<std::uint8_t>(d.begin() + W::kMetaHeaderOffset, d.end());
       },
       Outcome::kNotValid},

      {"Empty", [] { return std::vector<std::uint8_t>{}; }, Outcome::kNotValid},
      {"TwoBytes",
       [] {
         return std::vector<std::uint8_t>{0xD7, 0xCD};
       },
       Outcome::kNotValid},
      {"Text",
       [] {
         const std::string text = "Not a picture, just some text in a file.\n";
         return std::vector<std::uint8_t>(text.begin(), text.end());
       },
       Outcome::kNotValid},
      {"Bitmap",
       [] { return Bytes().Ansi("BM").U32(70).U32(0).U32(54).U32(40).I32(1).I32(1).U16(1).U16(24).Zeros(40).Data(); },
       Outcome::kNotValid},
  };
  return cases;
}

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class MetafileHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(MetafileHeaderTest, LoadsOrFailsWithTheRightMessage) {
  EXPECT_EQ(Describe(Load(GetParam().make())), Describe(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Headers, MetafileHeaderTest, ::testing::ValuesIn(Cases()),
                         [](const auto& p) { return p.param.name; });

TEST(MetafileSizeTest, EnhancedSizeComesFromTheFrameAt96Dpi) {
  picture::TMetafile metafile;
  // One inch is 2540 units of 0.01 mm: 5292 * 96 / 2540 = 200.01 and 3969 * 96 / 2540 = 150.01, so
  // the result has to be brought to whole pixels.
  metafile.LoadFromMemory(EmfBuilder(5292, 3969).Build());  // 200 x 150 px in 0.01 mm
  EXPECT_TRUE(metafile.Enhanced());
  EXPECT_EQ(metafile.Frame().right, 5292);
  EXPECT_EQ(metafile.Width(), 200);
  EXPECT_EQ(metafile.Height(), 150);
}

TEST(MetafileSizeTest, PlaceableSizeComesFromTheBoxAndUnitsPerInch) {
  picture::TMetafile metafile;
  // 2880 / 1440 inches at 96 dpi give 192 pixels, and 720 / 1440 give 48. Frame() keeps the file's
  // own units, hence 720 below.
  metafile.LoadFromMemory(WmfBuilder(2880, 720, 1440).Build());  // 2 x 0.5 inch
  EXPECT_FALSE(metafile.Enhanced());
  EXPECT_EQ(metafile.Frame().bottom, 720);
  EXPECT_EQ(metafile.Width(), 192);
  EXPECT_EQ(metafile.Height(), 48);
}

TEST(MetafileSizeTest, StaysEmptyUntilLoaded) {
  picture::TMetafile metafile;
  EXPECT_TRUE(metafile.Empty());
  EXPECT_EQ(metafile.Content(), nullptr);
  // A failed load must leave the object as empty as it was before.
  EXPECT_THROW(metafile.LoadFromMemory(std::vector<std::uint8_t>(10, 0)), base::EInvalidGraphic);
  EXPECT_TRUE(metafile.Empty());
}

}  // namespace

}  // namespace rgbhist::metafile
