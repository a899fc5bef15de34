#pragma once

// The painting budget: pixels covered by fills, strokes, glyphs and images,
// as many times over the target's area, plus an allowance. Real drawings
// stay far below it; a file that would paint for minutes stops.
class PlaybackBudget {
 public:
  // What one point or one glyph costs beyond the pixels it covers.
  static constexpr double kCostPerPoint = 2;
  static constexpr double kCostPerGlyph = 500;

  explicit PlaybackBudget(double targetPixels) : left_(kPerTargetPixel * targetPixels + kAllowance) {}

  // Takes `cost` from what is left; false, and nothing is drawn from then
  // on, once that runs out.
  bool Afford(double cost) {
    left_ -= cost;
    return left_ >= 0;
  }
  bool Spent() const { return left_ < 0; }

 private:
  static constexpr double kPerTargetPixel = 2000;
  static constexpr double kAllowance = 100e6;

  double left_;
};
