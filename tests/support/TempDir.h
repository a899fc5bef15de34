#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rgbhist {

// A fresh folder for a test's files, removed with everything in it when the
// test ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Writes `bytes` to a file of that name inside the folder; returns its path.
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

 private:
  std::filesystem::path path_;
};

// The whole of a file, as bytes in a string.
std::string ReadAll(const std::string& file);

}  // namespace rgbhist
