/*
 * Keeps the current graphic and tells its one subscriber on each replacement; loading a file and
 * asking for a bitmap share that step.
 */
#include "picture/Picture.h"

#include "base/FileStream.h"
#include "picture/FileFormats.h"

namespace rgbhist::picture {

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
  // Stored before notifying, so a watcher reading the picture sees the new graphic.
  graphic_ = std::move(graphic);
  Changed();
}

TBitmap& TPicture::Bitmap() {
  if (graphic_ && graphic_->Kind() == TGraphicKind::Bitmap) return static_cast<TBitmap&>(*graphic_);
  SetGraphic(std::make_unique<TBitmap>());
  return static_cast<TBitmap&>(*graphic_);
}

void TPicture::LoadFromFile(const std::string& fileName) {
  std::unique_ptr<TGraphic> graphic = TFileFormatsList::Instance().ForFile(fileName).create();
  {
    // The stream is gone before the watcher runs.
    base::FileStream file(fileName);
    graphic->LoadFromStream(file);
  }
  SetGraphic(std::move(graphic));
}

void TPicture::Changed() {
  if (onChange_) onChange_();
}

}  // namespace rgbhist::picture
