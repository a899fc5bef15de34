#pragma once

#include <optional>
#include <variant>

#include "metafile/GdiConstants.h"
#include "metafile/MetafileRecords.h"

namespace rgbhist::player {

// A metafile's content as a broken player would play it, for showing that a
// comparison with a reference rendering tells such a player.

// Without the records of kind Record.
template <typename Record>
metafile::MetafileContent Without(metafile::MetafileContent content) {
  std::erase_if(content.records, [](const auto& r) { return std::holds_alternative<Record>(r); });
  return content;
}

// Without any fill: brushes hollow, gradients and bitmaps gone.
inline metafile::MetafileContent WithoutFills(metafile::MetafileContent content) {
  for (auto& object : content.objects)
    if (auto* brush = std::get_if<metafile::LogBrush>(&object)) brush->style = metafile::gdi::BS_NULL;
  std::erase_if(content.records, [](const auto& r) {
    return std::holds_alternative<metafile::GradientFill>(r) || std::holds_alternative<metafile::StretchBlt>(r);
  });
  return content;
}

// The content as a player that joins a path's figures would have played it,
// as QPainterPath::connectPath joins two paths: a figure that MoveToEx starts
// and PolyBezierTo continues goes on from the end of the figure before it, so
// that the path's figures become one, and a figure closed in it closes back
// to its own start. Filled, the lines between the figures' starts enclose a
// polygon of their own.
inline metafile::MetafileContent WithFiguresJoined(metafile::MetafileContent content) {
  using namespace metafile;
  bool inPath = false, figureBefore = false;
  std::optional<Point> figureStart;  // where MoveToEx started the open figure
  for (std::size_t i = 0; i < content.records.size(); ++i) {
    MetafileRecord& record = content.records[i];
    if (const auto* op = std::get_if<PathRecord>(&record)) {
      if (op->op == PathOp::CloseFigure && inPath && figureStart) {
        record = LineTo{*figureStart};
        figureBefore = true;
      } else if (op->op == PathOp::Begin || op->op == PathOp::End || op->op == PathOp::Abort) {
        inPath = op->op == PathOp::Begin;
        figureBefore = false;
        figureStart.reset();
      }
      continue;
    }
    if (!inPath) continue;
    if (const auto* move = std::get_if<MoveTo>(&record)) {
      const auto* next = i + 1 < content.records.size() ? std::get_if<Poly>(&content.records[i + 1]) : nullptr;
      figureStart = move->point;
      if (figureBefore && next && next->kind == PolyKind::PolyBezierTo) record = LineTo{move->point};
      continue;
    }
    const auto* poly = std::get_if<Poly>(&record);
    const bool continues = std::holds_alternative<LineTo>(record) ||
                           (poly && (poly->kind == PolyKind::PolylineTo || poly->kind == PolyKind::PolyBezierTo));
    if (!continues) figureStart.reset();
    figureBefore = true;
  }
  return content;
}

}  // namespace rgbhist::player
