/*
 * Reads the '|' parts in pairs; a last part without a partner is dropped, and masks are trimmed.
 */
#include "ui/FileTypes.h"

QList<TFileType> ParseFileTypes(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QList<TFileType> types;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList masks;
    for (const QString& mask : parts[i + 1].split(u';', Qt::SkipEmptyParts)) masks.append(mask.trimmed());
    types.append({parts[i], masks});
  }
  return types;
}
