#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Graphic.h"

struct TFileFormat {
  std::string extension;  // without the dot, lower case
  std::string description;
  std::function<std::unique_ptr<TGraphic>()> create;
};

// The registry of picture file formats, in the order they were registered.
// Every walk over it goes from the last entry to the first.
class TFileFormatsList {
 public:
  static const TFileFormatsList& Instance();

  const std::vector<TFileFormat>& Entries() const { return entries_; }
  // The entry whose extension equals `extension` ignoring case, or null.
  const TFileFormat* Find(std::string_view extension) const;
  // "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|..."
  std::string Filter() const;

 private:
  TFileFormatsList();
  std::vector<TFileFormat> entries_;
};
