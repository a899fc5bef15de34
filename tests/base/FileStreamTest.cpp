#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"

namespace rgbhist::base {

namespace {

// A file of `size` bytes that differ from their neighbours, removed at the end.
class NumberedFile {
 public:
  explicit NumberedFile(std::size_t size) {
    char name[] = "/tmp/rgbhist-filestream-XXXXXX";
    const int fd = ::mkstemp(name);
    path_ = name;
    for (std::size_t i = 0; i < size; ++i) bytes_.push_back(ByteAt(i));
    EXPECT_EQ(::write(fd, bytes_.data(), bytes_.size()), static_cast<ssize_t>(bytes_.size()));
    ::close(fd);
  }
  ~NumberedFile() { ::unlink(path_.c_str()); }

  static std::uint8_t ByteAt(std::size_t i) { return static_cast<std::uint8_t>(i * 7 + i / 251); }
  const std::string& Path() const { return path_; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::string path_;
  std::vector<std::uint8_t> bytes_;
};

struct Step {
  enum Kind { kRead, kSeek } kind;
  std::size_t value;  // bytes to read, or the offset to move to
};

// Small reads come from the buffer and large ones go around it; moves
// within what was read ahead, behind it and past it; reads across the
// buffer's end and the file's. Every read gives the file's own bytes.
TEST(FileStream, ReadsAndMovesGiveTheFilesBytesWhereverTheBufferIs) {
  const NumberedFile file(200'000);
  const std::vector<Step> steps = {
      // Small reads and a move within the buffer.
      {Step::kRead, 3},
      {Step::kRead, 10},
      {Step::kSeek, 5},
      {Step::kRead, 40},
      // The buffer's last bytes, then the rest around it; then back to where
      // the spent buffer was, which must be read again.
      {Step::kSeek, 65'530},
      {Step::kRead, 20'000},
      {Step::kSeek, 85'520},
      {Step::kRead, 30},
      // Reads served from a fresh buffer, one just under the direct size.
      {Step::kRead, 20},
      {Step::kRead, 4'095},
      {Step::kRead, 4'096},
      // A direct read into an empty buffer, then a move behind it.
      {Step::kSeek, 0},
      {Step::kRead, 4'096},
      {Step::kSeek, 4},
      {Step::kRead, 4},
      // The end of the file: short reads, nothing past it.
      {Step::kSeek, 199'990},
      {Step::kRead, 100},
      {Step::kRead, 1},
      {Step::kSeek, 200'000},
      {Step::kRead, 5},
      {Step::kSeek, 100},
      {Step::kRead, 65'536 + 7},
  };
  FileStream stream(file.Path());
  std::size_t position = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    if (steps[i].kind == Step::kSeek) {
      stream.Seek(steps[i].value);
      position = steps[i].value;
    } else {
      std::vector<std::uint8_t> got(steps[i].value, 0xEE);
      const std::size_t count = stream.ReadSome(got.data(), got.size());
      const std::size_t expected = std::min(steps[i].value, file.Bytes().size() - position);
      ASSERT_EQ(count, expected);
      got.resize(count);
      const auto begin = file.Bytes().begin() + static_cast<std::ptrdiff_t>(position);
      EXPECT_EQ(got, std::vector<std::uint8_t>(begin, begin + static_cast<std::ptrdiff_t>(count)));
      position += count;
    }
    EXPECT_EQ(stream.Position(), position);
    EXPECT_EQ(stream.Remaining(), file.Bytes().size() - position);
  }
  EXPECT_THROW(stream.Seek(200'001), EReadError);
}

// A file of many short rows, read 4 bytes at a time, then the rest at once.
TEST(FileStream, ShortReadsThenTheRestGiveTheWholeFile) {
  const NumberedFile file(150'003);
  FileStream stream(file.Path());
  std::vector<std::uint8_t> all(100'000);
  for (std::size_t at = 0; at < all.size(); at += 4) stream.ReadExact(all.data() + at, 4);
  const std::vector<std::uint8_t> rest = stream.ReadRest(1'000'000);
  all.insert(all.end(), rest.begin(), rest.end());
  EXPECT_EQ(all, file.Bytes());
  std::uint8_t byte = 0;
  EXPECT_THROW(stream.ReadExact(&byte, 1), EReadError);
}

// A picture name that is no regular file: a FIFO nobody writes to, a socket,
// a folder, devices. Each fails at once with "Cannot open file NAME"; a FIFO
// would otherwise keep its reader waiting for a writer forever.
TEST(FileStream, ANameThatIsNoRegularFileFailsAtOnce) {
  char folder[] = "/tmp/rgbhist-kinds-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::filesystem::path dir = folder;
  const std::string fifo = dir / "fifo.bmp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string socketName = dir / "socket.png";
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketName.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketName.c_str(), socketName.size() + 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::string folderName = dir / "folder.bmp";
  ASSERT_EQ(::mkdir(folderName.c_str(), 0700), 0);

  for (const std::string& name : {fifo, socketName, folderName, std::string("/dev/null"), std::string("/dev/zero")}) {
    SCOPED_TRACE(name);
    std::future<std::string> opened = std::async(std::launch::async, [name] {
      try {
        const FileStream stream(name);
        return std::string("opened");
      } catch (const EFOpenError& e) {
        return e.Message();
      }
    });
    if (opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      // A writer lets the waiting open go on, so that the test can end.
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      opened.wait();
      if (writer >= 0) ::close(writer);
      ADD_FAILURE() << "the open waited";
      continue;
    }
    EXPECT_EQ(opened.get(), "Cannot open file " + name);
  }
  ::close(listener);
  std::filesystem::remove_all(dir);
}

// A pipe read as it comes: the bytes taken before first, a Seek ahead reads
// up to its offset, a Seek behind fails, and nothing is read past the need.
TEST(FileStream, OfAStreamGivesItsStartThenTheRestAndSeeksOnlyAhead) {
  const NumberedFile file(200'000);
  const std::vector<std::uint8_t>& bytes = file.Bytes();
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::thread writer([&] {
    EXPECT_EQ(::write(fds[1], bytes.data() + 5, bytes.size() - 5), static_cast<ssize_t>(bytes.size() - 5));
    ::close(fds[1]);
  });
  {
    FileStream stream = FileStream::OfStream(fds[0], {bytes.data(), 5});
    std::vector<std::uint8_t> got(3);
    stream.ReadExact(got.data(), 3);
    EXPECT_EQ(got, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 3));
    stream.Seek(150'000);
    EXPECT_THROW(stream.Seek(10), EReadError);
    std::vector<std::uint8_t> rest = stream.ReadRest(1'000'000);
    EXPECT_EQ(rest, std::vector<std::uint8_t>(bytes.begin() + 150'000, bytes.end()));
    EXPECT_THROW(stream.Seek(200'001), EReadError);
  }
  writer.join();
  // The descriptor is the caller's.
  EXPECT_EQ(::close(fds[0]), 0);
}

}  // namespace

}  // namespace rgbhist::base
