// Drawing helpers shared by every owner-drawn grid and list of the program:
// the vertical colour gradient, the text placement of the cell painters, the
// painters of report list views (QTreeView without root decoration) and check
// lists (QListWidget with checkable items), their gradient column header, and
// the caption painter of the panels' caption boxes.
//
// Rectangles follow the old canvas convention: a QRect r stands for the area
// from (r.x(), r.y()) up to but not including (r.x() + r.width(),
// r.y() + r.height()). Every helper fills whole pixel rows and columns with
// fillRect, so nothing depends on how QPainter rounds pen outlines.
//
// Colours are 32-bit values with red in the low byte (Colour_From_TColor).
#pragma once

#include <QFont>
#include <QHeaderView>
#include <QPixmap>
#include <QRect>
#include <QStyledItemDelegate>
#include <QVector>
#include <QWidget>
#include <cstdint>

class QPainter;
class QTreeView;
class QTreeWidgetItem;
class QListWidget;

// ---- Colours of the painters ------------------------------------------------
constexpr uint32_t Clr_Grey_Gradient_Top = 11974326;       // 182, 182, 182
constexpr uint32_t Clr_Light_Gradient_Top = 13290186;      // 202, 202, 202
constexpr uint32_t Clr_Gradient_Bottom = 15790320;         // 240, 240, 240
constexpr uint32_t Clr_Orange_Gradient_Top = 26856;        // 232, 104, 0
constexpr uint32_t Clr_Orange_Gradient_Bottom = 35839;     // 255, 139, 0
constexpr uint32_t Clr_Dark_Gradient_Bottom = 8421504;     // 128, 128, 128
constexpr uint32_t Clr_Selection_Gradient_Top = 22489;     // 217, 87, 0
constexpr uint32_t Clr_Selection_Gradient_Bottom = 25591;  // 247, 99, 0
constexpr uint32_t Clr_Caption_Gradient_Top = 5413886;     // 254, 155, 82
constexpr uint32_t Clr_Caption_Gradient_Bottom = 10410238; // 254, 216, 158
constexpr uint32_t Clr_White = 16777215;
constexpr uint32_t Clr_Black = 0;
constexpr uint32_t Clr_Light_Blue_Fill = 16244940;         // 204, 224, 247
constexpr uint32_t Clr_Maroon_Text = 128;                  // 128, 0, 0
constexpr uint32_t Clr_Grey_Fill = 14079702;               // 214, 214, 214
constexpr uint32_t Clr_Dark_Grey_Text = 4079166;           // 62, 62, 62
constexpr uint32_t Clr_Red_Fill = 4470783;                 // 255, 55, 68
constexpr uint32_t Clr_Blue_Text = 16711680;               // 0, 0, 255
constexpr uint32_t Clr_Border_Grey = 12632256;             // 192, 192, 192
constexpr uint32_t Clr_Focus_Orange = 31218;               // 242, 121, 0
constexpr uint32_t Clr_Green_Text = 32768;                 // 0, 128, 0
constexpr uint32_t Clr_Red_Text = 255;                     // 255, 0, 0

// ---- Gradient -----------------------------------------------------------------

// Colour of line i (0 .. n-1) of a gradient over n lines: each channel is
// top + ceil((bottom - top) / n * i), computed exactly.
QColor Gradient_Line_Colour(uint32_t top_colour, uint32_t bottom_colour, int n, int i);

// One line per pixel row from the rectangle's top to its bottom (excluded),
// each from left to right (excluded). Nothing for an empty rectangle.
void Fill_Vertical_Gradient(QPainter& canvas, const QRect& rect, uint32_t top_colour, uint32_t bottom_colour);

// ---- Text of the painters ---------------------------------------------------

enum class TText_Align { Left, Right, Center };

// The old font height setting of a font: minus the character height in
// pixels (-11 for an 8 pt font at 96 dpi).
int Font_Height_Setting(const QFont& font);

// Where the text starts below the top of a cell: (cell height + font height)
// div 2 - 2 (3 for a 21-pixel row and font height -11).
int Text_Top_Offset(int cell_height, int font_height);

// The margin of a cell's text on either side.
constexpr int Cell_Text_Margin = 4;

// The text rectangle of a cell: top moved down by Text_Top_Offset, left and
// right moved in by Cell_Text_Margin.
QRect Cell_Text_Rect(const QRect& cell, const QFont& font);

// Where a text too wide for its place is cut: a word at its end, a number at
// its start, so that its low digits stay in view.
enum class TText_Cut { End, Start };

// Draws plain text from the top of the rectangle with the given horizontal
// alignment: tabs expanded, no mnemonic prefix, each line cut with an
// ellipsis when too wide, clipped to the rectangle. The painter's font and
// pen are used.
void Draw_Text_In_Rect(QPainter& canvas, const QRect& rect, const QString& text, TText_Align align,
                       TText_Cut cut = TText_Cut::End);

// The width of the text's widest line in the font, rounded up: the text is
// drawn whole in a rectangle at least this wide.
int Text_Width(const QFont& font, const QString& text);

// ---- Report list views -------------------------------------------------------

// The list's look is chosen by its "Tag" property: 1 adapter list, 2 bus-scan
// list, 3 register-picker list.
int List_Tag(const QWidget* list);

// The item's Checked state of a report list (not a check box: a flag that the
// painter shows in colour). Stored on column 0 under List_Checked_Role.
constexpr int List_Checked_Role = Qt::UserRole + 0x4B0;
void Set_List_Item_Checked(QTreeWidgetItem* item, bool checked);
bool List_Item_Checked(const QModelIndex& index);

// Paints one column of a report list item: column 0 is the item's caption,
// column i + 1 its sub-item i. The background follows the selection and the
// list's enabled state; font and colour of the text follow the list's Tag.
void Draw_List_View_Item(QPainter& canvas, const QStyleOptionViewItem& option, const QModelIndex& index);

class TList_View_Delegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The column header of a report list: each column a grey gradient cell with
// its caption bold and centred, and the area right of the last column filled
// with the same gradient.
class TList_View_Header : public QHeaderView {
  Q_OBJECT
 public:
  explicit TList_View_Header(QWidget* parent = nullptr);
  // The least section width in which the column's caption is drawn whole.
  int Caption_Width(int logicalIndex) const;

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  void paintEvent(QPaintEvent* e) override;
};

// Sets the list's Tag, its item painter and its gradient header.
void Install_List_View_Painters(QTreeView* list, int tag);

// ---- Check lists ---------------------------------------------------------------

// Paints one item of a check list (its check box included): the selection
// gradient or the list's background, the group image of the list's Tag
// (Tag 1 image 0, Tag 2 image 1) and the text left-aligned after it.
void Draw_Check_List_Item(QPainter& canvas, const QStyleOptionViewItem& option, const QModelIndex& index,
                          const QVector<QPixmap>& images);

class TCheck_List_Delegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  // images: the group images (ImageList_Skupiny), image 0 and image 1.
  TCheck_List_Delegate(const QVector<QPixmap>& images, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QVector<QPixmap> images_;
};

// Sets the list's Tag (1 "All groups" lists, 2 group-name lists) and its item
// painter.
void Install_Check_List_Painter(QListWidget* list, int tag, const QVector<QPixmap>& images);

// ---- Panel captions ------------------------------------------------------------

// Caption gradient over the client rectangle and the caption bold and black,
// aligned by index (0 left, 1 right, 2 centre).
void Draw_Panel_Caption(QPainter& canvas, const QRect& client, const QFont& font, const QString& caption, int index);
// The same on a paint box, with the caption of its parent panel (TPanel).
void Draw_Panel_Caption(QWidget* paint_box, int index);

// A caption box (PaintBox_Monitor_1_Panel, ...): paints its parent panel's
// caption with Draw_Panel_Caption, index 0.
class TCaption_Paint_Box : public QWidget {
  Q_OBJECT
 public:
  explicit TCaption_Paint_Box(const QString& name, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* e) override;
};
