// Painters of the owner-drawn string grids (QTableView with the grid turned
// off): the cell painters in their fixed colours and fonts, the dark caption
// row, the focus frames, the check box and the colour box of a cell, the
// delegate that draws the grid lines and hands each cell to its owner, and the
// grid's header row.
//
// Cell geometry: a table section holds the cell and, in its last pixel column
// and row, the grid line to its right and below it (a column of width w in
// the old grid is a section of w + 1). The cell rectangle given to the
// painters excludes those lines (Grid_Cell_Rect); the painters' borders lie on
// them. Rectangles follow the convention of Funkce_Grafiky.h.
#pragma once

#include <QFont>
#include <QHeaderView>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>
#include <cstdint>
#include <functional>

#include "Funkce_Grafiky.h"

class QPainter;
class QTableView;

// The cell painters, one per look.
enum class TCell_Painter {
  Grey_Gradient_Center,
  Light_Gradient_Left,
  Orange_Gradient_Left,
  Orange_Gradient_Right,
  Orange_Gradient_Center,
  White_Left,
  White_Right,
  White_Center,
  Blue_Left,
  Blue_Right,
  Blue_Center,
  Blue_Right_2,
  Grey_Left,
  Grey_Right,
  Grey_Center,
  Grey_Right_2,
  Red_Right,
  White_Right_Blue_Text,
};

// Fill (gradient or flat), border on the grid lines around the cell (not for
// the orange painters, whose gradient covers the lines left and right
// instead), then the text in the painter's font style, colour and alignment.
// font is the grid's font. A text too wide for the cell is cut where cut
// says (a number at its start).
void Draw_Cell(QPainter& canvas, TCell_Painter painter, const QRect& cell, const QString& text, const QFont& font,
               TText_Cut cut = TText_Cut::End);

// One cell as the delegate hands it to its owner.
struct TGrid_Cell {
  QTableView* grid = nullptr;
  int col = 0;
  int row = 0;
  QRect rect;       // the cell without its grid lines
  QString text;     // the cell's display text
  QFont font;       // the grid's font
  bool selected = false;
  bool current = false;  // the view's current cell
};

// The named painters (grid, column, row, cell rectangle, all in the cell).
inline void Draw_Cell_Grey_Gradient_Center(QPainter& p, const TGrid_Cell& c) { Draw_Cell(p, TCell_Painter::Grey_Gradient_Center, c.rect, c.text, c.font); }
inline void Draw_Cell_Light_Gradient_Left(QPainter& p, const TGrid_Cell& c) { Draw_Cell(p, TCell_Painter::Light_Gradient_Left, c.rect, c.text, c.font); }
inline void Draw_Cell_Orange_Gradient_Left(QPainter& p, const TGrid_Cell& c) { Draw_Cell(p, TCell_Painter::Orange_Gradient_Left, c.rect, c.text, c.font); }
inline void Draw_Cell_Orange_Gradient_Right(QPainter& p, const TGrid_Cell& c) { Draw_Cell(p, TCell_Painter::Orange_Gradient_Right, c.rect, c.text, c.font); }
inline void Draw_Cell_Orange_Gradient_Center(QPainter& p, const TGrid_Cell& c) { Draw_Cell(p, TCell_Painter::Orange_Gradient_Center, c.rect, c.text, c.font); }
inline void Draw_Cell_White_Left(QPainter& p, const TGrid_Cell& c) { Draw_Cell(p, TCell_Painter::White_Left, c.rect, c.text, c.font); }
inline void Draw_Cell_White_Right(QPainter& p, const TGrid_Cell& c) { Draw_Cell(p, TCell_Painter::White_Right, c.rect, c.text, c.font); }
inline void Draw_Cell_White_Center(QPainter& p, const TGrid_Cell& c) { Draw_Cell(p, TCell_Painter::White_Center, c.rect, c.text, c.font); }
inline void Draw_Cell_Blue_Left(QPainter& p, const TGrid_Cell& c) { Draw_Cell(p, TCell_Painter::Blue_Left, c.rect, c.text, c.font); }
inline void Draw_Cell_Blue_Right(QPainter& p, const TGrid_Cell& c) { Draw_Cell(p, TCell_Painter::Blue_Right, c.rect, c.text, c.font); }
inline void Draw_Cell_Blue_Center(QPainter& p, const TGrid_Cell& c) { Draw_Cell(p, TCell_Painter::Blue_Center, c.rect, c.text, c.font); }
inline void Draw_Cell_Blue_Right_2(QPainter& p, const TGrid_Cell& c) { Draw_Cell(p, TCell_Painter::Blue_Right_2, c.rect, c.text, c.font); }
inline void Draw_Cell_Grey_Left(QPainter& p, const TGrid_Cell& c) { Draw_Cell(p, TCell_Painter::Grey_Left, c.rect, c.text, c.font); }
inline void Draw_Cell_Grey_Right(QPainter& p, const TGrid_Cell& c) { Draw_Cell(p, TCell_Painter::Grey_Right, c.rect, c.text, c.font); }
inline void Draw_Cell_Grey_Center(QPainter& p, const TGrid_Cell& c) { Draw_Cell(p, TCell_Painter::Grey_Center, c.rect, c.text, c.font); }
inline void Draw_Cell_Grey_Right_2(QPainter& p, const TGrid_Cell& c) { Draw_Cell(p, TCell_Painter::Grey_Right_2, c.rect, c.text, c.font); }
inline void Draw_Cell_Red_Right(QPainter& p, const TGrid_Cell& c) { Draw_Cell(p, TCell_Painter::Red_Right, c.rect, c.text, c.font); }
inline void Draw_Cell_White_Right_Blue_Text(QPainter& p, const TGrid_Cell& c) { Draw_Cell(p, TCell_Painter::White_Right_Blue_Text, c.rect, c.text, c.font); }

// The cell rectangle of a section: without the grid line on its right and
// at its bottom.
QRect Grid_Cell_Rect(const QRect& section);

// The visible part of a row: from the left edge of the first visible column
// to the right edge of the last column that is at least partly visible,
// limited to the viewport; without the grid lines. Empty for a hidden row.
QRect Grid_Row_Rect(const QTableView* grid, int row);

// A whole caption row painted as one cell: gradient black to dark grey,
// border, the row's column-0 text bold, white and centred.
void Draw_Row_Header_Dark(QPainter& canvas, const QTableView* grid, int row);

// Two nested orange outlines inside the cell, or around the visible row.
void Draw_Cell_Focus_Frame(QPainter& canvas, const QRect& cell);
void Draw_Row_Focus_Frame(QPainter& canvas, const QTableView* grid, int row);

// The 11 x 11 check box centred in the cell (its outline, the box's corners
// included), and the 12 x 12 colour box (outline included).
QRect Cell_CheckBox_Rect(const QRect& cell);
QRect Cell_Color_Box_Rect(const QRect& cell);
void Draw_Cell_CheckBox(QPainter& canvas, const QRect& cell, bool ticked);
void Draw_Cell_Color_Box(QPainter& canvas, const QRect& cell, uint32_t colour);

// Draws the grid lines of each cell (border grey) and hands the cell to
// On_Draw_Cell; without a handler the cell is painted white, left-aligned.
// A cell whose text is too wide for it shows the whole text in its hint.
class TStringGrid_Delegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  std::function<void(QPainter&, const TGrid_Cell&)> On_Draw_Cell;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
  // Cells act through their grid's own handlers: the delegate takes no mouse
  // or key event, so a checkable cell is never toggled behind them.
  bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override {
    return false;
  }
};

// Turns the grid's own lines off and installs the delegate (owned by grid).
TStringGrid_Delegate* Install_Grid_Painter(QTableView* grid);

// The column header drawn as the grid's header row: each column a grey
// gradient cell with its caption bold and centred, over its grid lines.
class TStringGrid_Header : public QHeaderView {
  Q_OBJECT
 public:
  explicit TStringGrid_Header(QWidget* parent = nullptr);
  // The least section width in which the column's caption is drawn whole.
  int Caption_Width(int logicalIndex) const;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// Gives the grid the header row above (one row high; columns sized by the
// user, not clickable) and rows of one fixed height, each row_height plus its
// grid line; no row header, no corner button, no editing started by the view,
// no word wrap, Tab leaves the grid. Returns the header.
TStringGrid_Header* Setup_String_Grid(QTableView* grid, int row_height);

// The designed widths of a grid or list are sized for the font the design
// was drawn in: each shown column of a painted header (TStringGrid_Header,
// TList_View_Header) narrower than its caption needs in the font in use is
// widened to that width, so that no caption is cut and no two columns read
// alike. Wider columns keep their widths. Call it after the captions and
// the designed widths are set.
void Fit_Header_Captions(QHeaderView* header);
