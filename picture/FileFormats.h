#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "picture/Graphic.h"

namespace rgbhist::picture {

struct TFileFormat {
  std::string extension;  // without the dot, lower case
  std::string description;
  TGraphicKind kind;  // of the graphics `create` makes
  std::function<std::unique_ptr<TGraphic>()> create;
};

// One entry of the picture dialog's file-type list: the text it shows and
// the masks ("*.bmp") a listed file must match.
struct TFileType {
  std::string text;
  std::vector<std::string> masks;
};

// The extension of a file name: what follows the last ".", when that comes
// after the last "/" and ":"; empty otherwise. Its case is kept.
std::string FileExtension(const std::string& fileName);

// The registry of picture file formats, in the order they were registered.
// Every walk over it goes from the last entry to the first.
class TFileFormatsList {
 public:
  static const TFileFormatsList& Instance();

  const std::vector<TFileFormat>& Entries() const { return entries_; }
  // The entry whose extension equals `extension` ignoring case, or null.
  const TFileFormat* Find(std::string_view extension) const;
  // The entry for a file name's extension; EInvalidGraphic "Unknown picture
  // file extension (.%s)" when there is none. The file is not opened.
  const TFileFormat& ForFile(const std::string& fileName) const;
  // The dialog's file types: "All (*.bmp;*.ico;*.emf;*.wmf)" with every mask
  // when there is more than one format, then one entry per format, last
  // registered first.
  std::vector<TFileType> FileTypes() const;
  // The same as one filter text, each entry's text and its masks joined by
  // "|", masks by ";": "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|...".
  std::string Filter() const;

 private:
  TFileFormatsList();
  std::vector<TFileFormat> entries_;
};

}  // namespace rgbhist::picture
