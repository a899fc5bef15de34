#pragma once

#include <QRectF>

#include "metafile/MetafileRecords.h"
#include "player/PlaybackContext.h"

class QPainter;

// One playing of a metafile's records through a painter, record by record,
// until the records or the budget run out.
class MetafilePlayback {
 public:
  MetafilePlayback(QPainter& painter, const metafile::MetafileContent& content, const QRectF& target)
      : context_(painter, content, target) {}

  void Play();

 private:
  PlaybackContext context_;
};
