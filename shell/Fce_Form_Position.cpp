#include "Fce_Form_Position.h"

#include <cstdint>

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

T_Form_Position Correct_Form_Position(T_Form_Position p, const QRect& desktop, const QMargins& margins) {
  // In the order of the edges: left, top, right, bottom (the right and the
  // bottom one win for a window larger than the space).
  const int left = desktop.left() + margins.left();
  const int top = desktop.top() + margins.top();
  const int right = desktop.left() + desktop.width() - margins.right();
  const int bottom = desktop.top() + desktop.height() - margins.bottom();
  if (p.Left < left) p.Left = left + 5;
  if (p.Top < top) p.Top = top + 5;
  if (int64_t(p.Left) + p.Width > right) p.Left = right - p.Width - 5;
  if (int64_t(p.Top) + p.Height > bottom) p.Top = bottom - p.Height - 5;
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
