#pragma once

#include <cstdint>

// What one playing of a metafile may cost, in the work units of
// PlaybackPrices (about a nanosecond each of playing into the image box).
// Every metafile gets a base, and a larger file as much more as its bytes
// can hold of real drawing, up to a cap: drawings that programs write cost
// less than a tenth of their allowance, while a file whose records ask for
// far more work than their bytes (a triangle filling the box in 12 bytes)
// stops drawing when the budget runs out. Into the image box no metafile of
// 64 KB plays for longer than about 50 ms, and none at all for longer than
// about 0.6 s; onto a larger target the prices of pixels are lower, and the
// bound is as many times longer as the target has the box's pixels, at the
// most (PricesForTarget).
class PlaybackBudget {
 public:
  static constexpr double kBase = 40e6;
  static constexpr double kPerFileByte = 100;
  static constexpr double kMax = 600e6;

  // The budget of a metafile read from a file of that many bytes.
  static PlaybackBudget For(std::uint64_t fileBytes);

  explicit PlaybackBudget(double units) : initial_(units), left_(units) {}

  // Takes `cost` when what is left covers it. Otherwise the budget is spent:
  // the work is not done, and nothing is drawn from then on.
  bool Afford(double cost);
  bool Spent() const { return spent_; }
  double Left() const { return left_; }
  // What the work done so far was charged.
  double Charged() const { return initial_ - left_; }

 private:
  double initial_;
  double left_;
  bool spent_ = false;
};
