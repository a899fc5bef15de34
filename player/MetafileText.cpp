#include "player/MetafileText.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "metafile/GdiConstants.h"

namespace rgbhist::player {

namespace {

// A LogFont height of 0 asks for the device's default font: about 12
// device pixels.
constexpr double kDefaultEmPixels = 12;
// Text smaller than this is no text anyone can read; larger glyphs are
// scaled from this size, which keeps Qt's glyph caches small.
constexpr double kMinEmPixels = 0.5;
constexpr int kMaxFontPixels = 512;

bool Contains(const QString& face, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (face.contains(QLatin1String(name), Qt::CaseInsensitive)) return true;
  return false;
}

QFont::StyleHint Generic(const metafile::LogFont& font, const QString& face) {
  if (Contains(face, {"courier", "mono", "consol", "fixed", "typewriter"})) return QFont::Monospace;
  if (Contains(face, {"times", "serif", "roman", "georgia", "garamond", "cambria", "book", "palatino"}) &&
      !Contains(face, {"sans"}))
    return QFont::Serif;
  if (Contains(face, {"arial", "helvetica", "verdana", "tahoma", "calibri", "segoe", "sans", "gothic"}))
    return QFont::SansSerif;
  if (font.pitchAndFamily & metafile::gdi::FIXED_PITCH) return QFont::Monospace;
  switch (font.pitchAndFamily & 0xF0) {
    case metafile::gdi::FF_ROMAN:
      return QFont::Serif;
    case metafile::gdi::FF_MODERN:
      return QFont::Monospace;
    case metafile::gdi::FF_SCRIPT:
      return QFont::Cursive;
    case metafile::gdi::FF_DECORATIVE:
      return QFont::Decorative;
    default:
      return QFont::SansSerif;
  }
}

QString GenericFamily(QFont::StyleHint hint) {
  switch (hint) {
    case QFont::Serif:
      return QStringLiteral("Serif");
    case QFont::Monospace:
      return QStringLiteral("Monospace");
    default:
      return QStringLiteral("Sans Serif");
  }
}

}  // namespace

QString FaceName(const metafile::LogFont& font) {
  return QString::fromUtf16(font.faceName.data(), static_cast<qsizetype>(font.faceName.size()));
}

QFont MetafileFont(const metafile::LogFont& font, const QString& installedFace) {
  const QFont::StyleHint hint = Generic(font, FaceName(font));
  QFont out;
  out.setStyleHint(hint);
  out.setFamilies({!installedFace.isEmpty() ? installedFace : GenericFamily(hint)});
  const int weight = font.weight == 0 ? 400 : std::clamp(font.weight, 100, 900);
  out.setWeight(static_cast<QFont::Weight>(weight));
  out.setItalic(font.italic);
  out.setUnderline(font.underline);
  out.setStrikeOut(font.strikeOut);
  out.setKerning(false);  // GDI places glyphs by their advances alone
  return out;
}

std::optional<MetafileTextLayout> LayOutText(const metafile::TextOut& text, const metafile::MetafileContent& content,
                                             const metafile::LogFont& font, const QFont& qfont, QPointF reference,
                                             std::uint32_t textAlign, const QTransform& logicalToDevice) {
  double a = logicalToDevice.m11(), b = logicalToDevice.m12();
  double c = logicalToDevice.m21(), d = logicalToDevice.m22();
  // GDI keeps glyphs upright: a mapping that mirrors (y growing upwards, as
  // in the metric modes) turns the glyphs' vertical back.
  if (a * d - b * c < 0) {
    c = -c;
    d = -d;
  }
  // Device pixels per logical unit along the glyphs' vertical.
  const double k = std::hypot(c, d);
  if (!std::isfinite(k) || !std::isfinite(a) || !std::isfinite(b) || k <= 0) return std::nullopt;

  MetafileTextLayout layout;
  layout.font = qfont;
  double em = font.height == 0 ? kDefaultEmPixels : std::fabs(double(font.height)) * k;
  if (font.height > 0) {
    // A positive height is the cell's (ascent plus descent), not the em's.
    QFont probe = qfont;
    probe.setPixelSize(100);
    const double cell = QFontMetricsF(probe).height();
    if (cell > 0) em *= 100 / cell;
  }
  if (!std::isfinite(em) || em < kMinEmPixels) return std::nullopt;
  const int pixels = std::clamp(static_cast<int>(std::lround(em)), 1, kMaxFontPixels);
  layout.font.setPixelSize(pixels);
  const double glyphScale = em / pixels;  // what the integer pixel size leaves out
  const QFontMetricsF metrics(layout.font);

  // LogFont's width asks for an average character width in logical units.
  double stretch = 1;
  if (font.width != 0 && metrics.averageCharWidth() > 0)
    stretch = std::clamp(std::fabs(double(font.width)) * k / glyphScale / metrics.averageCharWidth(), 0.1, 10.0);
  // Glyph units to device pixels along the baseline.
  const double unit = glyphScale * stretch;

  // The pieces: code units, with surrogate pairs kept together, each at the
  // spacing array's advance (logical units, k device pixels each) or the
  // font's own.
  const std::span<const char16_t> chars(content.text.data() + text.text.offset, text.text.count);
  const std::uint32_t dxStep = (text.options & metafile::gdi::ETO_PDY) ? 2 : 1;
  double x = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    std::size_t units = 1;
    if (QChar::isHighSurrogate(chars[i]) && i + 1 < chars.size() && QChar::isLowSurrogate(chars[i + 1])) units = 2;
    const QString piece = QString::fromUtf16(chars.data() + i, static_cast<qsizetype>(units));
    layout.positions.emplace_back(x, 0);
    layout.pieces.push_back(piece);
    if (text.dx.count > 0) {
      for (std::size_t u = 0; u < units; ++u) x += content.dx[text.dx.offset + (i + u) * dxStep] * k / unit;
    } else {
      // A single character's advance comes from the font without laying
      // out a string, which costs twenty times as much.
      x += units == 1 ? metrics.horizontalAdvance(QChar(chars[i])) : metrics.horizontalAdvance(piece);
    }
    i += units - 1;
  }
  const double width = x;

  double dx = 0;
  switch (textAlign & metafile::gdi::TA_HORIZONTAL_MASK) {
    case metafile::gdi::TA_CENTER:
      dx = -width / 2;
      break;
    case metafile::gdi::TA_RIGHT:
      dx = -width;
      break;
    default:
      break;
  }
  double dy = 0;
  switch (textAlign & metafile::gdi::TA_VERTICAL_MASK) {
    case metafile::gdi::TA_BASELINE:
      break;
    case metafile::gdi::TA_BOTTOM:
      dy = -metrics.descent();
      break;
    default:
      dy = metrics.ascent();
      break;  // TA_TOP
  }
  for (QPointF& p : layout.positions) p += QPointF(dx, dy);
  layout.box = QRectF(dx, dy - metrics.ascent(), width, metrics.ascent() + metrics.descent());

  const QPointF origin = logicalToDevice.map(reference);
  // Escapement turns the baseline counterclockwise on the screen, in tenths
  // of a degree.
  layout.glyphToDevice = QTransform::fromScale(unit, glyphScale) *
                         QTransform().rotate(-static_cast<double>(font.escapement) / 10) *
                         QTransform(a / k, b / k, c / k, d / k, origin.x(), origin.y());

  // TA_UPDATECP moves the current position along the baseline to the far end
  // of the text from where it was drawn.
  double advance = width;
  if ((textAlign & metafile::gdi::TA_HORIZONTAL_MASK) == metafile::gdi::TA_RIGHT) advance = -width;
  if ((textAlign & metafile::gdi::TA_HORIZONTAL_MASK) == metafile::gdi::TA_CENTER) advance = 0;
  bool invertible = false;
  const QTransform deviceToLogical = logicalToDevice.inverted(&invertible);
  layout.end = invertible ? deviceToLogical.map(layout.glyphToDevice.map(QPointF(advance, 0))) : reference;
  return layout;
}

}  // namespace rgbhist::player
