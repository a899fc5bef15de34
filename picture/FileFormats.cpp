/*
 * Maps a file name to the code that can read it, and describes the same formats to a file dialog.
 * A lookup takes the extension from the name, compares it ignoring ASCII case and yields an entry
 * whose `create` makes an empty graphic for the caller to load. The dialog's list and filter text
 * come from the same table, so a format added there reaches both.
 */
#include "picture/FileFormats.h"

#include <algorithm>

#include "base/GraphicsErrors.h"
#include "picture/Bitmap.h"
#include "picture/Icon.h"
#include "picture/Metafile.h"

namespace rgbhist::picture {

namespace {

template <typename Graphic>
std::unique_ptr<TGraphic> Make() {
  return std::make_unique<Graphic>();
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds `name` alone, so `lowerCase` must hold no capitals: "BMP" matches "bmp", but nothing
// matches "Bmp".
bool EqualsLowerCase(std::string_view name, std::string_view lowerCase) {
  return name.size() == lowerCase.size() &&
         std::ranges::equal(name, lowerCase, [](char a, char b) { return LowerAscii(a) == b; });
}

}  // namespace

TFileFormatsList::TFileFormatsList()
    : entries_{{"wmf", "Metafiles", TGraphicKind::Metafile, Make<TMetafile>},
               {"emf", "Enhanced Metafiles", TGraphicKind::Metafile, Make<TMetafile>},
               {"ico", "Icons", TGraphicKind::Icon, Make<TIcon>},
               {"bmp", "Bitmaps", TGraphicKind::Bitmap, Make<TBitmap>}} {}

const TFileFormatsList& TFileFormatsList::Instance() {
  static const TFileFormatsList registry;
  return registry;
}

const TFileFormat* TFileFormatsList::Find(std::string_view extension) const {
  // Going backwards lets a later entry win over an earlier one with the same extension.
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    if (EqualsLowerCase(extension, entry->extension)) return &*entry;
  }
  return nullptr;
}

const TFileFormat& TFileFormatsList::ForFile(const std::string& fileName) const {
  const std::string extension = FileExtension(fileName);
  const TFileFormat* format = Find(extension);
  // A name without an extension ends here too, since no entry has an empty one.
  if (format == nullptr) throw base::UnknownExtension(extension);
  return *format;
}

std::string FileExtension(const std::string& fileName) {
  // Stopping at separators too keeps a directory's dot from counting: "a.b/c" gives an empty
  // string, "a.b/c.BMP" gives "BMP".
  const auto last = fileName.find_last_of(".:/");
  if (last == std::string::npos || fileName[last] != '.') return {};
  return fileName.substr(last + 1);
}

std::vector<TFileType> TFileFormatsList::FileTypes() const {
  std::vector<TFileType> types;
  TFileType all;
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->extension.empty()) continue;
    const std::string mask = "*." + it->extension;
    types.push_back({it->description + " (" + mask + ")", {mask}});
    all.masks.push_back(mask);
  }
  if (types.size() > 1) {
    std::string masks;
    for (const std::string& mask : all.masks) masks += (masks.empty() ? "" : ";") + mask;
    all.text = "All (" + masks + ")";
    types.insert(types.begin(), std::move(all));
  }
  return types;
}

std::string TFileFormatsList::Filter() const {
  std::string filter;
  for (const TFileType& type : FileTypes()) {
    if (!filter.empty()) filter += '|';
    // The bitmap type adds "Bitmaps (*.bmp)|*.bmp".
    filter += type.text + '|';
    for (std::size_t i = 0; i < type.masks.size(); ++i) filter += (i == 0 ? "" : ";") + type.masks[i];
  }
  return filter;
}

}  // namespace rgbhist::picture
