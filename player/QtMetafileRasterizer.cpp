#include "player/QtMetafileRasterizer.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <algorithm>
#include <bit>
#include <cstdlib>

#include "base/GraphicsErrors.h"
#include "picture/Metafile.h"
#include "player/MetafilePlayback.h"
#include "player/OnQtPoolThread.h"

namespace rgbhist::player {

void QtMetafileRasterizer::Render(const picture::TMetafile& metafile, int width, int height,
                                  std::span<std::uint8_t> bgra) const {
  Rasterize(metafile, width, height, bgra);
}

picture::MetafileRendering QtMetafileRasterizer::Rasterize(const picture::TMetafile& metafile, int width, int height,
                                                           std::span<std::uint8_t> bgra) const {
  // On a canvas of millions of pixels, Qt's raster engine would otherwise
  // make a futex call for every band of a fill, and under load wait each
  // time for threads the scheduler has not run yet: played on the pool, a
  // count is no slower under load than on one processor.
  static const bool poolEndsFirst = [] {
    // The pool's threads keep the fonts they drew with, each in stores of
    // its own that Qt makes when a thread first draws text and destroys at
    // exit: the threads must end before those stores go. Text measured once
    // makes them, and the threads are ended ahead of them at exit.
    OnQtPoolThread([] { return QFontMetrics(QFont()).height(); });
    std::atexit([] {
      if (QThreadPool* pool = QThreadPool::globalInstance()) pool->waitForDone();
    });
    return true;
  }();
  (void)poolEndsFirst;
  return OnQtPoolThread([&] { return Play(metafile, width, height, bgra); });
}

picture::MetafileRendering QtMetafileRasterizer::Play(const picture::TMetafile& metafile, int width, int height,
                                                      std::span<std::uint8_t> bgra) {
  // Straight (not premultiplied) alpha, so that a half-covered pixel keeps
  // the colour it was painted with.
  QImage image(bgra.data(), width, height, static_cast<qsizetype>(width) * 4, QImage::Format_ARGB32);
  if (image.isNull()) throw base::EOutOfResources();
  image.fill(Qt::transparent);
  bool cutShort = false;
  if (const auto& content = metafile.Content()) {
    // The painter's defaults are those of the image box: no antialiasing.
    QPainter painter(&image);
    MetafilePlayback playback(painter, *content, QRectF(0, 0, width, height));
    playback.Play();
    cutShort = playback.Budget().Spent();
  }
  // ARGB32 is a native 32-bit word, 0xAARRGGBB: blue comes first in memory
  // only on a little-endian machine.
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i + 4 <= bgra.size(); i += 4) std::reverse(bgra.data() + i, bgra.data() + i + 4);
  }
  return cutShort ? picture::MetafileRendering::kCutShort : picture::MetafileRendering::kWhole;
}

}  // namespace rgbhist::player
