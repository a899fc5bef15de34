/*
 * Both overloads end in a MetafilePlayback that lives for one call; the one taking a graphic
 * unwraps its decoded records and returns without drawing when there are none.
 */
#include "player/MetafilePlayer.h"

#include "picture/Metafile.h"
#include "player/MetafilePlayback.h"

namespace rgbhist::player {

void PlayMetafile(QPainter& painter, const metafile::MetafileContent& content, const QRectF& target) {
  MetafilePlayback playback(painter, content, target);
  playback.Play();
}

void PlayMetafile(QPainter& painter, const picture::TMetafile& metafile, const QRectF& target) {
  if (const auto& content = metafile.Content()) PlayMetafile(painter, *content, target);
}

}  // namespace rgbhist::player
