#include "player/MetafileStateRecords.h"

#include <algorithm>
#include <variant>

#include "metafile/GdiConstants.h"
#include "player/PlaybackContext.h"

using namespace metafile;
using Part = PainterStateCache::Part;

void Play(PlaybackContext& c, const SetMode& r) {
  MetafileDcState& dc = c.dc;
  switch (r.kind) {
    case ModeKind::MapMode:
      c.mapping.SetMapMode(dc, r.value);
      c.MappingChanged();
      break;
    case ModeKind::BkMode:
      dc.bkMode = r.value;
      break;
    case ModeKind::BkColor:
      dc.bkColor = r.value;
      c.painterState.Forget(Part::kBrush);  // a monochrome pattern's colours
      break;
    case ModeKind::TextColor:
      dc.textColor = r.value;
      c.painterState.Forget(Part::kBrush);
      break;
    case ModeKind::TextAlign:
      dc.textAlign = r.value;
      break;
    case ModeKind::PolyFillMode:
      dc.polyFillMode = r.value;
      break;
    case ModeKind::Rop2:
      dc.rop2 = r.value;
      c.painterState.Forget(Part::kPen | Part::kBrush);
      break;
    case ModeKind::StretchBltMode:
      dc.stretchBltMode = r.value;
      break;
    case ModeKind::ArcDirection:
      dc.arcDirection = r.value;
      break;
    case ModeKind::MiterLimit:
      dc.miterLimit = r.value;
      c.painterState.Forget(Part::kPen);
      break;
  }
  c.painterState.Forget(Part::kMode);
}

void Play(PlaybackContext& c, const SetOrigin& r) {
  MetafileMapping::SetOrigin(c.dc, r);
  c.MappingChanged();
}

void Play(PlaybackContext& c, const SetExtent& r) {
  c.mapping.SetExtent(c.dc, r.kind, QPointF(r.extent.cx, r.extent.cy));
  c.MappingChanged();
}

void Play(PlaybackContext& c, const ScaleExtent& r) {
  c.mapping.ScaleExtent(c.dc, r);
  c.MappingChanged();
}

void Play(PlaybackContext& c, const ModifyWorldTransform& r) {
  MetafileMapping::ModifyWorld(c.dc, r.xform, r.mode);
  c.MappingChanged();
}

void Play(PlaybackContext& c, const SaveDC&) { c.saved.push_back(c.dc); }

void Play(PlaybackContext& c, const RestoreDC& r) {
  // The reader pairs every RestoreDC with states it saved.
  const std::size_t pops = std::min<std::size_t>(r.count, c.saved.size());
  if (pops == 0) return;
  c.dc = c.saved[c.saved.size() - pops];
  c.saved.resize(c.saved.size() - pops);
  c.StateChanged();
}

void Play(PlaybackContext& c, const SelectObject& r) {
  const GdiObject& object = c.content.objects[r.object];
  if (std::holds_alternative<LogPen>(object)) {
    c.dc.pen = r.object;
    c.painterState.Forget(Part::kPen);
  } else if (std::holds_alternative<LogBrush>(object)) {
    c.dc.brush = r.object;
    c.painterState.Forget(Part::kBrush);
  } else if (std::holds_alternative<LogFont>(object)) {
    c.dc.font = r.object;
  } else if (const auto* region = std::get_if<RegionObject>(&object)) {
    // Selecting a region selects it as the clipping region.
    const double current = (c.dc.clip ? *c.dc.clip : c.clipper.Target()).rectCount();
    if (!c.Charge(c.Work().Add(&PlaybackPrices::call).Add(&PlaybackPrices::regionRect, region->rects.count + current)))
      return;
    c.CombineClip(c.RegionOfRects(region->rects, true), gdi::RGN_COPY);
  }
}
