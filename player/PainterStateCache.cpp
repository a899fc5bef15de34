/*
 * Sets the painter's transform and clip only while they are not marked held. Whoever changes the
 * context must therefore forget the matching part, or the painter keeps the old value. Fonts,
 * installed faces and pattern images are made when first asked for and then kept as long as the
 * cache.
 */
#include "player/PainterStateCache.h"

#include "player/FaceSubstitute.h"
#include "player/MetafileGdiObjects.h"
#include "player/MetafileText.h"

namespace rgbhist::player {

void PainterStateCache::UseTransform(const QTransform& logicalToDevice) {
  if (Hold(kTransform)) painter_.setWorldTransform(logicalToDevice);
}

void PainterStateCache::UseClip(const QRegion& clip) {
  if (!Hold(kClip) || (givenClip_ && *givenClip_ == clip)) return;
  // The clip is in device pixels.
  painter_.setWorldTransform(QTransform());
  painter_.setClipRegion(clip);
  givenClip_ = clip;
  // The identity set above replaced the context's transform, so the next UseTransform has to set
  // it again.
  Forget(kTransform);
}

void PainterStateCache::UseOwnTransform(const QTransform& transform) {
  painter_.setWorldTransform(transform);
  Forget(kTransform);
}

const QFont& PainterStateCache::Font(std::uint32_t object, const metafile::LogFont& font) {
  auto& cached = fonts_[object];
  if (!cached) {
    const QString face = FaceName(font);
    auto known = faces_.find(face);
    if (known == faces_.end()) known = faces_.emplace(face, InstalledFace(face)).first;
    cached = MetafileFont(font, known->second);
  }
  return *cached;
}

const QImage& PainterStateCache::Pattern(std::int32_t bitmap, const metafile::MetafileBitmap& pixels,
                                         std::optional<MonoColors> colors) {
  // A map leaves its entries in place, so references returned earlier stay valid as patterns are
  // added.
  auto [at, made] = patterns_.try_emplace({bitmap, colors});
  if (!made) return at->second;
  QImage image = BitmapImage(pixels, false).copy();
  if (colors) {
    // Decoded black for 0 bits and white for 1 bits.
    const QRgb zero = ToQColor(colors->first).rgb(), one = ToQColor(colors->second).rgb();
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      // The mask ignores alpha: opaque black, 0xFF000000, gives 0 and becomes `zero`.
      for (int x = 0; x < image.width(); ++x) row[x] = (row[x] & 0xFFFFFF) != 0 ? one : zero;
    }
  }
  at->second = std::move(image);
  return at->second;
}

}  // namespace rgbhist::player
