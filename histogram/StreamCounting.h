#pragma once

#include <string>

#include "histogram/ChannelCounts.h"

// What counting a file straight from disk found.
struct FileCounts {
  TChannelCounts counts;
  int width = 0;
  int height = 0;
  // False for icons and metafiles, which count as an empty bitmap (all zeros),
  // as the window's counting does.
  bool isBitmap = true;
};

// Loads the file by its extension, as the window does, and counts it. A bitmap
// is streamed row by row from the file into the counters, so memory does not
// grow with the picture. Failures are the loader's, with its messages.
FileCounts CountFile(const std::string& fileName);
