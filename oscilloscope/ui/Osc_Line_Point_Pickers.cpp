// The line and point dialog's pickers.
#include "Osc_Line_Point_Pickers.h"

#include <qwt_symbol.h>

#include <QPainter>
#include <QPixmap>
#include <algorithm>

#include "Osc_Line_Point_Func.h"

namespace {

// The dash styles in the chart's order.
const Qt::PenStyle Dashes[Osc_Line_Point_Limits::Dash_Styles] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                                                  Qt::DashDotLine, Qt::DashDotDotLine};
// Each dash entry's picture is 96 by 16 pixels, so Osc_Dash_Style_Picture draws its line at y = 8
// from x = 4 to x = 91.
const QSize Dash_Item(96, 16);
const QSize Symbol_Item(20, 20);

}  // namespace

// The picture is drawn on a white background with a flat-capped pen. A width below 1 is drawn as
// 1, and an out-of-range style is clamped, so style 7 draws the last dash style and style -2 draws
// the first. The combo and tests both call this, so the two get the same pixels for the same
// arguments.
QPixmap Osc_Dash_Style_Picture(int style, const QColor& colour, int width, QSize size) {
  QPixmap pm(size);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setPen(QPen(colour, std::max(1, width), Dashes[std::clamp(style, 0, Osc_Line_Point_Limits::Dash_Styles - 1)],
                Qt::FlatCap));
  const int y = size.height() / 2;
  p.drawLine(4, y, size.width() - 5, y);
  return pm;
}

QPixmap Osc_Point_Symbol_Picture(int symbol, const QColor& fill, const QColor& border, int border_width, QSize size) {
  QPixmap pm(size);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  // The symbol's side is the smaller side minus 6, leaving 3 pixels on each side. For the 20 by 20
  // items that is a 14 pixel symbol.
  const int s = std::min(size.width(), size.height()) - 6;
  // After clamping, the index is used directly as a QwtSymbol::Style, so item i shows Qwt style i.
  // Qwt's styles start at Ellipse = 0.
  const QwtSymbol sym(QwtSymbol::Style(std::clamp(symbol, 0, Osc_Line_Point_Limits::Point_Symbols - 1)),
                      QBrush(fill), QPen(border, std::max(1, border_width)), QSize(s, s));
  sym.drawSymbol(&p, QPointF(size.width() / 2.0, size.height() / 2.0));
  return pm;
}

// ---- Dash styles --------------------------------------------------------------------------

TOsc_Dash_Style_Combo::TOsc_Dash_Style_Combo(QWidget* parent) : TCombo_Box(parent) {
  setIconSize(Dash_Item);
  // The items have no text, since the picture is the whole entry. The item index is the dash style
  // number, which Dash_Style and Set_Dash_Style rely on.
  for (int i = 0; i < Osc_Line_Point_Limits::Dash_Styles; ++i) addItem(QString());
  Redraw();
}

void TOsc_Dash_Style_Combo::Set_Dash_Style(int style) {
  setCurrentIndex(std::clamp(style, 0, Osc_Line_Point_Limits::Dash_Styles - 1));
}

void TOsc_Dash_Style_Combo::Set_Line(const QColor& colour, int width) {
  // Redraw repaints every item, so an unchanged colour and width skip it.
  if (colour == colour_ && width == width_) return;
  colour_ = colour;
  width_ = width;
  Redraw();
}

void TOsc_Dash_Style_Combo::Redraw() {
  for (int i = 0; i < count(); ++i) setItemIcon(i, QIcon(Osc_Dash_Style_Picture(i, colour_, width_, Dash_Item)));
}

// ---- Point symbols ------------------------------------------------------------------------

TOsc_Point_Symbol_Combo::TOsc_Point_Symbol_Combo(QWidget* parent) : TCombo_Box(parent) {
  setIconSize(Symbol_Item);
  // These names follow Qwt's symbol style order, so each item's text matches the picture Redraw
  // gives it by index.
  const char* names[Osc_Line_Point_Limits::Point_Symbols] = {
      "Ellipse",        "Rectangle",     "Diamond", "Triangle", "Down Triangle", "Up Triangle", "Left Triangle",
      "Right Triangle", "Cross",         "X Cross", "H Line",   "V Line",        "Star",        "Star 2",
      "Hexagon"};
  for (const char* n : names) addItem(QString::fromLatin1(n));
  Redraw();
}

void TOsc_Point_Symbol_Combo::Set_Symbol(int symbol) {
  setCurrentIndex(std::clamp(symbol, 0, Osc_Line_Point_Limits::Point_Symbols - 1));
}

void TOsc_Point_Symbol_Combo::Set_Symbol_Look(const QColor& fill, const QColor& border, int border_width) {
  // As with the dash list, nothing is redrawn when fill, border and border width are all
  // unchanged.
  if (fill == fill_ && border == border_ && border_width == border_width_) return;
  fill_ = fill;
  border_ = border;
  border_width_ = border_width;
  Redraw();
}

void TOsc_Point_Symbol_Combo::Redraw() {
  for (int i = 0; i < count(); ++i)
    setItemIcon(i, QIcon(Osc_Point_Symbol_Picture(i, fill_, border_, border_width_, Symbol_Item)));
}
