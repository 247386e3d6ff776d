// Record texts as other writers may leave them, and the size of their
// settings part as the reader bounds it, for the tests of what a save writes.
#pragma once

#include <QString>
#include <QStringList>

#include "MemTextFile.h"

// The settings part of a record text as its reader bounds it: every line
// but the Data keys, in UTF-16 characters without the line breaks.
struct TSettings_Size {
  qsizetype characters = 0;
  qsizetype lines = 0;
};
inline TSettings_Size Settings_Size_Of(const QString& text) {
  TSettings_Size s;
  for (const QString& line : TMemTextFile::Split_Lines(text)) {
    if (line.startsWith(QLatin1String("Data_"))) continue;
    s.characters += line.size();
    ++s.lines;
  }
  return s;
}

// The lines of a saved record as a record of another writer may be: no
// column widths, the channel and trigger rows without their names and units
// (an open takes them from the parameter table), and the level text of
// trigger `padded_trigger` longer by `pad` characters.
inline QStringList Stripped_Record_Lines(const QString& text, int padded_trigger, qsizetype pad) {
  const QString padded_row = QStringLiteral("Row_%1=").arg(padded_trigger, 3, 10, QLatin1Char('0'));
  QStringList out;
  QString section;
  for (QString line : TMemTextFile::Split_Lines(text)) {
    if (line.startsWith(QLatin1Char('['))) section = line;
    if (line.startsWith(QLatin1String("Col_Width="))) continue;
    const bool rows = section == QLatin1String("[Channels]") || section == QLatin1String("[Triggers]");
    if (rows && line.startsWith(QLatin1String("Row_")) && line.contains(QLatin1String("\\="))) {
      QStringList f = line.split(QStringLiteral("\\="));
      f[3].clear();
      f[4].clear();
      if (section == QLatin1String("[Triggers]") && line.startsWith(padded_row)) f[6] += QString(pad, QLatin1Char('0'));
      line = f.join(QStringLiteral("\\="));
    }
    out << line;
  }
  return out;
}
