/*
 * Lays out text in columns by keeping each column's cells in their own list. GetString pads every
 * cell except those of the last column with spaces, up to the width of its column's widest cell,
 * measured by the given function or the referenced font.
 */
#include "ColumnText.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

TColumnText::TColumnText(int columns, const QFont& font)
    : FCols(std::max(columns, 0)), FFont(&font), FStringListSloupce(static_cast<size_t>(FCols)) {}

TColumnText::TColumnText(int columns, TMeasure measure)
    : FCols(std::max(columns, 0)), measure_(std::move(measure)), FStringListSloupce(static_cast<size_t>(FCols)) {}

QString TColumnText::Separator() { return QStringLiteral("<\b>"); }

void TColumnText::Clear() {
  for (QStringList& col : FStringListSloupce) col.clear();
}

void TColumnText::AddLn(const QString& s) {
  // QStringList::value gives an empty string for a missing index, so every column gets one cell
  // per line and all columns stay the same length.
  const QStringList pieces = s.split(Separator());
  for (int i = 0; i < FCols; ++i) FStringListSloupce[static_cast<size_t>(i)].append(pieces.value(i));
}

qreal TColumnText::Width(const QString& s) const {
  if (measure_) return measure_(s);
  return FFont ? QFontMetricsF(*FFont).horizontalAdvance(s) : 0;
}

QString TColumnText::GetString() const {
  if (FCols == 0 || FStringListSloupce[0].isEmpty()) return QString();
  // At least 1, so the division below never divides by zero.
  const qreal sp = std::max(Width(QStringLiteral(" ")), qreal(1));
  const int lines = FStringListSloupce[0].size();
  QStringList out;
  out.reserve(lines);
  for (int j = 0; j < lines; ++j) out.append(QString());
  for (int i = 0; i < FCols; ++i) {
    const QStringList& col = FStringListSloupce[static_cast<size_t>(i)];
    // The last column is not padded: its cells count as width 0.
    std::vector<qreal> widths(static_cast<size_t>(lines), 0);
    if (i < FCols - 1)
      for (int j = 0; j < lines; ++j) widths[static_cast<size_t>(j)] = Width(col.value(j));
    const qreal mx = *std::max_element(widths.begin(), widths.end());
    for (int j = 0; j < lines; ++j) {
      // Rounded down so the padding never passes the widest cell: widest 50, cell 30 and space 6
      // give 3 spaces.
      const int n = static_cast<int>(std::floor((mx - widths[static_cast<size_t>(j)]) / sp));
      out[j] += col.value(j);
      if (n >= 1) out[j] += QString(n, QLatin1Char(' '));
    }
  }
  return out.join(QLatin1Char('\n'));
}
