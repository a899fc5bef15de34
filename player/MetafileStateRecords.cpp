/*
 * Each overload applies one record to the playback's device context and paints nothing. After
 * changing the context it makes painterState forget the parts that depend on the new value, or
 * calls MappingChanged or StateChanged for wider effects. Saved states form a stack of whole
 * context copies, and selected pens, brushes and fonts are kept as indices into the content's
 * object table.
 */
#include "player/MetafileStateRecords.h"

#include <algorithm>
#include <variant>

#include "metafile/GdiConstants.h"
#include "player/PlaybackContext.h"

namespace rgbhist::player {

using Part = PainterStateCache::Part;

void Play(PlaybackContext& c, const metafile::SetMode& r) {
  MetafileDcState& dc = c.dc;
  switch (r.kind) {
    case metafile::ModeKind::MapMode:
      c.mapping.SetMapMode(dc, r.value);
      c.MappingChanged();
      break;
    case metafile::ModeKind::BkMode:
      dc.bkMode = r.value;
      break;
    case metafile::ModeKind::BkColor:
      dc.bkColor = r.value;
      c.painterState.Forget(Part::kBrush);  // a monochrome pattern's colours
      break;
    case metafile::ModeKind::TextColor:
      dc.textColor = r.value;
      c.painterState.Forget(Part::kBrush);
      break;
    case metafile::ModeKind::TextAlign:
      dc.textAlign = r.value;
      break;
    case metafile::ModeKind::PolyFillMode:
      dc.polyFillMode = r.value;
      break;
    case metafile::ModeKind::Rop2:
      dc.rop2 = r.value;
      // The raster operation affects outlines and fills alike, so both parts go.
      c.painterState.Forget(Part::kPen | Part::kBrush);
      break;
    case metafile::ModeKind::StretchBltMode:
      dc.stretchBltMode = r.value;
      break;
    case metafile::ModeKind::ArcDirection:
      dc.arcDirection = r.value;
      break;
    case metafile::ModeKind::MiterLimit:
      dc.miterLimit = r.value;
      c.painterState.Forget(Part::kPen);
      break;
  }
  // Reached for every kind, on top of whatever its case has forgotten.
  c.painterState.Forget(Part::kMode);
}

void Play(PlaybackContext& c, const metafile::SetOrigin& r) {
  MetafileMapping::SetOrigin(c.dc, r);
  c.MappingChanged();
}

void Play(PlaybackContext& c, const metafile::SetExtent& r) {
  c.mapping.SetExtent(c.dc, r.kind, QPointF(r.extent.cx, r.extent.cy));
  c.MappingChanged();
}

void Play(PlaybackContext& c, const metafile::ScaleExtent& r) {
  c.mapping.ScaleExtent(c.dc, r);
  c.MappingChanged();
}

void Play(PlaybackContext& c, const metafile::ModifyWorldTransform& r) {
  MetafileMapping::ModifyWorld(c.dc, r.xform, r.mode);
  c.MappingChanged();
}

// The current state stays in effect; only a copy goes on the stack.
void Play(PlaybackContext& c, const metafile::SaveDC&) { c.saved.push_back(c.dc); }

void Play(PlaybackContext& c, const metafile::RestoreDC& r) {
  // The reader pairs every RestoreDC with states it saved.
  const std::size_t pops = std::min<std::size_t>(r.count, c.saved.size());
  if (pops == 0) return;
  // The state that comes back is the oldest of those popped: with 5 saved and a count of 2, index
  // 3 is restored and 3 remain. It must be copied before the resize destroys it. A count beyond
  // the depth restores the oldest state.
  c.dc = c.saved[c.saved.size() - pops];
  c.saved.resize(c.saved.size() - pops);
  // Pen, brush, mapping and clip may all differ at once, so the whole state is reported as
  // changed.
  c.StateChanged();
}

void Play(PlaybackContext& c, const metafile::SelectObject& r) {
  // The type the table entry holds decides which slot changes; an object of a type not tested
  // below changes nothing.
  const metafile::GdiObject& object = c.content.objects[r.object];
  if (std::holds_alternative<metafile::LogPen>(object)) {
    c.dc.pen = r.object;
    c.painterState.Forget(Part::kPen);
  } else if (std::holds_alternative<metafile::LogBrush>(object)) {
    c.dc.brush = r.object;
    c.painterState.Forget(Part::kBrush);
  } else if (std::holds_alternative<metafile::LogFont>(object)) {
    // Nothing is forgotten here, since text output looks the font up by this index when it draws.
    c.dc.font = r.object;
  } else if (const auto* region = std::get_if<metafile::RegionObject>(&object)) {
    // Selecting a region selects it as the clipping region.
    const double current = (c.dc.clip ? *c.dc.clip : c.clipper.Target()).rectCount();
    // The price grows with the rectangles of both regions, so it is charged before the new one is
    // built; a refused charge leaves the clip as it was.
    if (!c.Charge(c.Work().Add(&PlaybackPrices::call).Add(&PlaybackPrices::regionRect, region->rects.count + current)))
      return;
    // RGN_COPY replaces the current clip instead of intersecting with it.
    c.CombineClip(c.RegionOfRects(region->rects, true), metafile::gdi::RGN_COPY);
  }
}

}  // namespace rgbhist::player
