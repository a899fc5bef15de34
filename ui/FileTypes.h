#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One entry of a dialog's file-type list: the text shown and the masks
// ("*.bmp") a listed file must match.
struct TFileType {
  QString text;
  QStringList masks;
};

// Splits a filter text "shown|masks|shown|masks..." into its entries, in
// order; masks are separated by ';'.
QList<TFileType> ParseFileTypes(const QString& filter);
