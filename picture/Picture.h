#pragma once

#include <functional>
#include <memory>
#include <string>

#include "picture/Bitmap.h"
#include "picture/Graphic.h"

namespace rgbhist::picture {

// Holds at most one graphic and owns it. A watcher (the image box) subscribes
// to its change notification.
class TPicture {
 public:
  TPicture();
  ~TPicture();
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  TGraphic* Graphic() const { return graphic_.get(); }
  // Replaces the graphic (null clears it) and notifies.
  void SetGraphic(std::unique_ptr<TGraphic> graphic);

  // The bitmap held. A picture holding no graphic, an icon or a metafile first
  // gets an empty bitmap in its place and notifies.
  TBitmap& Bitmap();

  // Loads by the file's extension through the format registry. The new
  // graphic replaces the old one only once it has been read completely; a
  // failure leaves the picture as it was.
  void LoadFromFile(const std::string& fileName);

  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

 private:
  void Changed();

  std::unique_ptr<TGraphic> graphic_;
  std::function<void()> onChange_;
};

}  // namespace rgbhist::picture
