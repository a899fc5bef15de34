#pragma once

#include <string>

namespace rgbhist::cli {

// A file replaced whole or not at all: the report is written to a temporary
// file beside it, which Commit renames over it. Until then the file stays
// as it was; a run that ends otherwise (a failure, SIGINT, SIGTERM, SIGHUP)
// removes the temporary file. One at a time.
class OutputFile {
 public:
  // Throws Exception ("cannot create a temporary file beside it: REASON").
  explicit OutputFile(std::string path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  int Fd() const { return fd_; }
  // Closes the temporary file and puts it in the file's place; the system's
  // reason when it cannot.
  std::string Commit();

 private:
  std::string path_;
  std::string temporary_;
  int fd_ = -1;
  bool handling_ = false;  // the signal handlers are set up
};

}  // namespace rgbhist::cli
