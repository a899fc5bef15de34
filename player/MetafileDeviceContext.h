#pragma once

#include <QPointF>
#include <QRegion>
#include <QTransform>
#include <cstdint>
#include <optional>

#include "metafile/GdiConstants.h"
#include "metafile/MetafileRecords.h"

namespace rgbhist::player {

// The device-context state a metafile's records change, as SaveDC keeps it:
// the mapping from logical to device units, the selected objects, the modes
// and colours, the current position and the clipping area.
struct MetafileDcState {
  std::uint32_t mapMode = metafile::gdi::MM_TEXT;
  QPointF windowOrg{0, 0};
  QPointF viewportOrg{0, 0};
  QPointF windowExt{1, 1};
  QPointF viewportExt{1, 1};
  QTransform world;  // EMF's world transform: world units to page units

  std::uint32_t pen = metafile::gdi::BLACK_PEN;  // object ids into MetafileContent::objects
  std::uint32_t brush = metafile::gdi::WHITE_BRUSH;
  std::uint32_t font = metafile::gdi::SYSTEM_FONT;

  std::uint32_t bkMode = metafile::gdi::OPAQUE;
  metafile::ColorRef bkColor = 0xFFFFFF;
  metafile::ColorRef textColor = 0x000000;
  std::uint32_t textAlign = 0;  // TA_LEFT | TA_TOP
  std::uint32_t polyFillMode = metafile::gdi::ALTERNATE;
  std::uint32_t rop2 = metafile::gdi::R2_COPYPEN;
  std::uint32_t stretchBltMode = 1;  // BLACKONWHITE
  std::uint32_t arcDirection = metafile::gdi::AD_COUNTERCLOCKWISE;
  std::uint32_t miterLimit = 10;

  QPointF currentPosition{0, 0};  // logical units
  // The clipping area in the painter's device pixels, as GDI keeps it in
  // device units; none: the whole target rectangle.
  std::optional<QRegion> clip;
};

// Applies the mapping records to a state. `devicePerMm` is the metafile's
// device units per millimetre, which the metric and English modes need.
class MetafileMapping {
 public:
  MetafileMapping(double devicePerMmX, double devicePerMmY) : perMmX_(devicePerMmX), perMmY_(devicePerMmY) {}

  void SetMapMode(MetafileDcState& dc, std::uint32_t mode) const;
  void SetExtent(MetafileDcState& dc, metafile::ExtentKind kind, QPointF extent) const;
  void ScaleExtent(MetafileDcState& dc, const metafile::ScaleExtent& scale) const;
  static void SetOrigin(MetafileDcState& dc, const metafile::SetOrigin& origin);
  static void ModifyWorld(MetafileDcState& dc, const metafile::XForm& xform, std::uint32_t mode);

  // Logical units to device units: the world transform, then the window to
  // viewport mapping (with MM_ISOTROPIC's equal scales).
  static QTransform LogicalToDevice(const MetafileDcState& dc);

 private:
  double perMmX_;
  double perMmY_;
};

}  // namespace rgbhist::player
