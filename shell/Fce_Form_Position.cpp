#include "Fce_Form_Position.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Ini_Document.h"

T_Form_Position Read_Form_Position(const TIni_Document& ini, const QString& section, const T_Form_Position& current) {
  T_Form_Position p = current;
  p.Left = ini.Read_Integer(section, QStringLiteral("Left"), current.Left);
  p.Top = ini.Read_Integer(section, QStringLiteral("Top"), current.Top);
  p.Width = ini.Read_Integer(section, QStringLiteral("Width"), current.Width);
  p.Height = ini.Read_Integer(section, QStringLiteral("Height"), current.Height);
  p.WinState = ini.Read_Integer(section, QStringLiteral("WinState"), current.WinState);
  return p;
}

int Clamp_To_Int(int64_t v) {
  return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

T_Form_Position Correct_Form_Position(T_Form_Position p, const QRect& desktop, const QMargins& margins) {
  // In the order of the edges: left, top, right, bottom (the right and the
  // bottom one win for a window larger than the space). In 64 bits: the
  // values come from a file and may be any integer.
  const int64_t left = int64_t(desktop.left()) + margins.left();
  const int64_t top = int64_t(desktop.top()) + margins.top();
  const int64_t right = int64_t(desktop.left()) + desktop.width() - margins.right();
  const int64_t bottom = int64_t(desktop.top()) + desktop.height() - margins.bottom();
  if (p.Left < left) p.Left = Clamp_To_Int(left + 5);
  if (p.Top < top) p.Top = Clamp_To_Int(top + 5);
  if (int64_t(p.Left) + p.Width > right) p.Left = Clamp_To_Int(right - p.Width - 5);
  if (int64_t(p.Top) + p.Height > bottom) p.Top = Clamp_To_Int(bottom - p.Height - 5);
  if (p.WinState != Win_Maximised) p.WinState = Win_Normal;
  return p;
}

void Store_Form_Bounds(T_Form_Position& rec, const QRect& bounds, int state) {
  if (rec.Restoring) return;
  if (state != Win_Maximised) {
    rec.Left = bounds.left();
    rec.Top = bounds.top();
    rec.Width = bounds.width();
    rec.Height = bounds.height();
  }
  rec.WinState = state;
}
