#pragma once

#include <initializer_list>

namespace rgbhist::player {

// The player's cost model. Each kind of drawing work has a price, in work
// units of about a nanosecond, as bench/bench_metafile_hostile measured it
// in a release build on one core: the price of the slowest way QPainter was
// seen to do it. A pixel costs what the device does for it, on whatever
// target the metafile plays (the image box, or a count's canvas of up to
// 16,777,216 pixels), so what a budget allows (PlaybackBudget) bounds the
// time a playing takes wherever it plays. A drawing operation is priced by
// what it hands the painter: the call, its points, and the device pixels,
// rows and lengths it covers within the clip, each at its price here. It
// states them as a PlaybackWork, which these prices turn into a cost: the
// one way the budget is charged.
struct PlaybackPrices {
  double record;  // visiting any record
  double call;    // one drawing call to the painter
  double point;   // a point transformed and handed to the painter

  // A pixel of a fill's bounds within the clip, by what fills it.
  double fillPixel;      // a solid colour
  double patternPixel;   // a hatch or a bitmap pattern
  double gradientPixel;  // a linear gradient
  double shadedPixel;    // a triangle shaded from its corners, counted exactly
  double imagePixel;     // a bitmap, nearest source pixel
  double smoothPixel;    // a bitmap, smoothed or blended

  // Rasterising an outline: each row an edge crosses, and with it each
  // other crossing of that row it is sorted among (QPainter's scan
  // converter sorts a row's crossings in the order of the outline's edges,
  // which a zigzag makes quadratic).
  double crossing;
  double crossingOrder;

  double linePixel;    // a pixel along a one-pixel line, inside the clip
  double widePoint;    // a point of a line wider than a pixel (its join)
  double widePixel;    // a pixel along such a line
  double wideDash;     // a dash of such a line near the clip: an outline of its own, with its caps
  double dash;         // a dash of a dashed line inside the clip
  double text;         // a text record laid out: its font measured, its transform made
  double glyph;        // a glyph drawn
  double glyphPixel;   // a pixel of a drawn glyph's cell within the clip
  double glyphSize;    // a device pixel of a drawn glyph's em (its outline's length)
  double character;    // a character laid out, drawn or not
  double fontSize;     // a font made at a size it was not made at before
  double pathGlyph;    // a glyph's outline added to a path
  double regionRect;   // a rectangle of a region made, combined or filled
  double clipRect;     // a rectangle of a clip handed to the painter
  double copiedPixel;  // a pixel copied (a pattern brush's image, once)
};

// The image box draws without antialiasing.
inline constexpr PlaybackPrices kAliasedPrices{
    .record = 20,
    .call = 400,
    .point = 50,
    .fillPixel = 0.5,
    .patternPixel = 8,
    .gradientPixel = 5,
    .shadedPixel = 3,
    .imagePixel = 3,
    .smoothPixel = 10,
    .crossing = 10,
    .crossingOrder = 5,
    .linePixel = 6,
    // A join of a pen a few pixels wide, as plot markers are drawn: about
    // 1.1 us a point all told, of which the pen's rows and pixels are priced
    // as crossings and wide pixels.
    .widePoint = 1000,
    .widePixel = 20,
    .wideDash = 1500,
    .dash = 50,
    .text = 3000,
    .glyph = 3000,
    .glyphPixel = 1.5,
    .glyphSize = 12,
    .character = 400,
    .fontSize = 500e3,
    .pathGlyph = 60000,
    .regionRect = 500,
    .clipRect = 100,
    .copiedPixel = 1,
};

// Antialiased edges cost the rasteriser far more per crossing and per
// point of a wide line, and each pixel somewhat more.
inline constexpr PlaybackPrices kAntialiasedPrices = [] {
  PlaybackPrices prices = kAliasedPrices;
  prices.fillPixel = 1;
  prices.patternPixel = 10;
  prices.gradientPixel = 6;
  prices.imagePixel = 4;
  prices.smoothPixel = 12;
  prices.crossing = 30;
  prices.crossingOrder = 35;
  prices.linePixel = 12;
  prices.widePoint = 3000;
  prices.widePixel = 40;
  prices.wideDash = 3500;
  prices.dash = 100;
  prices.glyphPixel = 2;
  return prices;
}();

// Past the processor's caches a pixel costs about twice what it costs in the
// box (bench_metafile_hostile's OwnSize4096 cases against the same files in
// the box): on a target of more pixels than this, the prices of work that
// grows with the area a drawing covers are doubled.
inline constexpr double kCachedTargetPixels = 1 << 20;

inline PlaybackPrices PricesForTarget(const PlaybackPrices& prices, double targetPixels) {
  if (targetPixels <= kCachedTargetPixels) return prices;
  PlaybackPrices out = prices;
  for (double* price : {&out.fillPixel, &out.patternPixel, &out.gradientPixel, &out.shadedPixel, &out.imagePixel,
                        &out.smoothPixel, &out.glyphPixel, &out.copiedPixel})
    *price *= 2;
  return out;
}

}  // namespace rgbhist::player
