#pragma once

#include "histogram/GraphicCounting.h"

class QWidget;

namespace rgbhist::picture {
class MetafileRasterizer;
class TPicture;
}  // namespace rgbhist::picture

namespace rgbhist::ui {

// Counts what the picture shows, as CountPicture does, without keeping the
// window from repainting: a metafile, whose playing may take up to its work
// budget, is played and counted on a thread of Qt's global pool (its canvas
// is taken here first, so that a failure for memory shows as any count's
// does). Meanwhile this thread serves every event but user input: the
// window repaints and the busy cursor shows, and a click or a key waits
// until the count has ended, as it waits behind any handler. A count asked
// for while one runs is dropped (EAbort). A failure of the count is thrown
// here. Bitmaps and icons are counted here at once: their counting takes
// time in proportion to their pixels, which a file must hold.
histogram::RasterCounts CountShownPicture(const picture::TPicture& picture,
                                          const picture::MetafileRasterizer& rasterizer);

// Tells the user, after the charts are appended, that a metafile's count was
// cut short (kCutShortMessage), in a box of its own over `window` that does
// not hold up the handler.
void ShowCutShortNotice(QWidget& window);

}  // namespace rgbhist::ui
