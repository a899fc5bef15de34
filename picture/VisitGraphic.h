#pragma once

#include <utility>

#include "picture/Bitmap.h"
#include "picture/Icon.h"
#include "picture/Metafile.h"

namespace rgbhist::picture {

// Calls `visitor` with the graphic as the kind it is. Every caller that treats
// the kinds differently goes through here, so a visitor must take all three
// and a new kind shows up at each of them when it is compiled.
template <typename Visitor>
decltype(auto) VisitGraphic(const TGraphic& graphic, Visitor&& visitor) {
  switch (graphic.Kind()) {
    case TGraphicKind::Bitmap:
      return std::forward<Visitor>(visitor)(static_cast<const TBitmap&>(graphic));
    case TGraphicKind::Icon:
      return std::forward<Visitor>(visitor)(static_cast<const TIcon&>(graphic));
    case TGraphicKind::Metafile:
      break;
  }
  // The metafile, the one kind left; outside the switch so that every road
  // returns.
  return std::forward<Visitor>(visitor)(static_cast<const TMetafile&>(graphic));
}

// A visitor made of one lambda per kind.
template <typename... Handlers>
struct GraphicVisitor : Handlers... {
  using Handlers::operator()...;
};
// Not every compiler deduces an aggregate's arguments by itself yet.
template <typename... Handlers>
GraphicVisitor(Handlers...) -> GraphicVisitor<Handlers...>;

}  // namespace rgbhist::picture
