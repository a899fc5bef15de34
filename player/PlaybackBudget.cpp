#include "player/PlaybackBudget.h"

#include <algorithm>

namespace rgbhist::player {

PlaybackBudget PlaybackBudget::For(std::uint64_t fileBytes, double targetPixels) {
  return PlaybackBudget(std::min(kMax, kBase + kPerFileByte * static_cast<double>(fileBytes)) +
                        kPerTargetPixel * std::max(0.0, targetPixels));
}

bool PlaybackBudget::Afford(double cost) {
  // A cost that is not a number, or is past what is left, spends it all.
  if (spent_ || !(cost <= left_)) {
    spent_ = true;
    return false;
  }
  left_ -= cost;
  return true;
}

}  // namespace rgbhist::player
