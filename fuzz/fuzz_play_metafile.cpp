// Loads arbitrary bytes as a metafile and plays whatever loads into an image
// of the image box's size, as a repaint does. The reader's checks are the
// only guard the player has, so this is where a record that is valid to the
// reader yet absurd to draw (huge extents, pens, fonts, stretches) shows up
// as a crash, a hang or a memory blow-up.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <span>

#include "base/Exception.h"
#include "picture/Metafile.h"
#include "player/MetafilePlayer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz_play_metafile";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rgbhist::picture::TMetafile metafile;
  try {
    metafile.LoadFromMemory(std::span(data, size));
  } catch (const rgbhist::base::Exception&) {
    return 0;
  }
  QImage image(329, 241, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  rgbhist::player::PlayMetafile(painter, metafile, QRectF(0, 0, 329, 241));
  return 0;
}
