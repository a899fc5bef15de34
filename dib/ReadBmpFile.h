#pragma once

#include "dib/DibRowSink.h"

class FileStream;

// A .bmp file from its current position: file header, information header,
// colour table or masks, pixel data.
void ReadBmpFile(FileStream& file, DibRowSink& sink);
