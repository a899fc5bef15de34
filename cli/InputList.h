#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rgbhist::cli {

// One picture to count, in the order of the output.
struct Input {
  enum class Kind {
    File,           // a file to count, named as given or as found in a folder
    StandardInput,  // "-"
    Unreadable,     // a folder or list entry that cannot be counted: `problem` says why
  };
  std::string name;
  Kind kind = Kind::File;
  std::string problem;
  // A metafile by its name: counted on the thread that writes the report,
  // whatever the number of jobs, since its player wants one thread of its own.
  bool onCallingThread = false;
};

// True for the names of pictures a folder is searched for: the window's
// extensions and those of PNG and JPEG, whatever their case.
bool IsPictureName(const std::string& name);
// True for the names the window loads as metafiles (.emf, .wmf, any case).
bool IsMetafileName(const std::string& name);

// Why `name` cannot be opened as a picture, in the system's words: "No such
// file or directory", "Permission denied", "Is a FIFO"...
std::string CannotOpenReason(const std::string& name);

// Where the names to count come from: the arguments, or a list of names, one
// a line or each ended by a NUL, read from a file or standard input.
struct InputNames {
  std::vector<std::string> arguments;  // used when there is no list
  std::string list;                    // the list's name, as messages give it ("-" for standard input)
  int listFd = -1;                     // the list, open for reading; -1 for none (read, not closed here)
  bool nulSeparated = false;           // names end with NUL rather than a line break
};

// The pictures to count, one at a time, as they are found: "-" as standard
// input, a folder as the picture files beneath it, walked in order of name
// (byte by byte), each subfolder where its name falls; anything else as a
// file. Nothing is listed ahead: a list is read as its names are asked
// for, and a folder's entries are read only when the walk comes to it. In a
// folder, only regular files with a picture's extension count; symbolic
// links to folders are not followed; a subfolder that cannot be read, or an
// entry with a picture's name that is no regular file, is reported in its
// place. In a list, an empty name and "-" are reported in their place. Files
// named as metafiles are marked to be counted on the calling thread.
class InputSource {
 public:
  explicit InputSource(InputNames names);
  ~InputSource();
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

  // The next picture, or none when all are given.
  std::optional<Input> Next();

 private:
  struct Folder;
  class NameList;
  // The next picture of the innermost folder; none when that entry is none
  // (the folder ended, or it was passed over or entered).
  std::optional<Input> NextInFolder();
  // Starts the walk of `folder`; a failure to read it is what it gives.
  std::optional<Input> Enter(const std::string& folder);

  InputNames names_;
  std::size_t argument_ = 0;
  std::unique_ptr<NameList> list_;
  std::vector<std::unique_ptr<Folder>> folders_;  // the walk, outermost first
};

// Every input the arguments stand for, listed whole.
std::vector<Input> ListInputs(const std::vector<std::string>& arguments);

}  // namespace rgbhist::cli
