#pragma once

#include <cstdint>

namespace rgbhist::player {

// What one playing of a metafile may cost, in the work units of
// PlaybackPrices (about a nanosecond each, on any target). Every metafile
// gets a base, and a larger file as much more as its bytes can hold of real
// drawing, up to a cap; and every playing as much as a few fills of its
// whole target take (a count's canvas of 16,777,216 pixels gets 0.13 s).
// What drawing programs write costs a fraction of it, counted at its own
// size (bench/producer_budget.sh): the densest seen, matplotlib's 2,500
// markers on a line as Inkscape exports them, about 420 units a byte as a
// WMF (a quarter of its budget) and 130 as an EMF; Inkscape's examples and
// gnuplot's plots take 15 % at most. A file whose records ask for far more
// work than their bytes (a triangle filling the picture in 12 bytes) stops
// drawing where the budget runs out, and the playing says so (Spent). No
// metafile of 64 KB plays for longer than about 0.15 s into the image box,
// and none at all for longer than about 0.8 s there, nor for longer than
// about 0.95 s onto the largest canvas a count takes.
class PlaybackBudget {
 public:
  static constexpr double kBase = 40e6;
  static constexpr double kPerFileByte = 2000;
  static constexpr double kMax = 800e6;
  static constexpr double kPerTargetPixel = 8;

  // The budget of a metafile read from a file of that many bytes, played
  // onto that many device pixels.
  static PlaybackBudget For(std::uint64_t fileBytes, double targetPixels);

  explicit PlaybackBudget(double units) : initial_(units), left_(units) {}

  // Takes `cost` when what is left covers it. Otherwise the budget is spent:
  // the work is not done, and nothing is drawn from then on.
  bool Afford(double cost);
  // Spends what is left: nothing is drawn from then on.
  void Spend() { spent_ = true; }
  bool Spent() const { return spent_; }
  double Left() const { return left_; }
  // What the work done so far was charged.
  double Charged() const { return initial_ - left_; }

 private:
  double initial_;
  double left_;
  bool spent_ = false;
};

}  // namespace rgbhist::player
