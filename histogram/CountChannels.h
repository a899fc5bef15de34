#pragma once

#include "histogram/ChannelCounts.h"

class TPicture;

// Counts bytes 0, 1 and 2 (blue, green, red) of every pixel of the picture read
// as a 24-bit bitmap. A picture holding no bitmap is given an empty one first,
// and counts as all zeros. The picture's pixels are never changed.
TChannelCounts CountChannels(TPicture& picture);
