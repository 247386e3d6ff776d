// Text in aligned columns for the hint bubble: each line is added as cells
// separated by "<\b>", and the columns are padded with spaces to the width of
// their widest cell as measured in the bubble's font.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TColumnText {
 public:
  // Width of a text in pixels (fractional: Qt's glyph advances are not
  // whole pixels, and rounding each space would let long paddings drift).
  using TMeasure = std::function<qreal(const QString&)>;

  // Measures with the font, which is referenced, not copied: it must outlive
  // this object.
  TColumnText(int columns, const QFont& font);
  // Measures with the given function.
  TColumnText(int columns, TMeasure measure);

  // The cell separator: "<", backspace, ">".
  static QString Separator();

  void Clear();
  // Adds one line: the i-th piece of s goes to column i; missing pieces give
  // empty cells, pieces beyond the last column are dropped.
  void AddLn(const QString& s);
  // The lines joined with line feeds, each cell but the last padded with
  // spaces to its column's width; empty when there are no lines.
  QString GetString() const;

 private:
  qreal Width(const QString& s) const;

  int FCols;
  const QFont* FFont = nullptr;
  TMeasure measure_;
  std::vector<QStringList> FStringListSloupce;
};
