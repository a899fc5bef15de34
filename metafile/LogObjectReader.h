#pragma once

#include "base/ByteReader.h"
#include "metafile/MetafileRecords.h"

namespace rgbhist::metafile {

// The logical pen, brush and font both formats carry, read at the reader's
// position. The layouts are the same; an enhanced metafile keeps their
// integers in 32 bits and a face name in UTF-16, a placeable one in 16 bits
// and 8-bit characters. Each comes back as the player takes it: a pen with
// a width is geometric, as GDI treats it, and a brush of a style these
// records cannot make is solid.
metafile::LogPen ReadLogPen(base::ByteReader& reader, metafile::MetafileKind format);
metafile::LogBrush ReadLogBrush(base::ByteReader& reader, metafile::MetafileKind format);
metafile::LogFont ReadLogFont(base::ByteReader& reader, metafile::MetafileKind format);

}  // namespace rgbhist::metafile
