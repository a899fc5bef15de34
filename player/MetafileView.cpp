/*
 * The content pointer is taken once, at construction, and Paint does nothing while it is null.
 */
#include "player/MetafileView.h"

#include "picture/Metafile.h"
#include "player/MetafilePlayer.h"

MetafileView::MetafileView(const TMetafile& metafile) : content_(metafile.Content()) {}

void MetafileView::Paint(QPainter& painter, const QRectF& target) const {
  if (content_) PlayMetafile(painter, *content_, target);
}
