#pragma once

#include <QBrush>

#include "player/PlaybackPrices.h"

namespace rgbhist::player {

// The work one drawing operation hands the device, item by item of the
// price list (calls, points, pixels of each kind, crossings...), and what
// it costs there. It is the one way a playing's budget is charged
// (PlaybackContext::Work and Charge): an operation states what it asks of
// the device, and the prices of the playing's target turn that into a cost,
// so that no operation prices its work by hand.
class PlaybackWork {
 public:
  using Item = double PlaybackPrices::*;

  explicit PlaybackWork(const PlaybackPrices& prices) : prices_(&prices) {}

  // So much of an item: calls, points, pixels...
  PlaybackWork& Add(Item item, double quantity = 1) {
    cost_ += prices_->*item * quantity;
    return *this;
  }
  // Pixels filled with `brush`, at the price of what fills them; a brush
  // that draws nothing fills none.
  PlaybackWork& Fill(const QBrush& brush, double pixels);
  // Another work of the same prices, `times` over.
  PlaybackWork& Add(const PlaybackWork& other, double times = 1) {
    cost_ += other.cost_ * times;
    return *this;
  }

  double Cost() const { return cost_; }

 private:
  const PlaybackPrices* prices_;
  double cost_ = 0;
};

// The item a pixel filled with `brush` is priced by; none for no brush.
inline PlaybackWork::Item FillItem(const QBrush& brush) {
  switch (brush.style()) {
    case Qt::NoBrush:
      return nullptr;
    case Qt::SolidPattern:
      return &PlaybackPrices::fillPixel;
    case Qt::LinearGradientPattern:
    case Qt::RadialGradientPattern:
    case Qt::ConicalGradientPattern:
      return &PlaybackPrices::gradientPixel;
    default:
      return &PlaybackPrices::patternPixel;  // hatches and bitmap patterns
  }
}

inline PlaybackWork& PlaybackWork::Fill(const QBrush& brush, double pixels) {
  if (const Item item = FillItem(brush)) Add(item, pixels);
  return *this;
}

}  // namespace rgbhist::player
