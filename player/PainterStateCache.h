#pragma once

#include <QFont>
#include <QPainter>
#include <QRegion>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <vector>

#include "metafile/MetafileRecords.h"

// What the painter already holds of the device context, so that a record
// changes the painter only where the context changed since the last drawing
// (QPainter's setters cost more than the records that call them), and the
// Qt objects made once per metafile object.
class PainterStateCache {
 public:
  // The parts of the painter's state that follow the device context.
  enum Part : unsigned {
    kTransform = 1u << 0,  // logical units to the painter's device
    kClip = 1u << 1,
    kPen = 1u << 2,  // its width and pattern follow the transform too
    kBrush = 1u << 3,
    kMode = 1u << 4,  // composition mode, antialiasing, background, opacity
  };
  static constexpr unsigned kMappingParts = kTransform | kPen | kBrush;
  static constexpr unsigned kAllParts = kMappingParts | kClip | kMode;

  PainterStateCache(QPainter& painter, std::size_t objects) : painter_(painter), fonts_(objects) {}

  bool Holds(Part part) const { return (held_ & part) != 0; }
  void Forget(unsigned parts) { held_ &= ~parts; }

  // The painter takes the value unless it holds that part already; `make`
  // runs only when it does not.
  void UseTransform(const QTransform& logicalToDevice);
  void UseClip(const QRegion& clip);
  template <typename MakePen>
  void UsePen(MakePen make) {
    if (Hold(kPen)) painter_.setPen(make());
  }
  template <typename MakeBrush>
  void UseBrush(MakeBrush make) {
    if (Hold(kBrush)) painter_.setBrush(make());
  }
  template <typename SetMode>
  void UseMode(SetMode set) {
    if (Hold(kMode)) set(painter_);
  }

  // A transform for one drawing of the caller's own (device pixels, a
  // bitmap's pixels, glyph units): the context's is no longer held.
  void UseOwnTransform(const QTransform& transform);

  // The font of a LogFont object, made on first use.
  const QFont& Font(std::uint32_t object, const metafile::LogFont& font);

 private:
  // Marks the part held; true when it was not.
  bool Hold(Part part) {
    const bool was = Holds(part);
    held_ |= part;
    return !was;
  }

  QPainter& painter_;
  unsigned held_ = 0;
  std::vector<std::optional<QFont>> fonts_;  // by object id
};
