#pragma once

#include <QRectF>
#include <optional>

#include "metafile/MetafileRecords.h"
#include "player/PlaybackBudget.h"
#include "player/PlaybackContext.h"

class QPainter;

namespace rgbhist::player {

// One playing of a metafile's records through a painter, record by record,
// until the records or the budget run out: the one for the file and the
// target (PlaybackBudget::For), or the one given.
class MetafilePlayback {
 public:
  MetafilePlayback(QPainter& painter, const metafile::MetafileContent& content, const QRectF& target,
                   std::optional<PlaybackBudget> budget = std::nullopt)
      : context_(painter, content, target, budget) {}

  void Play();
  // What is left of the budget, and what was charged, once played.
  const PlaybackBudget& Budget() const { return context_.Budget(); }

 private:
  PlaybackContext context_;
};

}  // namespace rgbhist::player
