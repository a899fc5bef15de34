// A data set as one total, names from lists, one JSON object a line, an
// output file replaced whole, progress beside the report, and the options'
// short forms.

#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "base/Exception.h"
#include "cli/RunHelpers.h"
#include "support/JsonParser.h"
#include "support/TempDir.h"

namespace rgbhist::cli {

namespace {

// A pipe holding `text`, closed for writing: a list on standard input.
class PipeInput {
 public:
  explicit PipeInput(const std::string& text) {
    EXPECT_EQ(::pipe(fds_), 0);
    EXPECT_EQ(::write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fds_[1]);
  }
  ~PipeInput() { ::close(fds_[0]); }
  PipeInput(const PipeInput&) = delete;
  PipeInput& operator=(const PipeInput&) = delete;
  int Fd() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
};

class DataSet : public testing::Test {
 protected:
  TempDir dir_;
  // Red 0, 10, 20, 255; green 7 four times; blue 255, 255, 0, 1.
  const std::string stats_ = dir_.Write("stats.bmp", StatsBmp());
  // Red 30, green 20, blue 10.
  const std::string one_ = dir_.Write("one.bmp", OneByOneBmp());
  const std::string missing_ = (dir_.Path() / "missing.bmp").string();
};

// numpy's float64 mean and population standard deviation over the pixels.
std::pair<double, double> MeanAndStddev(const std::vector<double>& values) {
  double sum = 0;
  for (const double v : values) sum += v;
  const double mean = sum / static_cast<double>(values.size());
  double squares = 0;
  for (const double v : values) squares += (v - mean) * (v - mean);
  return {mean, std::sqrt(squares / static_cast<double>(values.size()))};
}

TEST_F(DataSet, TotalIsTheSumOfTheCountedFilesAndItsStatisticsThoseOfAllPixels) {
  const RunResult r = RunTool({"--total", "--stats", "--format=json", stats_, missing_, one_});
  EXPECT_EQ(r.status, 1);  // the missing file
  EXPECT_EQ(r.err, "rgbhist: " + missing_ + ": cannot open: No such file or directory\n");
  const JsonValue json = JsonParser::Parse(r.out);
  ASSERT_EQ(json.items.size(), 1u);
  const JsonValue& total = json.items[0];
  EXPECT_EQ(total["file"].kind, JsonValue::Kind::Null);
  EXPECT_EQ(total["total"].kind, JsonValue::Kind::Bool);
  EXPECT_EQ(total["total"].number, 1);
  EXPECT_EQ(total["files"].number, 2);
  EXPECT_EQ(total["failed"].number, 1);
  const std::pair<const char*, std::vector<double>> channels[] = {
      {"red", {0, 10, 20, 255, 30}}, {"green", {7, 7, 7, 7, 20}}, {"blue", {255, 255, 0, 1, 10}}};
  for (const auto& [name, pixels] : channels) {
    const auto [mean, stddev] = MeanAndStddev(pixels);
    EXPECT_EQ(total[name]["pixels"].number, 5) << name;
    EXPECT_NEAR(total[name]["mean"].number, mean, 0.00005) << name;
    EXPECT_NEAR(total[name]["stddev"].number, stddev, 0.00005) << name;
  }

  // As CSV, the total's rows have an empty file field, which no file has.
  const auto lines = Lines(RunTool({"--total", stats_, one_}).out);
  ASSERT_EQ(lines.size(), 257u);
  for (const char* row : {",0,1,0,1", ",7,0,4,0", ",10,1,0,1", ",20,1,1,0", ",30,1,0,0", ",255,1,0,2", ",1,0,0,1"}) {
    const int value = std::stoi(std::string(row + 1));
    EXPECT_EQ(lines[1 + value], row);
  }
  EXPECT_EQ(Lines(RunTool({"--total", "--stats", stats_, one_}).out),
            (std::vector<std::string>{"file,channel,pixels,min,max,mean,median,stddev,at0,at255",
                                      ",red,5,0,255,63.0000,20,96.5194,1,1", ",green,5,7,20,9.6000,7,5.2000,0,0",
                                      ",blue,5,0,255,104.2000,10,123.1769,1,2"}));
}

TEST_F(DataSet, EachWithTotalGivesTheFilesThenTheTotal) {
  for (const char* format : {"--format=csv", "--format=json", "--format=jsonl"}) {
    const std::string files = RunTool({format, stats_, one_}).out;
    const std::string both = RunTool({format, "--total", "--each", stats_, one_}).out;
    const std::string total = RunTool({format, "--total", stats_, one_}).out;
    if (std::string(format) == "--format=json") {
      const JsonValue json = JsonParser::Parse(both);
      ASSERT_EQ(json.items.size(), 3u);
      EXPECT_EQ(json.items[0]["file"].text, stats_);
      EXPECT_EQ(json.items[2]["files"].number, 2);
      continue;
    }
    // The files' own rows unchanged, then the total's.
    const std::size_t header = std::string(format) == "--format=csv" ? files.find('\n') + 1 : 0;
    EXPECT_EQ(both, files + total.substr(header)) << format;
  }
  EXPECT_EQ(RunTool({"--each", stats_}).status, 2);
}

TEST_F(DataSet, JsonLinesGivesOneObjectALineThatParsesAlone) {
  const auto lines = Lines(RunTool({"--format=jsonl", "--each", "--total", stats_, missing_, one_}).out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(JsonParser::Parse(lines[0])["file"].text, stats_);
  EXPECT_EQ(JsonParser::Parse(lines[0])["red"].items.size(), 256u);
  const JsonValue failure = JsonParser::Parse(lines[1]);
  EXPECT_EQ(failure["file"].text, missing_);
  EXPECT_EQ(failure["failure"].text, "cannot open: No such file or directory");
  EXPECT_EQ(JsonParser::Parse(lines[2])["width"].number, 1);
  EXPECT_EQ(JsonParser::Parse(lines[3])["failed"].number, 1);
  // Nothing at all for no file.
  EXPECT_EQ(RunTool({"--format=jsonl", missing_}).out,
            "{\"file\":" + ("\"" + missing_ + "\"") + ",\"failure\":\"cannot open: No such file or directory\"}\n");
}

TEST_F(DataSet, ListsGiveTheirNamesAsArgumentsWould) {
  const std::string folder = (dir_.Path() / "sub").string();
  std::filesystem::create_directory(folder);
  dir_.Write("sub/inner.bmp", OneByOneBmp());
  const RunResult expected = RunTool({stats_, folder, one_});
  ASSERT_EQ(expected.status, 0);

  const std::string lines = dir_.Write("names.txt", {});
  std::ofstream(lines) << stats_ << "\n" << folder << "\n" << one_ << "\n";
  EXPECT_EQ(RunTool({"--files-from=" + lines}).out, expected.out);
  EXPECT_EQ(RunTool({"--files-from", lines, "-j3"}).out, expected.out);
  // The last name needs no separator.
  const PipeInput nul(stats_ + '\0' + folder + '\0' + one_);
  EXPECT_EQ(RunTool({"--files0-from=-"}, nul.Fd()).out, expected.out);
  const PipeInput newline(stats_ + "\n" + folder + "\n" + one_ + "\n");
  EXPECT_EQ(RunTool({"--files-from=-", "-j", "2"}, newline.Fd()).out, expected.out);

  // An empty name or "-" is reported where it stands, by its place in the list.
  const PipeInput odd(stats_ + "\n\n-\n" + one_);
  const RunResult r = RunTool({"--files-from=-"}, odd.Fd());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "rgbhist: -:2: invalid empty file name\nrgbhist: -:3: standard input '-' cannot be named in a list\n");
  EXPECT_EQ(r.out, RunTool({stats_, one_}).out);

  const RunResult none = RunTool({"--files0-from=" + missing_});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "rgbhist: " + missing_ + ": cannot open: No such file or directory\n");
  EXPECT_EQ(RunTool({"--files-from=" + lines, stats_}).status, 2);  // names come from one place
}

TEST_F(DataSet, OutputFileIsReplacedWhole) {
  const std::string target = dir_.Write("report.csv", {'o', 'l', 'd'});
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const RunResult r = RunTool({"-o", target, stats_, one_});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadAll(target), RunTool({stats_, one_}).out);
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);  // its mode kept

  // A file that fails is left out of a complete report, as on the terminal.
  EXPECT_EQ(RunTool({"--output=" + target, missing_, one_}).status, 1);
  EXPECT_EQ(ReadAll(target), RunTool({one_}).out);

  // Nowhere to put the temporary file: nothing written, and the reason.
  const std::string nowhere = (dir_.Path() / "no" / "report.csv").string();
  const RunResult failed = RunTool({"-o" + nowhere, one_});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err,
            "rgbhist: " + nowhere + ": cannot create a temporary file beside it: No such file or directory\n");
  // No temporary file is left beside it.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.Path())) ++entries;
  EXPECT_EQ(entries, 3u);  // stats.bmp, one.bmp, report.csv
}

// What stands on standard error after the progress line was last cleared,
// on a slow machine after some updates of it.
std::string AfterProgress(const std::string& err) {
  const std::size_t cleared = err.rfind("\r\x1b[K");
  return cleared == std::string::npos ? err : err.substr(cleared + 4);
}

TEST_F(DataSet, ProgressGoesToStandardErrorOnly) {
  const RunResult plain = RunTool({stats_, one_});
  // On a terminal: a line that rewrites itself, then the summary.
  const RunResult terminal = RunTool({stats_, one_}, -1, true);
  EXPECT_EQ(terminal.out, plain.out);
  const std::string summary = AfterProgress(terminal.err);
  EXPECT_TRUE(summary.starts_with("rgbhist: 2 files, 0 failed, in ")) << terminal.err;
  EXPECT_TRUE(summary.ends_with(" files/s)\n")) << terminal.err;
  EXPECT_EQ(Lines(terminal.err).size(), 1u);
  // A failure notice takes the progress line's place.
  const RunResult failing = RunTool({missing_, one_}, -1, true);
  EXPECT_TRUE(failing.err.starts_with("rgbhist: " + missing_ + ": cannot open")) << failing.err;
  EXPECT_TRUE(Lines(AfterProgress(failing.err)).back().starts_with("rgbhist: 2 files, 1 failed, in ")) << failing.err;

  EXPECT_EQ(RunTool({"--no-progress", stats_}, -1, true).err, "");
  EXPECT_EQ(RunTool({"-q", stats_}, -1, true).err, "");
  // Forced, as plain lines for a log: the summary is the last.
  const RunResult forced = RunTool({"--progress", stats_});
  EXPECT_EQ(forced.out, RunTool({stats_}).out);
  ASSERT_FALSE(Lines(forced.err).empty());
  EXPECT_TRUE(Lines(forced.err).back().starts_with("rgbhist: 1 files, 0 failed, in ")) << forced.err;
  EXPECT_EQ(forced.err.find('\r'), std::string::npos);
}

TEST_F(DataSet, QuietDropsTheNoticesButNotTheStatus) {
  const RunResult r = RunTool({"--quiet", missing_, one_});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, RunTool({one_}).out);
}

TEST_F(DataSet, LongOptionsMayBeShortenedWhereUnambiguous) {
  EXPECT_EQ(RunTool({"--form=json", "--st", "--tot", "--ea", one_}).out,
            RunTool({"--format=json", "--stats", "--total", "--each", one_}).out);
  EXPECT_EQ(RunTool({"-qj2", missing_, one_}).out, RunTool({one_}).out);
  const std::pair<std::vector<std::string>, std::string> errors[] = {
      {{"--f", one_}, "rgbhist: option '--f' is ambiguous; possibilities: '--files-from' '--files0-from' '--format'\n"},
      {{"--stats=yes", one_}, "rgbhist: option '--stats' takes no value\n"},
      {{"--nothing", one_}, "rgbhist: unknown option '--nothing'\n"},
      {{"-o"}, "rgbhist: option '-o' needs a file name\n"},
  };
  for (const auto& [args, err] : errors) {
    const RunResult r = RunTool(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.err, err + kTryHelp) << args[0];
  }
}

// Thread stacks larger than the address space: no worker can start, and the
// calling thread does the work alone.
TEST_F(DataSet, WorkersThatCannotStartLeaveTheWorkToTheCallingThread) {
  std::vector<std::string> args = {"-j", "1"};
  for (int i = 0; i < 12; ++i) args.push_back(i % 3 == 0 ? missing_ : i % 2 == 0 ? stats_ : one_);
  const RunResult one = RunTool(args);
  pthread_attr_t normal;
  ASSERT_EQ(pthread_getattr_default_np(&normal), 0);
  pthread_attr_t huge;
  ASSERT_EQ(pthread_attr_init(&huge), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&huge, std::size_t{1} << 46), 0);
  ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
  args[1] = "8";
  const RunResult many = RunTool(args);
  EXPECT_EQ(pthread_setattr_default_np(&normal), 0);
  pthread_attr_destroy(&huge);
  pthread_attr_destroy(&normal);
  EXPECT_EQ(many.status, one.status);
  EXPECT_EQ(many.out, one.out);
  EXPECT_EQ(many.err, one.err);
}

// Fails for memory the first `failures` times, then paints as CornerRasterizer.
class ShortOfMemoryRasterizer : public CornerRasterizer {
 public:
  explicit ShortOfMemoryRasterizer(int failures) : failures_(failures) {}
  void Render(const picture::TMetafile& metafile, int width, int height, std::span<std::uint8_t> bgra) const override {
    if (failures_-- > 0) throw base::EOutOfMemory();
    CornerRasterizer::Render(metafile, width, height, bgra);
  }

 private:
  mutable int failures_;
};

// A file that runs out of memory beside others is counted again alone
// before it is reported; counted alone in the first place, it fails.
TEST_F(DataSet, AFileShortOfMemoryBesideOthersIsCountedAgainAlone) {
  const std::string metafile = dir_.Write("drawing.wmf", EmptyPlaceableWmf());
  std::vector<std::string> args = {"-j", "1"};
  for (int i = 0; i < 20; ++i) args.push_back(i == 7 ? metafile : i % 2 == 0 ? stats_ : one_);
  const RunResult healthy = RunTool(args);
  ASSERT_EQ(healthy.status, 0);
  for (const char* jobs : {"2", "8"}) {
    args[1] = jobs;
    const ShortOfMemoryRasterizer rasterizer(1);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunRgbhist(args, out, err, rasterizer, -1), 0) << jobs;
    EXPECT_EQ(out.str(), healthy.out) << jobs;
    EXPECT_EQ(err.str(), "") << jobs;
  }
  args[1] = "1";
  const ShortOfMemoryRasterizer alone(1);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunRgbhist(args, out, err, alone, -1), 1);
  EXPECT_EQ(err.str(), "rgbhist: " + metafile + ": Out of memory\n");
}

}  // namespace

}  // namespace rgbhist::cli
