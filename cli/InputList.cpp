/*
 * Turns command-line arguments or a list of names into inputs to count, one per call of
 * InputSource::Next. The folders being walked form a stack, and Next serves its top before it
 * takes another name from the list or the arguments. A name that proves to be a folder is read and
 * sorted by Enter and pushed; NextInFolder then moves through its entries, pushing subfolders and
 * popping the folder once it is used up. Trouble with a folder, an entry or the list comes back as
 * an Unreadable input, so one bad folder does not end the walk.
 */
#include "cli/InputList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "photo/PhotoFormat.h"
#include "picture/FileFormats.h"

namespace rgbhist::cli {

namespace {

Input Unreadable(const std::string& name, const std::string& problem) {
  return {name, Input::Kind::Unreadable, problem};
}

Input FileNamed(const std::string& name) { return {name, Input::Kind::File, {}, IsMetafileName(name)}; }

std::string Reason(int error) { return std::strerror(error); }

// What a file of this mode is, when it is no regular file.
std::string KindReason(mode_t mode) {
  if (S_ISDIR(mode)) return Reason(EISDIR);
  if (S_ISFIFO(mode)) return "Is a FIFO";
  if (S_ISSOCK(mode)) return "Is a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "Is a device";
  return "Is not a regular file";
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // "pics/" and "a.png" give "pics/a.png", as "pics" does, without a doubled slash.
  return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

}  // namespace

struct InputSource::Folder {
  struct Entry {
    std::string name;
    // Stays DT_UNKNOWN where the file system does not tell the kind; NextInFolder then asks lstat.
    unsigned char type = DT_UNKNOWN;
  };
  std::string path;
  std::vector<Entry> entries;  // in order of name, byte by byte
  // Index of the entry to give next; equal to entries.size() once the folder is used up.
  std::size_t next = 0;
};

// Names read from a descriptor a block at a time, as they are asked for.
class InputSource::NameList {
 public:
  NameList(int fd, std::string name, char separator) : fd_(fd), name_(std::move(name)), separator_(separator) {}

  // The next name, or an input that reports what went wrong; none at the end.
  std::optional<Input> Next() {
    for (;;) {
      if (const auto end =
              std::find(pending_.begin() + static_cast<std::ptrdiff_t>(begin_), pending_.end(), separator_);
          end != pending_.end()) {
        std::string name(pending_.begin() + static_cast<std::ptrdiff_t>(begin_), end);
        begin_ = static_cast<std::size_t>(end - pending_.begin()) + 1;
        return Named(std::move(name));
      }
      if (ended_) {
        // A list that ends with its separator leaves nothing here, so "a\n" holds one name, not a
        // second empty one.
        if (begin_ == pending_.size()) return std::nullopt;
        // The last name may go without its separator.
        std::string name(pending_.begin() + static_cast<std::ptrdiff_t>(begin_), pending_.end());
        begin_ = pending_.size();
        return Named(std::move(name));
      }
      // Drops the names already given, so the buffer keeps just the unfinished one and the new
      // block lands behind it: with "a\nbc" and begin_ at 2, "bc" stays and the read starts at
      // offset 2.
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(begin_));
      begin_ = 0;
      const std::size_t had = pending_.size();
      pending_.resize(had + kBlock);
      ssize_t got = -1;
      do {
        got = ::read(fd_, pending_.data() + had, kBlock);
      } while (got < 0 && errno == EINTR);
      pending_.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
      if (got < 0) {
        // begin_ is 0 by now, so with the buffer emptied the next call finds the end: the error is
        // reported once, and a name cut off by it is dropped.
        ended_ = true;
        pending_.clear();
        return Unreadable(name_, "cannot read: " + Reason(errno));
      }
      if (got == 0) ended_ = true;
    }
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 16;

  std::optional<Input> Named(std::string name) {
    // Counted before the checks, so a rejected name keeps its number: in "a\n\nb" the empty name
    // is reported as LIST:2.
    ++number_;
    if (name.empty()) return Unreadable(Place(), "invalid empty file name");
    // A line list's name cannot be handed to the system whole.
    if (name.find('\0') != std::string::npos) return Unreadable(Place(), "invalid file name holding a NUL byte");
    if (name == "-") {
      return Unreadable(Place(), "standard input '-' cannot be named in a list");
    }
    // Only the name matters here: InputSource::Next checks it for a folder and sets the metafile
    // mark through FileNamed.
    return Input{std::move(name), Input::Kind::File, {}, false};
  }

  // Where the latest name stands: "LIST:NUMBER".
  std::string Place() const { return name_ + ":" + std::to_string(number_); }

  int fd_;
  std::string name_;
  char separator_;
  std::vector<char> pending_;  // read but not yet given, from begin_
  std::size_t begin_ = 0;
  std::size_t number_ = 0;  // names given so far
  bool ended_ = false;
};

bool IsPictureName(const std::string& name) {
  const std::string extension = picture::FileExtension(name);
  return picture::TFileFormatsList::Instance().Find(extension) != nullptr ||
         photo::PhotoFormatOfExtension(extension) != photo::PhotoFormat::None;
}

bool IsMetafileName(const std::string& name) {
  const picture::TFileFormat* format = picture::TFileFormatsList::Instance().Find(picture::FileExtension(name));
  return format != nullptr && format->kind == picture::TGraphicKind::Metafile;
}

std::string CannotOpenReason(const std::string& name) {
  // O_NONBLOCK keeps the open of a FIFO without a writer from waiting, and O_NOCTTY keeps a
  // terminal from becoming the controlling one.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Reason(errno);
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  // Saved first, since close may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (!known) return Reason(error);
  if (!S_ISREG(info.st_mode)) return KindReason(info.st_mode);
  return Reason(EIO);  // it opens now, but did not when it was to be read
}

InputSource::InputSource(InputNames names) : names_(std::move(names)) {
  if (names_.listFd >= 0)
    list_ = std::make_unique<NameList>(names_.listFd, names_.list, names_.nulSeparated ? '\0' : '\n');
}

InputSource::~InputSource() = default;

std::optional<Input> InputSource::Next() {
  for (;;) {
    if (!folders_.empty()) {
      if (std::optional<Input> found = NextInFolder()) return found;
      // The stack has changed or its top has moved on, so look at it again; nesting costs stack
      // entries here, not recursive calls.
      continue;
    }
    std::optional<std::string> name;
    if (list_) {
      std::optional<Input> listed = list_->Next();
      if (!listed || listed->kind == Input::Kind::Unreadable) return listed;
      name = std::move(listed->name);
    } else if (argument_ < names_.arguments.size()) {
      name = names_.arguments[argument_++];
      if (*name == "-") return Input{*name, Input::Kind::StandardInput, {}, false};
    }
    if (!name) return std::nullopt;
    struct stat info {};
    // A name that stat cannot reach still goes out as a file, leaving the failure to whoever opens
    // it. stat follows links, so a link to a folder is walked when named here, unlike one met
    // inside a folder.
    if (name->empty() || ::stat(name->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return FileNamed(*name);
    if (std::optional<Input> failure = Enter(*name)) return failure;
  }
}

std::optional<Input> InputSource::NextInFolder() {
  Folder& folder = *folders_.back();
  if (folder.next == folder.entries.size()) {
    folders_.pop_back();
    return std::nullopt;
  }
  // Moved on before the entry is looked at, so the walk resumes behind a subfolder when that is
  // done, and a failing entry is not tried twice.
  const Folder::Entry& entry = folder.entries[folder.next++];
  const std::string path = JoinPath(folder.path, entry.name);
  unsigned char type = entry.type;
  if (type == DT_UNKNOWN) {
    // The listing tells the kind of most entries, without a call per entry.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return Unreadable(path, "cannot read folder entry: " + Reason(errno));
    // DT_FIFO stands here for whatever is left; the stat below finds the real kind.
    type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : S_ISREG(info.st_mode) ? DT_REG : DT_FIFO;
  }
  // Before the name check, since a folder is entered whatever its name.
  if (type == DT_DIR) return Enter(path);
  if (!IsPictureName(entry.name)) return std::nullopt;
  if (type == DT_REG) return FileNamed(path);
  // A link to a file, a dangling link, a pipe, a device: opening all but
  // the first would fail or wait.
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return Unreadable(path, "cannot open: " + Reason(errno));
  if (S_ISREG(target.st_mode)) return FileNamed(path);
  return Unreadable(path, "cannot open: " + KindReason(target.st_mode));
}

std::optional<Input> InputSource::Enter(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return Unreadable(path, "cannot open folder: " + Reason(errno));
  auto folder = std::make_unique<Folder>();
  folder->path = path;
  // readdir returns null both at the end and on failure, and only errno tells them apart; it is
  // cleared again after each entry because storing the name may change it.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") folder->entries.push_back({std::string(name), entry->d_type});
    errno = 0;
  }
  const int error = errno;
  ::closedir(dir);
  // A listing that broke off is dropped whole rather than counted in part.
  if (error != 0) return Unreadable(path, "cannot read folder: " + Reason(error));
  // By bytes, "B.png" comes before "a.png" and "a10.png" before "a2.png".
  std::ranges::sort(folder->entries, {}, &Folder::Entry::name);
  folders_.push_back(std::move(folder));
  return std::nullopt;
}

std::vector<Input> ListInputs(const std::vector<std::string>& arguments) {
  InputNames names;
  names.arguments = arguments;
  InputSource source(std::move(names));
  std::vector<Input> inputs;
  while (std::optional<Input> input = source.Next()) inputs.push_back(std::move(*input));
  return inputs;
}

}  // namespace rgbhist::cli
