#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "metafile/MetafileRecords.h"
#include "picture/Graphic.h"

namespace rgbhist::picture {

// An enhanced or placeable Windows metafile, validated and decoded once at
// load. The content decides which, whatever the file's extension. Copies
// share the decoded records, which never change after loading.
class TMetafile : public TGraphic {
 public:
  // The picture's size in pixels at 96 dpi: the EMF frame (0.01 mm) or the
  // placeable bounding box (at its units per inch).
  TGraphicKind Kind() const override { return TGraphicKind::Metafile; }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // True until a metafile has been loaded.
  bool Empty() const override { return content_ == nullptr; }
  void LoadFromStream(base::FileStream& file) override;
  // The same from bytes in memory: the whole file.
  void LoadFromMemory(std::span<const std::uint8_t> data);

  bool Enhanced() const { return content_ && content_->kind == metafile::MetafileKind::Enhanced; }
  // The EMF frame (0.01 mm) or the placeable bounding box (metafile units).
  metafile::Rect Frame() const { return content_ ? content_->frame : metafile::Rect{}; }
  // The decoded records for playing; null while empty.
  const std::shared_ptr<const metafile::MetafileContent>& Content() const { return content_; }

 private:
  std::shared_ptr<const metafile::MetafileContent> content_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace rgbhist::picture
