// Files that do not load, pictures that are not bitmaps, output that cannot
// be written, and arguments that make no sense.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "cli/FdStreamBuf.h"
#include "cli/RunHelpers.h"
#include "picture/MetafileRasterizer.h"
#include "picture/Picture.h"
#include "support/JsonParser.h"
#include "support/TempDir.h"

namespace rgbhist::cli {

namespace {

// What the window's error box would say on opening the file.
std::string WindowMessage(const std::string& file) {
  try {
    picture::TPicture picture;
    picture.LoadFromFile(file);
  } catch (...) {
    return base::FailureMessage(std::current_exception());
  }
  return {};
}

struct BadFileCase {
  const char* name;
  const char* fileName;
  std::vector<std::uint8_t> bytes;  // none: the file is not made
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class BadFile : public testing::TestWithParam<BadFileCase> {};

TEST_P(BadFile, IsReportedAndTheOthersStillCounted) {
  TempDir dir;
  const BadFileCase& c = GetParam();
  const std::string bad = c.bytes.empty() ? (dir.Path() / c.fileName).string() : dir.Write(c.fileName, c.bytes);
  const std::string good = dir.Write("good.bmp", OneByOneBmp());
  const std::string message = WindowMessage(bad);
  ASSERT_NE(message, "");

  const RunResult r = RunTool({bad, good});
  EXPECT_EQ(r.status, 1);
  // A file that cannot be opened is named once, with the system's reason;
  // what fails later says what the window says.
  EXPECT_EQ(r.err,
            "rgbhist: " + bad + ": " + (c.bytes.empty() ? "cannot open: No such file or directory" : message) + "\n");
  EXPECT_EQ(RunTool({good}).out, r.out);  // nothing at all for the bad file

  const RunResult json = RunTool({"--format=json", good, bad});
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(JsonParser::Parse(json.out).items.size(), 1u);
}

std::vector<std::uint8_t> TruncatedBmp() {
  std::vector<std::uint8_t> bytes = Bmp24(4, 4, std::vector<std::uint32_t>(16, 0x123456));
  bytes.erase(bytes.end() - 40, bytes.end());  // two of the four rows remain
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(Files, BadFile,
                         testing::Values(BadFileCase{"Missing", "missing.bmp", {}},
                                         BadFileCase{"UnknownExtension", "picture.xcf", {1}},
                                         BadFileCase{"NoExtension", "picture", {1}},
                                         BadFileCase{"NotABitmap", "text.bmp", {'h', 'e', 'l', 'l', 'o'}},
                                         BadFileCase{"Truncated", "short.bmp", TruncatedBmp()},
                                         BadFileCase{"BrokenIcon", "broken.ico", {0, 0, 1, 0}}),
                         [](const testing::TestParamInfo<BadFileCase>& param) {
                           return std::string(param.param.name);
                         });

// A file that cannot be opened is named once, with the system's reason.
TEST(BadFile, OpenFailureGivesTheSystemsReason) {
  TempDir dir;
  const std::string fifo = (dir.Path() / "pipe.bmp").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = (dir.Path() / "folder.png").string();
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const std::string file = dir.Write("x.bmp", OneByOneBmp());
  const std::string inside = file + "/y.bmp";
  EXPECT_EQ(RunTool({"/nonexistent/x.bmp"}).err,
            "rgbhist: /nonexistent/x.bmp: cannot open: No such file or directory\n");
  EXPECT_EQ(RunTool({inside}).err, "rgbhist: " + inside + ": cannot open: Not a directory\n");
  EXPECT_EQ(RunTool({""}).err, "rgbhist: '': cannot open: No such file or directory\n");
  // In a folder a FIFO is never opened; the folder itself is walked.
  const RunResult walked = RunTool({dir.Path().string()});
  EXPECT_EQ(walked.err, "rgbhist: " + fifo + ": cannot open: Is a FIFO\n");
  EXPECT_EQ(walked.status, 1);
}

TEST(BadFile, ClosedStandardInputGivesTheSystemsReason) {
  const int closed = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(closed, 0);
  ::close(closed);
  const RunResult r = RunTool({"-"}, closed);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "rgbhist: -: cannot read: Bad file descriptor\n");
}

// Icons and metafiles count what they show, as in the window: no notice,
// the size of what was counted, and only the pixels they paint.
TEST(IconFile, CountsThePixelsItPaints) {
  TempDir dir;
  const std::string file = dir.Write("icon.ico", OnePixelIcon());

  const RunResult csv = RunTool({file});
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.err, "");
  const auto lines = Lines(csv.out);
  ASSERT_EQ(lines.size(), 257u);
  EXPECT_EQ(lines[1 + 0x10], file + ",16,1,0,0");
  EXPECT_EQ(lines[1 + 0x20], file + ",32,0,1,0");
  EXPECT_EQ(lines[1 + 0x30], file + ",48,0,0,1");

  const JsonValue json = JsonParser::Parse(RunTool({"--format=json", "--stats", file}).out);
  const JsonValue& entry = json.items.at(0);
  EXPECT_EQ(entry["width"].number, 1);
  EXPECT_EQ(entry["height"].number, 1);
  EXPECT_EQ(entry["blue"]["pixels"].number, 1);
  EXPECT_EQ(entry["blue"]["median"].number, 0x30);
}

TEST(MetafileFile, IsRenderedAtItsOwnSizeAndCountsWhatItPaints) {
  TempDir dir;
  const std::string file = dir.Write("drawing.WMF", mftest::WmfBuilder(192, 48).Build());
  const CornerRasterizer rasterizer;
  std::ostringstream out;
  std::ostringstream err;
  const std::string args[] = {"--format=json", "--stats", file};
  EXPECT_EQ(RunRgbhist(args, out, err, rasterizer), 0);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(rasterizer.asked, std::make_pair(192, 48));
  const JsonValue json = JsonParser::Parse(out.str());
  const JsonValue& entry = json.items.at(0);
  EXPECT_EQ(entry["width"].number, 192);
  EXPECT_EQ(entry["height"].number, 48);
  EXPECT_EQ(entry["green"]["pixels"].number, 1);
  EXPECT_EQ(entry["green"]["min"].number, 40);
}

// An output that takes nothing, like a full disk.
class RefusingBuf : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(OutputFailure, GivesAMessageAndStatus1) {
  TempDir dir;
  const std::string file = dir.Write("one.bmp", OneByOneBmp());
  RefusingBuf refusing;
  const int devFull = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(devFull, 0);
  FdStreamBuf full(devFull);
  for (std::streambuf* buffer : {static_cast<std::streambuf*>(&refusing), static_cast<std::streambuf*>(&full)}) {
    std::ostream out(buffer);
    std::ostringstream err;
    EXPECT_EQ(RunRgbhist(std::vector<std::string>{file, file}, out, err), 1);
    // The system's reason, where there is one.
    EXPECT_EQ(err.str(), buffer == &full ? "rgbhist: cannot write the output: No space left on device\n"
                                         : "rgbhist: cannot write the output\n");
  }
  ::close(devFull);
}

// A report without any file counted is still a valid, empty table.
constexpr const char* kCsvHeader = "file,value,red,green,blue\n";

struct UsageCase {
  std::vector<std::string> args;
  int status;
  std::string out;  // prefix of standard output
  std::string err;  // prefix of standard error
};

void PrintTo(const UsageCase& c, std::ostream* os) {
  *os << "rgbhist";
  for (const std::string& arg : c.args) *os << " " << arg;
}

class Usage : public testing::TestWithParam<UsageCase> {};

TEST_P(Usage, ExitsWithItsStatus) {
  const UsageCase& c = GetParam();
  const RunResult r = RunTool(c.args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
  EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
  if (c.out.empty()) {
    EXPECT_EQ(r.out, "");
  }
  if (c.err.empty()) {
    EXPECT_EQ(r.err, "");
  }
  if (c.status == 2) {
    // A usage error is one line naming the problem, then where to read more.
    EXPECT_EQ(Lines(r.err).size(), 2u);
    EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), kTryHelp);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, Usage,
    testing::Values(
        UsageCase{{}, 2, "", "rgbhist: no FILE given\n"}, UsageCase{{"--stats"}, 2, "", "rgbhist: no FILE given\n"},
        UsageCase{{"--bogus", "a.bmp"}, 2, "", "rgbhist: unknown option '--bogus'\n"},
        UsageCase{{"-x", "a.bmp"}, 2, "", "rgbhist: unknown option '-x'\n"},
        UsageCase{{"--format=xml", "a.bmp"}, 2, "", "rgbhist: unknown format 'xml' (csv, json or jsonl)\n"},
        UsageCase{{"a.bmp", "--format"}, 2, "", "rgbhist: option '--format' needs a value"},
        UsageCase{{"--help"}, 0, RgbhistUsage(), ""}, UsageCase{{"-h", "--bogus"}, 0, "Usage: rgbhist", ""},
        UsageCase{{"--version"}, 0, "rgbhist " RGBHIST_VERSION "\n", ""},
        // After "--" everything is a file name, here a missing one.
        UsageCase{{"--", "--help"}, 1, kCsvHeader, "rgbhist: --help: cannot open: No such file or directory\n"},
        UsageCase{{"-"}, 1, kCsvHeader, "rgbhist: -: Standard input holds no picture of a kind rgbhist reads\n"},
        UsageCase{{"-", "a.bmp", "-"}, 2, "", "rgbhist: standard input '-' given more than once\n"},
        UsageCase{{"-j", "0", "a.bmp"}, 2, "", "rgbhist: invalid number of jobs '0' (1 to 1024)\n"},
        UsageCase{{"--jobs=two", "a.bmp"}, 2, "", "rgbhist: invalid number of jobs 'two' (1 to 1024)\n"},
        UsageCase{{"-j1025", "a.bmp"}, 2, "", "rgbhist: invalid number of jobs '1025' (1 to 1024)\n"},
        UsageCase{{"a.bmp", "-j"}, 2, "", "rgbhist: option '-j' needs a number of files to count at once\n"},
        UsageCase{{"--jobs"}, 2, "", "rgbhist: option '--jobs' needs a number of files to count at once\n"}));

}  // namespace

}  // namespace rgbhist::cli
