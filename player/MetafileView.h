#pragma once

#include <QRectF>
#include <memory>

#include "metafile/MetafileRecords.h"

class QPainter;
class TMetafile;

// What the image box keeps of a loaded metafile to repaint it cheaply: the
// records decoded once at load, shared with the graphic, played again on
// every paint. It stays valid after the picture drops the graphic.
class MetafileView {
 public:
  MetafileView() = default;
  explicit MetafileView(const TMetafile& metafile);

  bool Empty() const { return content_ == nullptr; }
  void Paint(QPainter& painter, const QRectF& target) const;

 private:
  std::shared_ptr<const metafile::MetafileContent> content_;
};
