/*
 * Paints the owner-drawn string grids and sets them up. Cell_Looks holds one fill, border, font
 * weight, text colour and alignment per TCell_Painter, and Draw_Cell paints a cell from it in a
 * fixed order: fill, then border, then text. The geometry helpers turn a table section into the
 * cell rectangle without its right and bottom grid line, or find the visible span of a row for the
 * dark caption row and the focus frames. The delegate paints each section's grid lines and then
 * hands a TGrid_Cell to On_Draw_Cell, and it shows a cell's full text as a hint when the text does
 * not fit. TStringGrid_Header paints each column caption with the grey gradient look and reports
 * the width that caption needs, which Fit_Header_Captions uses to widen columns that are too
 * narrow.
 */
#include "StringGrid_Prvky.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QTableView>
#include <QToolTip>
#include <algorithm>

#include "Funkce_Grafiky.h"
#include "Vcl_Controls.h"

namespace {

// One look per painter; fill_bottom is read only when gradient is set.
struct TCell_Look {
  bool gradient;        // vertical gradient from fill to fill_bottom, else flat fill
  uint32_t fill;
  uint32_t fill_bottom;
  bool border;          // outline on the grid lines; the orange painters cover them instead
  bool bold;
  uint32_t text;
  TText_Align align;
};

// Indexed by TCell_Painter.
constexpr TCell_Look Cell_Looks[] = {
    {true, Clr_Grey_Gradient_Top, Clr_Gradient_Bottom, true, true, Clr_Black, TText_Align::Center},
    {true, Clr_Light_Gradient_Top, Clr_Gradient_Bottom, true, true, Clr_Black, TText_Align::Left},
    {true, Clr_Orange_Gradient_Top, Clr_Orange_Gradient_Bottom, false, false, Clr_White, TText_Align::Left},
    {true, Clr_Orange_Gradient_Top, Clr_Orange_Gradient_Bottom, false, false, Clr_White, TText_Align::Right},
    {true, Clr_Orange_Gradient_Top, Clr_Orange_Gradient_Bottom, false, false, Clr_White, TText_Align::Center},
    {false, Clr_White, 0, true, false, Clr_Black, TText_Align::Left},
    {false, Clr_White, 0, true, false, Clr_Black, TText_Align::Right},
    {false, Clr_White, 0, true, false, Clr_Black, TText_Align::Center},
    {false, Clr_Light_Blue_Fill, 0, true, false, Clr_Maroon_Text, TText_Align::Left},
    {false, Clr_Light_Blue_Fill, 0, true, false, Clr_Maroon_Text, TText_Align::Right},
    {false, Clr_Light_Blue_Fill, 0, true, false, Clr_Maroon_Text, TText_Align::Center},
    {false, Clr_Light_Blue_Fill, 0, true, true, Clr_Maroon_Text, TText_Align::Right},
    {false, Clr_Grey_Fill, 0, true, false, Clr_Dark_Grey_Text, TText_Align::Left},
    {false, Clr_Grey_Fill, 0, true, false, Clr_Dark_Grey_Text, TText_Align::Right},
    {false, Clr_Grey_Fill, 0, true, false, Clr_Dark_Grey_Text, TText_Align::Center},
    {false, Clr_Grey_Fill, 0, true, true, Clr_Dark_Grey_Text, TText_Align::Right},
    {false, Clr_Red_Fill, 0, true, true, Clr_White, TText_Align::Right},
    {false, Clr_White, 0, true, true, Clr_Blue_Text, TText_Align::Right},
};
// Rows are indexed by the enum's value, so they must follow its order; a painter added without a
// row fails this check at compile time.
static_assert(std::size(Cell_Looks) == static_cast<size_t>(TCell_Painter::White_Right_Blue_Text) + 1);

// A one-pixel outline through the corners (x0, y0) and (x1, y1), both
// included.
void Outline(QPainter& canvas, int x0, int y0, int x1, int y1, const QColor& colour) {
  // Inverted corners draw nothing; for a one-pixel-wide frame the inner outline of Focus_Frame
  // ends up here with x1 = x0 - 1.
  if (x1 < x0 || y1 < y0) return;
  canvas.fillRect(QRect(x0, y0, x1 - x0 + 1, 1), colour);
  canvas.fillRect(QRect(x0, y1, x1 - x0 + 1, 1), colour);
  canvas.fillRect(QRect(x0, y0, 1, y1 - y0 + 1), colour);
  canvas.fillRect(QRect(x1, y0, 1, y1 - y0 + 1), colour);
}

// The outline on the grid lines around a cell: (left - 1, top - 1) to
// (right, bottom), right and bottom being the exclusive edges of the cell.
void Border(QPainter& canvas, const QRect& cell) {
  // A section (10, 20, 31, 16) gives the cell (10, 20, 30, 15), so the outline runs from (9, 19)
  // to (40, 35): its own lines on the right and bottom, and the neighbours' lines on the left and
  // top.
  Outline(canvas, cell.x() - 1, cell.y() - 1, cell.x() + cell.width(), cell.y() + cell.height(),
          Colour_From_TColor(Clr_Border_Grey));
}

void Text(QPainter& canvas, const QRect& cell, const QFont& font, bool bold, uint32_t colour, const QString& text,
          TText_Align align, TText_Cut cut = TText_Cut::End) {
  // Only the copy is made bold; the text rectangle still comes from the grid's regular font, so
  // margins match for bold and regular painters.
  QFont f = font;
  f.setBold(bold);
  canvas.setFont(f);
  canvas.setPen(Colour_From_TColor(colour));
  canvas.setBrush(Qt::NoBrush);
  Draw_Text_In_Rect(canvas, Cell_Text_Rect(cell, font), text, align, cut);
}

// Two nested outlines inside r (exclusive right and bottom).
void Focus_Frame(QPainter& canvas, const QRect& r) {
  const QColor c = Colour_From_TColor(Clr_Focus_Orange);
  const int right = r.x() + r.width();
  const int bottom = r.y() + r.height();
  // For r = (0, 0, 20, 10) the outer outline runs from (0, 0) to (19, 9) and the inner one from
  // (1, 1) to (18, 8).
  Outline(canvas, r.x(), r.y(), right - 1, bottom - 1, c);
  Outline(canvas, r.x() + 1, r.y() + 1, right - 2, bottom - 2, c);
}

}  // namespace

void Draw_Cell(QPainter& canvas, TCell_Painter painter, const QRect& cell, const QString& text, const QFont& font,
               TText_Cut cut) {
  const TCell_Look& look = Cell_Looks[static_cast<int>(painter)];
  if (look.gradient) {
    // The orange painters also cover the grid lines left and right.
    const QRect area = look.border ? cell : cell.adjusted(-1, 0, 1, 0);
    Fill_Vertical_Gradient(canvas, area, look.fill, look.fill_bottom);
  } else {
    // A flat look uses fill alone; fill_bottom is 0 and ignored.
    canvas.fillRect(cell, Colour_From_TColor(look.fill));
  }
  // The border comes after the fill, so the fill cannot hide it, and the text is drawn last over
  // both.
  if (look.border) Border(canvas, cell);
  Text(canvas, cell, font, look.bold, look.text, text, look.align, cut);
}

// Section (0, 0, 31, 16) gives cell (0, 0, 30, 15).
QRect Grid_Cell_Rect(const QRect& section) { return section.adjusted(0, 0, -1, -1); }

QRect Grid_Row_Rect(const QTableView* grid, int row) {
  // Callers treat the empty rectangle as "draw nothing": no grid, no model, a row out of range, or
  // a hidden row.
  if (!grid || !grid->model() || row < 0 || row >= grid->model()->rowCount(grid->rootIndex()) ||
      grid->isRowHidden(row))
    return {};
  const QHeaderView* h = grid->horizontalHeader();
  const int viewport_width = grid->viewport()->width();
  // The logical column at the viewport's first pixel; it is -1 when no section covers that pixel.
  const int first = h->logicalIndexAt(0);
  if (first < 0) return {};
  // When the columns end before the viewport's right edge, no section sits at its last pixel, so
  // the loop walks the visual order from the end to the last shown column.
  int last = h->logicalIndexAt(viewport_width - 1);
  for (int v = h->count() - 1; last < 0 && v >= 0; --v)
    if (!h->isSectionHidden(h->logicalIndex(v))) last = h->logicalIndex(v);
  if (last < 0) return {};
  const int left = h->sectionViewportPosition(first);
  // The right edge of the last cell without its grid line, at most the
  // viewport's width.
  const int right = std::min(h->sectionViewportPosition(last) + h->sectionSize(last) - 1, viewport_width);
  // One pixel less than the row height leaves out the row's bottom grid line.
  return QRect(left, grid->rowViewportPosition(row), right - left, grid->rowHeight(row) - 1);
}

void Draw_Row_Header_Dark(QPainter& canvas, const QTableView* grid, int row) {
  const QRect r = Grid_Row_Rect(grid, row);
  if (r.isEmpty()) return;
  Fill_Vertical_Gradient(canvas, r, Clr_Black, Clr_Dark_Gradient_Bottom);
  Border(canvas, r);
  // The caption always comes from column 0, whichever columns are scrolled into view.
  const QString text = grid->model()->index(row, 0, grid->rootIndex()).data(Qt::DisplayRole).toString();
  Text(canvas, r, grid->font(), true, Clr_White, text, TText_Align::Center);
}

void Draw_Cell_Focus_Frame(QPainter& canvas, const QRect& cell) { Focus_Frame(canvas, cell); }

void Draw_Row_Focus_Frame(QPainter& canvas, const QTableView* grid, int row) {
  const QRect r = Grid_Row_Rect(grid, row);
  if (!r.isEmpty()) Focus_Frame(canvas, r);
}

QRect Cell_CheckBox_Rect(const QRect& cell) {
  // Centred with integer division: a cell 30 wide puts the box at x + 9, and an odd leftover pixel
  // goes to the right.
  return QRect(cell.x() + (cell.width() - 11) / 2, cell.y() + (cell.height() - 11) / 2, 11, 11);
}

QRect Cell_Color_Box_Rect(const QRect& cell) {
  // A cell 30 x 15 puts the box at x + 8, y + 1.
  return QRect(cell.x() + (cell.width() - 13) / 2, cell.y() + (cell.height() - 12) / 2, 12, 12);
}

void Draw_Cell_CheckBox(QPainter& canvas, const QRect& cell, bool ticked) {
  const QRect box = Cell_CheckBox_Rect(cell);
  const int x0 = box.x();
  const int y0 = box.y();
  const QColor black = Colour_From_TColor(Clr_Black);
  // x0 to x0 + 10 inclusive is 11 pixels, the box's whole edge.
  Outline(canvas, x0, y0, x0 + 10, y0 + 10, black);
  if (!ticked) return;
  // Seven vertical strokes (a, from b to c excluded).
  static constexpr int Tick[7][3] = {{2, 4, 7}, {3, 5, 8}, {4, 6, 9}, {5, 5, 8}, {6, 4, 7}, {7, 3, 6}, {8, 2, 5}};
  for (const auto& t : Tick) canvas.fillRect(QRect(x0 + t[0], y0 + t[1], 1, t[2] - t[1]), black);
}

void Draw_Cell_Color_Box(QPainter& canvas, const QRect& cell, uint32_t colour) {
  const QRect box = Cell_Color_Box_Rect(cell);
  canvas.fillRect(box, Colour_From_TColor(colour));
  // The outline is drawn over the fill's outermost pixels, from box.x() to box.x() + 11.
  Outline(canvas, box.x(), box.y(), box.x() + 11, box.y() + 11, Colour_From_TColor(Clr_Black));
}

void TStringGrid_Delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const QRect section = option.rect;
  // Saving and restoring keeps a handler's pen, font and brush from reaching the next cell.
  painter->save();
  // The grid lines of the cell: its right pixel column and its bottom row.
  const QColor line = Colour_From_TColor(Clr_Border_Grey);
  // section.right() is x + width - 1, the last pixel column. The lines are drawn before the
  // handler, so the orange painters can paint over them.
  painter->fillRect(QRect(section.right(), section.top(), 1, section.height()), line);
  painter->fillRect(QRect(section.left(), section.bottom(), section.width(), 1), line);

  TGrid_Cell c;
  // If the view is not a QTableView, grid stays null: the option's font is used and no cell counts
  // as current.
  c.grid = qobject_cast<QTableView*>(const_cast<QWidget*>(option.widget));
  c.col = index.column();
  c.row = index.row();
  c.rect = Grid_Cell_Rect(section);
  c.text = index.data(Qt::DisplayRole).toString();
  c.font = c.grid ? c.grid->font() : option.font;
  c.selected = option.state & QStyle::State_Selected;
  c.current = c.grid && c.grid->currentIndex() == index;
  if (On_Draw_Cell)
    On_Draw_Cell(*painter, c);
  else
    Draw_Cell_White_Left(*painter, c);
  painter->restore();
}

bool TStringGrid_Delegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
  // Non-tooltip events, invalid indexes and cells whose model supplies its own tooltip go to the
  // base class, so a model tooltip wins.
  if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid() ||
      index.data(Qt::ToolTipRole).isValid())
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  // Measured in the bold font, the widest a painter draws the cell in.
  const QString text = index.data(Qt::DisplayRole).toString();
  QFont bold = view->font();
  bold.setBold(true);
  // The room comes from the regular font but the text is measured bold, so any painter, bold or
  // not, gets a hint whenever its text is cut.
  const QRect room = Cell_Text_Rect(Grid_Cell_Rect(view->visualRect(index)), view->font());
  // A text that fits, or an empty one, hides any tooltip already shown and is not handled here.
  if (text.isEmpty() || Text_Width(bold, text) <= room.width()) {
    QToolTip::hideText();
    event->ignore();
    return false;
  }
  // Shown as typed, in one line.
  QToolTip::showText(event->globalPos(),
                     QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>"),
                     view->viewport(), view->visualRect(index));
  return true;
}

TStringGrid_Delegate* Install_Grid_Painter(QTableView* grid) {
  // The view's own grid is turned off because the delegate draws the lines; the delegate's parent
  // is the grid, so Qt deletes it with the grid.
  grid->setShowGrid(false);
  auto* d = new TStringGrid_Delegate(grid);
  grid->setItemDelegate(d);
  return d;
}

TStringGrid_Header::TStringGrid_Header(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void TStringGrid_Header::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  painter->save();
  // The grid lines right of and below the header cell, then the cell.
  const QColor line = Colour_From_TColor(Clr_Border_Grey);
  painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), line);
  painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), line);
  // With no model the caption is empty, but the section is still painted.
  const QString caption = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
  Draw_Cell(*painter, TCell_Painter::Grey_Gradient_Center, Grid_Cell_Rect(rect), caption, font());
  painter->restore();
}

int TStringGrid_Header::Caption_Width(int logicalIndex) const {
  const QString caption = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
  if (caption.isEmpty()) return 0;
  // The painter's bold font, the margins of its text, and the grid line.
  QFont bold = font();
  bold.setBold(true);
  // A caption 50 pixels wide in bold gives 51 + 2 * Cell_Text_Margin.
  return Text_Width(bold, caption) + 2 * Cell_Text_Margin + 1;
}

void Fit_Header_Captions(QHeaderView* header) {
  if (!header || header->isHidden()) return;
  const auto* grid_header = qobject_cast<const TStringGrid_Header*>(header);
  const auto* list_header = qobject_cast<const TList_View_Header*>(header);
  // Other header kinds have no Caption_Width and are left as they are.
  if (!grid_header && !list_header) return;
  for (int i = 0; i < header->count(); ++i) {
    if (header->isSectionHidden(i)) continue;
    const int needed = grid_header ? grid_header->Caption_Width(i) : list_header->Caption_Width(i);
    // Columns are only ever widened; a column wider than its caption keeps its width.
    if (header->sectionSize(i) < needed) header->resizeSection(i, needed);
  }
}

TStringGrid_Header* Setup_String_Grid(QTableView* grid, int row_height) {
  // The header is parented to the grid and replaces the view's default horizontal header.
  auto* header = new TStringGrid_Header(grid);
  grid->setHorizontalHeader(header);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setMinimumSectionSize(10);
  header->setHighlightSections(false);
  header->setSectionsClickable(false);
  // One row plus its grid line: a row_height of 18 gives 19.
  header->setFixedHeight(row_height + 1);
  QHeaderView* rows = grid->verticalHeader();
  rows->hide();
  // With a minimum of 1, a small row_height is not raised to the style's larger minimum section
  // size.
  rows->setMinimumSectionSize(1);
  rows->setDefaultSectionSize(row_height + 1);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setTabKeyNavigation(false);
  grid->setWordWrap(false);
  grid->setCornerButtonEnabled(false);
  return header;
}
