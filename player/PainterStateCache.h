#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "metafile/MetafileRecords.h"

namespace rgbhist::player {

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
  // A clip the painter was last given is not given again: with thousands of
  // rectangles, giving it costs more than most drawing.
  void UseClip(const QRegion& clip);
  // Whether UseClip would hand the painter a clip.
  bool NeedsClip(const QRegion& clip) const { return !Holds(kClip) && !(givenClip_ && *givenClip_ == clip); }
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

  // The font of a LogFont object, made on first use. Which installed face
  // draws a face is asked once a face: the font database and fontconfig
  // take long to answer.
  bool HasFont(std::uint32_t object) const { return fonts_[object].has_value(); }
  bool KnowsFace(const QString& face) const { return faces_.contains(face); }
  const QFont& Font(std::uint32_t object, const metafile::LogFont& font);
  // Notes that a font was drawn with (at its pixel size); true the first
  // time, when Qt makes it.
  bool NewFont(const QFont& font) { return fontsUsed_.insert(font.key()).second; }
  // A pattern brush's image: a copy of the bitmap, made on first use, that
  // the painter may keep as long as it likes. A monochrome pattern's black
  // and white become `colors`, its text and background colour, and it is
  // made once for each pair.
  using MonoColors = std::pair<metafile::ColorRef, metafile::ColorRef>;
  bool HasPattern(std::int32_t bitmap, std::optional<MonoColors> colors = std::nullopt) const {
    return patterns_.contains({bitmap, colors});
  }
  const QImage& Pattern(std::int32_t bitmap, const metafile::MetafileBitmap& pixels,
                        std::optional<MonoColors> colors = std::nullopt);

 private:
  // Marks the part held; true when it was not.
  bool Hold(Part part) {
    const bool was = Holds(part);
    held_ |= part;
    return !was;
  }

  QPainter& painter_;
  unsigned held_ = 0;
  std::optional<QRegion> givenClip_;
  std::vector<std::optional<QFont>> fonts_;  // by object id
  std::map<QString, QString> faces_;         // the installed face that draws it, or none
  std::set<QString> fontsUsed_;              // by QFont::key(), which holds the size
  std::map<std::pair<std::int32_t, std::optional<MonoColors>>, QImage> patterns_;  // by bitmap id
};

}  // namespace rgbhist::player
