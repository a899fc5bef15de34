#pragma once

#include <QRectF>

#include "metafile/MetafileRecords.h"

class QPainter;

namespace rgbhist::picture {
class TMetafile;
}

namespace rgbhist::player {

// Plays a metafile into `target`, a rectangle in the painter's coordinates:
// the EMF's frame, or the placeable metafile's bounding box, is mapped onto
// it, and nothing is drawn outside it (nor outside the painter's own clip).
// Where the metafile paints nothing the target keeps what it had. The
// painter's render hints are used as they are; its state is left as it was.
// An empty metafile draws nothing.
void PlayMetafile(QPainter& painter, const picture::TMetafile& metafile, const QRectF& target);
void PlayMetafile(QPainter& painter, const metafile::MetafileContent& content, const QRectF& target);

}  // namespace rgbhist::player
