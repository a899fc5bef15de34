// Follows arbitrary bytes down the window's whole road: loaded as a picture
// file the way the picture loads it, by its extension; drawn into an image
// of the image box's size the way the box draws it, stretched; and counted
// the way "Show RGB Histogram" counts it, a metafile played onto a
// transparent canvas of its own size. The first byte picks the extension, the
// rest is the file.
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <fstream>
#include <string>

#include "base/Exception.h"
#include "fuzz/FuzzPixelCap.h"
#include "histogram/CountChannels.h"
#include "picture/Picture.h"
#include "picture/VisitGraphic.h"
#include "player/QtMetafileRasterizer.h"
#include "ui/GraphicRenderer.h"

namespace {

constexpr int kBoxWidth = 329;
constexpr int kBoxHeight = 241;

const char* const kExtensions[] = {"bmp", "ico", "emf", "wmf"};

// The picture loads from a file whose name says its kind; tmpfs keeps the
// write cheap.
std::string WriteInput(const std::uint8_t* data, std::size_t size, const char* extension) {
  const std::string path = "/dev/shm/fuzz_window_path-" + std::to_string(::getpid()) + "." + extension;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}

// Where the box puts a graphic once a file has been opened: stretched over
// the whole box, but an icon at its own size in the top-left corner.
QRect Placement(const rgbhist::picture::TGraphic& graphic) {
  return rgbhist::picture::VisitGraphic(
      graphic, rgbhist::picture::GraphicVisitor{
                   [](const rgbhist::picture::TIcon& icon) { return QRect(0, 0, icon.Width(), icon.Height()); },
                   [](const rgbhist::picture::TBitmap&) { return QRect(0, 0, kBoxWidth, kBoxHeight); },
                   [](const rgbhist::picture::TMetafile&) { return QRect(0, 0, kBoxWidth, kBoxHeight); },
               });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static int argc = 3;
  static char name[] = "fuzz_window_path";
  static char option[] = "-platform";
  static char platform[] = "offscreen";
  static char* argv[] = {name, option, platform, nullptr};
  static QGuiApplication app(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] % 4 == 0 && BmpOverFuzzCap({data + 1, size - 1})) return 0;
  const std::string path = WriteInput(data + 1, size - 1, kExtensions[data[0] % 4]);
  rgbhist::picture::TPicture picture;
  try {
    picture.LoadFromFile(path);
  } catch (const rgbhist::base::Exception&) {
    return 0;
  }
  const rgbhist::picture::TGraphic& graphic = *picture.Graphic();
  try {
    QImage box(kBoxWidth, kBoxHeight, QImage::Format_ARGB32_Premultiplied);
    box.fill(Qt::white);
    QPainter painter(&box);
    rgbhist::ui::TGraphicRenderer renderer;
    renderer.Draw(painter, graphic, Placement(graphic), box.rect());
  } catch (const rgbhist::base::Exception&) {
  }
  // A metafile's canvas is as large as its frame says; beyond the cap it is
  // drawn into the box but not counted.
  if (std::int64_t{graphic.Width()} * graphic.Height() > kFuzzMaxPixels) return 0;
  try {
    rgbhist::histogram::CountChannels(picture, rgbhist::player::QtMetafileRasterizer());
  } catch (const rgbhist::base::Exception&) {
  }
  return 0;
}
