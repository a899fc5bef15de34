#include "player/PainterStateCache.h"

#include "player/MetafileText.h"

void PainterStateCache::UseTransform(const QTransform& logicalToDevice) {
  if (Hold(kTransform)) painter_.setWorldTransform(logicalToDevice);
}

void PainterStateCache::UseClip(const QRegion& clip) {
  if (!Hold(kClip)) return;
  // The clip is in device pixels.
  painter_.setWorldTransform(QTransform());
  painter_.setClipRegion(clip);
  Forget(kTransform);
}

void PainterStateCache::UseOwnTransform(const QTransform& transform) {
  painter_.setWorldTransform(transform);
  Forget(kTransform);
}

const QFont& PainterStateCache::Font(std::uint32_t object, const metafile::LogFont& font) {
  auto& cached = fonts_[object];
  if (!cached) cached = MetafileFont(font);
  return *cached;
}
