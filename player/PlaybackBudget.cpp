#include "player/PlaybackBudget.h"

#include <algorithm>

PlaybackBudget PlaybackBudget::For(std::uint64_t fileBytes) {
  return PlaybackBudget(std::min(kMax, kBase + kPerFileByte * static_cast<double>(fileBytes)));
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
