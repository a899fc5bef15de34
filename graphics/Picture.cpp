/*
 * Holds a picture's graphic and replaces it whole. Loading finds a format by the file name's
 * extension and has a new graphic read the file; SetGraphic then installs it and runs the change
 * callback.
 */
#include "graphics/Picture.h"

#include <algorithm>
#include <cctype>

#include "graphics/FileFormats.h"
#include "graphics/FileStream.h"
#include "graphics/GraphicsErrors.h"

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
  graphic_ = std::move(graphic);
  Changed();
}

TBitmap& TPicture::Bitmap() {
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get())) return *bitmap;
  SetGraphic(std::make_unique<TBitmap>());
  return static_cast<TBitmap&>(*graphic_);
}

void TPicture::LoadFromFile(const std::string& fileName) {
  const std::string extension = FileExtension(fileName);
  const TFileFormat* format = TFileFormatsList::Instance().Find(extension);
  if (format == nullptr) throw UnknownExtension(extension);
  // Loaded aside, so that a failed read leaves the current graphic in place.
  std::unique_ptr<TGraphic> graphic = format->create();
  {
    FileStream file(fileName);
    graphic->LoadFromStream(file);
  }
  SetGraphic(std::move(graphic));
}

void TPicture::Changed() {
  if (onChange_) onChange_();
}

std::string FileExtension(const std::string& fileName) {
  // A separator after the last dot means no extension: "a.b/c" gives an empty string, "a.b.c"
  // gives "c".
  const auto last = fileName.find_last_of(".:/");
  if (last == std::string::npos || fileName[last] != '.') return {};
  return fileName.substr(last + 1);
}
