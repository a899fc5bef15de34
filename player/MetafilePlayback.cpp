/*
 * Plays the records in order, charging the budget for each one before std::visit hands it to the
 * Play overload for its type.
 */
#include "player/MetafilePlayback.h"

#include <variant>

#include "player/MetafileBlits.h"
#include "player/MetafileClipping.h"
#include "player/MetafileFigures.h"
#include "player/MetafileGradients.h"
#include "player/MetafileStateRecords.h"
#include "player/MetafileTextOut.h"

namespace rgbhist::player {

void MetafilePlayback::Play() {
  if (!context_.Playable()) return;
  for (const metafile::MetafileRecord& record : context_.content.records) {
    if (!context_.Charge(context_.Work().Add(&PlaybackPrices::record))) break;
    // The member Play hides the free overloads, hence the full qualification.
    std::visit([this](const auto& r) { ::rgbhist::player::Play(context_, r); }, record);
    if (context_.Budget().Spent()) break;
  }
}

}  // namespace rgbhist::player
