#pragma once

#include <algorithm>
#include <cmath>

// What each kind of drawing work costs the player's budget, in work units
// of about a nanosecond of playing into the image box, as
// bench/bench_metafile_hostile measured them in a release build. Each price
// is that of the slowest way QPainter was seen to do the work, so that what
// the budget allows is an upper bound of the time it takes; drawings that
// programs write cost a tenth of what they are charged, or less.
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
    .widePoint = 4000,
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
  prices.widePoint = 12000;
  prices.widePixel = 40;
  prices.wideDash = 3500;
  prices.dash = 100;
  prices.glyphPixel = 2;
  return prices;
}();

// The image box's 329 x 241 pixels, which the prices are for.
inline constexpr double kBoxPixels = 329.0 * 241.0;

// The prices for playing onto `targetPixels` device pixels: work that grows
// with the area a drawing covers (filled, shaded, blitted and glyph pixels)
// is priced down by as many times as the target has the box's pixels, and
// work that grows with lengths (line pixels, crossed rows, dashes, region
// rows) by the square root of that. So a drawing costs the same at any size
// as in the box, and comes out whole at its own size (up to 16,777,216
// pixels, as a histogram run plays it) when it does in the box, while a file
// that asks for more stops after as many of the box's playing times as the
// target has the box's pixels, at the most.
inline PlaybackPrices PricesForTarget(const PlaybackPrices& box, double targetPixels) {
  const double area = std::max(1.0, targetPixels / kBoxPixels);
  const double length = std::sqrt(area);
  PlaybackPrices out = box;
  for (double* price : {&out.fillPixel, &out.patternPixel, &out.gradientPixel, &out.shadedPixel, &out.imagePixel,
                        &out.smoothPixel, &out.glyphPixel})
    *price /= area;
  for (double* price : {&out.crossing, &out.crossingOrder, &out.linePixel, &out.widePixel, &out.dash, &out.glyphSize,
                        &out.regionRect, &out.clipRect})
    *price /= length;
  return out;
}
