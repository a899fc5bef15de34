#include "player/FaceSubstitute.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QString>
#include <cstring>
#include <memory>

namespace rgbhist::player {

namespace {

// The families fontconfig's rules put after `face` with the face's own
// (strong) binding: its aliases, the metric-compatible ones first. The
// generic families the rules append come weakly bound, and are left to the
// caller, which knows more of the font than its name.
QString StrongSubstitute(const QString& face) {
  const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
  if (!pattern) return {};
  const QByteArray name = face.toUtf8();
  if (!FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()))) return {};
  if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return {};
  FcPatternIter it;
  FcPatternIterStart(pattern.get(), &it);
  do {
    const char* object = FcPatternIterGetObject(pattern.get(), &it);
    if (!object || std::strcmp(object, FC_FAMILY) != 0) continue;
    const int count = FcPatternIterValueCount(pattern.get(), &it);
    for (int i = 1; i < count; ++i) {
      FcValue value;
      FcValueBinding binding = FcValueBindingWeak;
      if (FcPatternIterGetValue(pattern.get(), &it, i, &value, &binding) != FcResultMatch) break;
      if (binding != FcValueBindingStrong) break;
      if (value.type != FcTypeString) continue;
      QString family = QString::fromUtf8(reinterpret_cast<const char*>(value.u.s));
      if (QFontDatabase::hasFamily(family)) return family;
    }
    break;
  } while (FcPatternIterNext(pattern.get(), &it));
  return {};
}

}  // namespace

QString InstalledFace(const QString& face) {
  if (face.isEmpty()) return {};
  if (QFontDatabase::hasFamily(face)) return face;
  return StrongSubstitute(face);
}

}  // namespace rgbhist::player
