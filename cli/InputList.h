#pragma once

#include <string>
#include <vector>

// One picture to count, in the order of the output.
struct Input {
  enum class Kind {
    File,           // a file to count, named as given or as found in a folder
    StandardInput,  // "-"
    Unreadable,     // a folder entry that could not be read: `problem` says why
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

// The arguments as pictures to count: "-" as standard input, a folder as the
// picture files beneath it, walked in order of name (byte by byte), each
// subfolder where its name falls; anything else as a file. In a folder, only
// regular files with a picture's extension count; symbolic links to folders
// are not followed; a subfolder that cannot be read, or an entry with a
// picture's name that is no regular file, is reported in its place. Files
// named as metafiles are marked to be counted on the calling thread.
std::vector<Input> ListInputs(const std::vector<std::string>& arguments);
