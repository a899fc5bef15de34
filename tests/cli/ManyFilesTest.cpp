// Many files at once: the output of any number of jobs is that of one, in
// the order given; folders stand for the pictures beneath them.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>

#include "cli/InputList.h"
#include "cli/OrderedJobs.h"
#include "cli/RunHelpers.h"
#include "support/PhotoBuilder.h"
#include "support/TempDir.h"

namespace rgbhist::cli {

namespace {

namespace fs = std::filesystem;

TEST(RunInOrder, HandsResultsInOrderAndHoldsProducersBack) {
  for (std::size_t jobs : {1u, 2u, 5u}) {
    std::atomic<std::size_t> consumed{0};
    std::atomic<std::size_t> furthestAhead{0};
    std::vector<std::size_t> order;
    // More items than the window holds, so that the window shows.
    RunInOrder<std::size_t>(
        2000, jobs,
        [&](std::size_t i) {
          const std::size_t ahead = i - consumed.load();
          std::size_t seen = furthestAhead.load();
          while (ahead > seen && !furthestAhead.compare_exchange_weak(seen, ahead)) {
          }
          return i * i;
        },
        [&](std::size_t i, std::size_t& square) {
          EXPECT_EQ(square, i * i);
          order.push_back(i);
          consumed = i + 1;
          return true;
        });
    ASSERT_EQ(order.size(), 2000u) << jobs;
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
    EXPECT_LE(furthestAhead.load(), kItemsAheadPerJob * jobs + kItemsAheadOfAll) << jobs;
  }
}

TEST(RunInOrder, StopsWhenTheConsumerSaysSo) {
  std::atomic<std::size_t> produced{0};
  std::size_t consumed = 0;
  RunInOrder<int>(
      1000, 3, [&](std::size_t) { return static_cast<int>(++produced); },
      [&](std::size_t i, int&) {
        ++consumed;
        return i < 9;
      });
  EXPECT_EQ(consumed, 10u);
  EXPECT_LE(produced.load(),
            10u + kItemsAheadPerJob * 3 + kItemsAheadOfAll + 3);  // no more than the window and the jobs at work
}

// Threads start as the items come: besides the one thread that lists, a list
// shorter than the jobs starts no producer it has no item for, and a long one
// spreads over the jobs.
TEST(RunInOrder, StartsThreadsAsItemsCome) {
  struct Case {
    std::size_t items;
    std::size_t jobs;
    std::size_t mostThreads;
  };
  for (const Case c : {Case{0, 8, 1}, Case{1, 8, 2}, Case{3, 8, 4}, Case{60, 4, 5}}) {
    std::mutex lock;
    std::set<std::thread::id> threads;
    const auto seen = [&] {
      const std::lock_guard hold(lock);
      threads.insert(std::this_thread::get_id());
    };
    std::size_t next = 0;
    std::size_t consumed = 0;
    RunInOrderFrom<std::size_t, std::size_t>(
        c.jobs,
        [&]() -> std::optional<std::size_t> {
          seen();
          return next < c.items ? std::optional(next++) : std::nullopt;
        },
        [&](std::size_t i) {
          seen();
          // Long enough that the other threads find items while this holds one.
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          return i;
        },
        [&](std::size_t i, std::size_t& result) {
          EXPECT_EQ(result, i);
          ++consumed;
          return true;
        });
    SCOPED_TRACE(std::to_string(c.items) + " items, " + std::to_string(c.jobs) + " jobs");
    EXPECT_EQ(consumed, c.items);
    EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
    EXPECT_LE(threads.size(), c.mostThreads);
    if (c.items >= 20) {
      EXPECT_GT(threads.size(), 2u);
    }
  }
}

// A tree of pictures, other files and trouble:
//   b.bmp  a/ (z.PNG  notes.txt  m/ (k.jpg))  c.ico  d.WMF  linked -> a  dangling.png -> nowhere
class Tree : public testing::Test {
 protected:
  Tree() {
    fs::create_directories(dir_.Path() / "a" / "m");
    dir_.Write("b.bmp", StatsBmp());
    dir_.Write("a/z.PNG", OnePng());
    dir_.Write("a/notes.txt", {'h', 'i'});
    dir_.Write("a/m/k.jpg", OneJpeg());
    dir_.Write("c.ico", OnePixelIcon());
    dir_.Write("d.WMF", EmptyPlaceableWmf());
    fs::create_directory_symlink(dir_.Path() / "a", dir_.Path() / "linked");
    fs::create_symlink(dir_.Path() / "nowhere", dir_.Path() / "dangling.png");
  }

  static Bytes OnePng() {
    PngFixture png;
    png.samples = {1, 2, 3};
    return PngFile(png);
  }
  static Bytes OneJpeg() {
    JpegFixture jpeg;
    jpeg.samples.assign(16 * 16 * 3, 128);
    return JpegFile(jpeg);
  }
  std::string Path(const std::string& relative) const { return (dir_.Path() / relative).string(); }

  TempDir dir_;
};

TEST_F(Tree, IsWalkedInOrderOfNameForPictures) {
  const std::vector<Input> inputs = ListInputs({Path(""), "-", Path("b.bmp")});
  std::vector<std::tuple<std::string, Input::Kind, bool>> found;
  for (const Input& input : inputs) found.emplace_back(input.name, input.kind, input.onCallingThread);
  // Only the metafile waits for the thread that writes the report.
  EXPECT_EQ(found, (std::vector<std::tuple<std::string, Input::Kind, bool>>{
                       {Path("a/m/k.jpg"), Input::Kind::File, false},
                       {Path("a/z.PNG"), Input::Kind::File, false},
                       {Path("b.bmp"), Input::Kind::File, false},
                       {Path("c.ico"), Input::Kind::File, false},
                       {Path("d.WMF"), Input::Kind::File, true},
                       {Path("dangling.png"), Input::Kind::Unreadable, false},
                       {"-", Input::Kind::StandardInput, false},
                       {Path("b.bmp"), Input::Kind::File, false}}));
  EXPECT_EQ(inputs[5].problem, "cannot open: No such file or directory");
  EXPECT_TRUE(ListInputs({"given.emf"}).at(0).onCallingThread);
}

TEST_F(Tree, AFolderThatCannotBeOpenedIsReportedInItsPlace) {
  // Folders nested deeper than a path can name: the walk cannot open the
  // innermost by its name, whoever runs the test.
  const std::string level(200, 'd');
  int fd = ::open(Path("a").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string deep = Path("a");
  while (deep.size() < 4200) {
    ASSERT_EQ(::mkdirat(fd, level.c_str(), 0755), 0);
    const int inner = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = inner;
    ASSERT_GE(fd, 0);
    deep += "/" + level;
  }
  ::close(fd);
  const std::vector<Input> inputs = ListInputs({Path("a")});
  std::vector<std::string> names;
  for (const Input& input : inputs) names.push_back(input.name);
  // The innermost folder that cannot be opened stands where its name falls:
  // after "a/ddd..." folders come "a/m", then "a/notes.txt" (skipped), "a/z.PNG".
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(inputs[0].kind, Input::Kind::Unreadable);
  EXPECT_EQ(inputs[0].problem, "cannot open folder: File name too long");
  EXPECT_EQ(names[1], Path("a/m/k.jpg"));
  EXPECT_EQ(names[2], Path("a/z.PNG"));
  // Removed with a tool that walks by descriptor, which such depth needs.
  EXPECT_EQ(std::system(("rm -rf '" + Path("a/" + level) + "'").c_str()), 0);
}

TEST_F(Tree, AnyNumberOfJobsGivesTheOutputOfOne) {
  const std::vector<std::string> files = {Path(""), Path("b.bmp"), Path("missing.png"), Path("a")};
  for (const char* format : {"--format=csv", "--format=json"}) {
    std::vector<std::string> args = {format, "-j", "1"};
    args.insert(args.end(), files.begin(), files.end());
    const RunResult one = RunTool(args);
    EXPECT_EQ(one.status, 1);
    // The dangling link and the missing file, in order.
    EXPECT_EQ(Lines(one.err), (std::vector<std::string>{
                                  "rgbhist: " + Path("dangling.png") + ": cannot open: No such file or directory",
                                  "rgbhist: " + Path("missing.png") + ": cannot open: No such file or directory"}));
    for (const char* jobs : {"2", "3", "16"}) {
      args[2] = jobs;
      const RunResult many = RunTool(args);
      EXPECT_EQ(many.status, one.status) << jobs;
      EXPECT_EQ(many.out, one.out) << jobs;
      EXPECT_EQ(many.err, one.err) << jobs;
    }
  }
  // Five pictures beneath the folder, one named after it, two in "a".
  EXPECT_EQ(Lines(RunTool({"-j2", Path(""), Path("b.bmp"), Path("a")}).out).size(), 1 + 8 * 256u);
}

}  // namespace

}  // namespace rgbhist::cli
