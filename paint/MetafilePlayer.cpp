/*
 * Plays metafile content into a target rectangle of a painter, with a MetafilePlayback made for
 * each call; a TMetafile without content draws nothing.
 */
#include "paint/MetafilePlayer.h"

#include "graphics/Metafile.h"
#include "paint/MetafilePlayback.h"

void PlayMetafile(QPainter& painter, const metafile::MetafileContent& content, const QRectF& target) {
  MetafilePlayback playback(painter, content, target);
  playback.Play();
}

void PlayMetafile(QPainter& painter, const TMetafile& metafile, const QRectF& target) {
  if (const auto& content = metafile.Content()) PlayMetafile(painter, *content, target);
}
