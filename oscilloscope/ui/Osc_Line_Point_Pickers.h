// The line and point dialog's pickers: a list of the five dash styles, each
// drawn as a line in the curve's colour and width, and a list of the fifteen
// point symbols, each drawn by Qwt as the curve draws it (fill, border colour
// and border width), so the lists preview what the chart will show.
//
// Qwt 6.1's headers do not compile as C++20: they stay inside
// Osc_Line_Point_Pickers.cpp, which is built as C++17.
#pragma once

#include <QColor>

#include "Choice_Boxes.h"

// RtDashStylesCombo_Line_Style: DashStyle, LineColor, LineWidth.
class TOsc_Dash_Style_Combo : public TCombo_Box {
  Q_OBJECT
 public:
  explicit TOsc_Dash_Style_Combo(QWidget* parent = nullptr);
  int Dash_Style() const { return currentIndex(); }
  void Set_Dash_Style(int style);
  // The preview's colour and width (the items are redrawn).
  void Set_Line(const QColor& colour, int width);

 private:
  void Redraw();
  QColor colour_ = Qt::black;
  int width_ = 1;
};

// RtPointSymbolsCombo_Point_Symbol: Symbol, SymbolFillColor,
// SymbolBorderColor, SymbolBorderLineWidth; items 20 pixels high.
class TOsc_Point_Symbol_Combo : public TCombo_Box {
  Q_OBJECT
 public:
  explicit TOsc_Point_Symbol_Combo(QWidget* parent = nullptr);
  int Symbol() const { return currentIndex(); }
  void Set_Symbol(int symbol);
  void Set_Symbol_Look(const QColor& fill, const QColor& border, int border_width);

 private:
  void Redraw();
  QColor fill_ = Qt::blue;
  QColor border_ = Qt::red;
  int border_width_ = 1;
};

// The picture of one entry, also used by tests to compare the look.
QPixmap Osc_Dash_Style_Picture(int style, const QColor& colour, int width, QSize size);
QPixmap Osc_Point_Symbol_Picture(int symbol, const QColor& fill, const QColor& border, int border_width, QSize size);
