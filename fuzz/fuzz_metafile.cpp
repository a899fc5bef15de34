// Feeds arbitrary bytes to the metafile reader, in memory, as the whole
// file: an enhanced metafile, a placeable Windows metafile or neither. What
// it decodes is walked once, the way the player walks it: a slice or id the
// reader let through outside its pool throws std::out_of_range, which is no
// Exception and so ends the run as a finding.
#include <cstdint>
#include <span>
#include <variant>

#include "base/Exception.h"
#include "picture/Metafile.h"

namespace {

using namespace metafile;

template <typename Pool>
void Touch(const Pool& pool, Span span) {
  if (span.count == 0) return;
  volatile auto first = pool.at(span.offset);
  volatile auto last = pool.at(span.offset + span.count - 1);
  (void)first;
  (void)last;
}

void Walk(const MetafileContent& c) {
  for (const GdiObject& object : c.objects) {
    if (const auto* region = std::get_if<RegionObject>(&object)) Touch(c.rects, region->rects);
  }
  for (const MetafileRecord& record : c.records) {
    std::visit(
        [&c](const auto& r) {
          using R = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<R, Poly>) Touch(c.points, r.points);
          if constexpr (std::is_same_v<R, PolyPoly>) {
            Touch(c.polyCounts, r.counts);
            Touch(c.points, r.points);
          }
          if constexpr (std::is_same_v<R, PolyDraw>) {
            Touch(c.points, r.points);
            Touch(c.pointTypes, r.types);
          }
          if constexpr (std::is_same_v<R, SelectClipRegion> || std::is_same_v<R, FillRegion>) Touch(c.rects, r.rects);
          if constexpr (std::is_same_v<R, TextOut>) {
            Touch(c.text, r.text);
            Touch(c.dx, r.dx);
          }
          if constexpr (std::is_same_v<R, SelectObject>) (void)c.objects.at(r.object);
          if constexpr (std::is_same_v<R, StretchBlt> || std::is_same_v<R, AlphaBlend> ||
                        std::is_same_v<R, TransparentBlt> || std::is_same_v<R, MaskedBlt>) {
            if (r.bitmap >= 0) (void)c.bitmaps.at(static_cast<std::size_t>(r.bitmap));
          }
          if constexpr (std::is_same_v<R, MaskedBlt>) {
            if (r.mask >= 0) (void)c.bitmaps.at(static_cast<std::size_t>(r.mask));
          }
          if constexpr (std::is_same_v<R, GradientFill>) {
            Touch(c.vertices, r.vertices);
            Touch(c.vertexIndices, r.indices);
          }
        },
        record);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    TMetafile metafile;
    metafile.LoadFromMemory(std::span(data, size));
    Walk(*metafile.Content());
  } catch (const Exception&) {
  }
  return 0;
}
