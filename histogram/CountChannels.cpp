#include "histogram/CountChannels.h"

#include "picture/Bitmap.h"
#include "picture/Picture.h"
#include "histogram/ChannelCounter.h"

TChannelCounts CountChannels(TPicture& picture) {
  // The working copy shares the picture's rows and is only read, so a 24-bit
  // picture is counted straight from its own memory and nothing it shows can
  // change.
  TBitmap working;
  working.Assign(picture.Bitmap());
  if (working.Empty()) return {};
  ChannelCounter counter(working.Layout());
  for (int y = 0; y < working.Height(); ++y) counter.AddRow(working.ConstScanLine(y));
  return counter.Result();
}
