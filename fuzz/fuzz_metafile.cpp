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

using namespace rgbhist::metafile;

template <typename Pool>
void Touch(const Pool& pool, rgbhist::metafile::Span span) {
  if (span.count == 0) return;
  volatile auto first = pool.at(span.offset);
  volatile auto last = pool.at(span.offset + span.count - 1);
  (void)first;
  (void)last;
}

void Walk(const rgbhist::metafile::MetafileContent& c) {
  for (const rgbhist::metafile::GdiObject& object : c.objects) {
    if (const auto* region = std::get_if<rgbhist::metafile::RegionObject>(&object)) Touch(c.rects, region->rects);
  }
  for (const rgbhist::metafile::MetafileRecord& record : c.records) {
    std::visit(
        [&c](const auto& r) {
          using R = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<R, rgbhist::metafile::Poly>) Touch(c.points, r.points);
          if constexpr (std::is_same_v<R, rgbhist::metafile::PolyPoly>) {
            Touch(c.polyCounts, r.counts);
            Touch(c.points, r.points);
          }
          if constexpr (std::is_same_v<R, rgbhist::metafile::PolyDraw>) {
            Touch(c.points, r.points);
            Touch(c.pointTypes, r.types);
          }
          if constexpr (std::is_same_v<R, rgbhist::metafile::SelectClipRegion> ||
                        std::is_same_v<R, rgbhist::metafile::FillRegion>)
            Touch(c.rects, r.rects);
          if constexpr (std::is_same_v<R, rgbhist::metafile::TextOut>) {
            Touch(c.text, r.text);
            Touch(c.dx, r.dx);
          }
          if constexpr (std::is_same_v<R, rgbhist::metafile::SelectObject>) (void)c.objects.at(r.object);
          if constexpr (std::is_same_v<R, rgbhist::metafile::StretchBlt> ||
                        std::is_same_v<R, rgbhist::metafile::AlphaBlend> ||
                        std::is_same_v<R, rgbhist::metafile::TransparentBlt> ||
                        std::is_same_v<R, rgbhist::metafile::MaskedBlt>) {
            if (r.bitmap >= 0) (void)c.bitmaps.at(static_cast<std::size_t>(r.bitmap));
          }
          if constexpr (std::is_same_v<R, rgbhist::metafile::MaskedBlt>) {
            if (r.mask >= 0) (void)c.bitmaps.at(static_cast<std::size_t>(r.mask));
          }
          if constexpr (std::is_same_v<R, rgbhist::metafile::GradientFill>) {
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
    rgbhist::picture::TMetafile metafile;
    metafile.LoadFromMemory(std::span(data, size));
    Walk(*metafile.Content());
  } catch (const rgbhist::base::Exception&) {
  }
  return 0;
}
