/*
 * Implements the shared painters: a row-by-row gradient fill, the placement and elision of cell
 * text, and the delegates and header that install them on report lists and check lists. Each
 * painter first fills its background with fillRect or Fill_Vertical_Gradient. It then sets the
 * painter's font and pen and draws through Draw_Text_In_Rect, which uses them. The delegates wrap
 * the drawing in save and restore, so these settings do not carry into the view's next item. A
 * list's look is chosen by its "Tag" property, which the install functions set and List_Tag reads
 * back, 0 when absent or for a null list.
 */
#include "Funkce_Grafiky.h"

#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTreeView>
#include <QTreeWidgetItem>
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vcl_Controls.h"

namespace {

// ceil(a / n) for n > 0, exact.
int Ceil_Div(int a, int n) {
  const int q = a / n;  // truncated towards zero: the ceiling for a <= 0
  // Only a positive quotient with a remainder needs one added: Ceil_Div(7, 3) is 2 + 1 = 3, while
  // Ceil_Div(-7, 3) is -2 as truncated.
  return (a > 0 && a % n != 0) ? q + 1 : q;
}

// The border width of the header cells (one pixel, as the system's
// horizontal border).
constexpr int Header_Border = 1;

Qt::Alignment Horizontal(TText_Align a) {
  switch (a) {
    case TText_Align::Right: return Qt::AlignRight;
    case TText_Align::Center: return Qt::AlignHCenter;
    case TText_Align::Left: break;
  }
  // Left and any value outside the enum fall through to left alignment.
  return Qt::AlignLeft;
}

QFont With_Bold(QFont f, bool bold) {
  f.setBold(bold);
  return f;
}

}  // namespace

// ---- Gradient -----------------------------------------------------------------

QColor Gradient_Line_Colour(uint32_t top_colour, uint32_t bottom_colour, int n, int i) {
  // Each channel is the byte at the given shift of both colours, 0 red, 8 green, 16 blue. The step
  // (b - t) * i / n is rounded up, so a falling channel rounds towards top. Example: top 182,
  // bottom 240, n 20, i 7 gives 58 * 7 = 406, ceil(406 / 20) = 21, channel 203.
  auto channel = [&](int shift) {
    const int t = static_cast<int>((top_colour >> shift) & 255);
    const int b = static_cast<int>((bottom_colour >> shift) & 255);
    return (t + Ceil_Div((b - t) * i, n)) & 255;
  };
  return QColor(channel(0), channel(8), channel(16));
}

void Fill_Vertical_Gradient(QPainter& canvas, const QRect& rect, uint32_t top_colour, uint32_t bottom_colour) {
  const int n = rect.height();
  // A zero or negative height or width draws nothing, which also keeps n above 0 for the division
  // in the channel step.
  if (n <= 0 || rect.width() <= 0) return;
  // Row i takes colour i of n; i stops at n - 1, so the bottom colour is approached rather than
  // always drawn, and a one-row rectangle gets just the top colour.
  for (int i = 0; i < n; ++i)
    canvas.fillRect(QRect(rect.x(), rect.y() + i, rect.width(), 1),
                    Gradient_Line_Colour(top_colour, bottom_colour, n, i));
}

// ---- Text -----------------------------------------------------------------------

int Font_Height_Setting(const QFont& font) {
  // A pixel-sized font gives minus its pixel size; a point size is converted at a fixed 96 dpi
  // whatever the screen: 8 pt is -round(10.67) = -11.
  if (font.pixelSize() > 0) return -font.pixelSize();
  return -qRound(font.pointSizeF() * 96.0 / 72.0);
}

// Integer division truncates: a 21-pixel cell with height -11 gives 10 / 2 - 2 = 3.
int Text_Top_Offset(int cell_height, int font_height) { return (cell_height + font_height) / 2 - 2; }

QRect Cell_Text_Rect(const QRect& cell, const QFont& font) {
  // Each setter moves one edge only, so the bottom stays where the cell's is and the rectangle
  // shrinks rather than moves.
  QRect r = cell;
  r.setTop(cell.top() + Text_Top_Offset(cell.height(), Font_Height_Setting(font)));
  r.setLeft(cell.left() + Cell_Text_Margin);
  r.setRight(cell.right() - Cell_Text_Margin);
  return r;
}

void Draw_Text_In_Rect(QPainter& canvas, const QRect& rect, const QString& text, TText_Align align, TText_Cut cut) {
  if (rect.width() <= 0 || rect.height() <= 0 || text.isEmpty()) return;
  const QFontMetrics fm(canvas.font());
  // TextSingleLine keeps each split piece on one line; no mnemonic flag is passed.
  const int flags = static_cast<int>(Horizontal(align) | Qt::AlignTop) | Qt::TextExpandTabs | Qt::TextSingleLine;
  int y = rect.top();
  // A trailing \r of each line is dropped, so \n and \r\n endings draw alike. Lines start one
  // lineSpacing apart from the top, each elided to the full width, and stop once a line would
  // start below the bottom.
  for (QString line : text.split(QLatin1Char('\n'))) {
    if (y > rect.bottom()) break;
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    // drawText clips to the rectangle it is given.
    canvas.drawText(QRect(rect.left(), y, rect.width(), rect.bottom() + 1 - y), flags,
                    fm.elidedText(line, cut == TText_Cut::Start ? Qt::ElideLeft : Qt::ElideRight, rect.width()));
    y += fm.lineSpacing();
  }
}

int Text_Width(const QFont& font, const QString& text) {
  const QFontMetricsF fm(font);
  qreal widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line));
  // Measured with fractional metrics and rounded up, so a widest line of 40.2 pixels gives 41.
  return static_cast<int>(std::ceil(widest));
}

// ---- Report list views -------------------------------------------------------

int List_Tag(const QWidget* list) { return list ? list->property("Tag").toInt() : 0; }

void Set_List_Item_Checked(QTreeWidgetItem* item, bool checked) {
  // A null item is ignored; the flag lives on column 0 only.
  if (item) item->setData(0, List_Checked_Role, checked);
}

bool List_Item_Checked(const QModelIndex& index) {
  // Read through column 0 of the same row, so every column of a row shows one state.
  return index.sibling(index.row(), 0).data(List_Checked_Role).toBool();
}

void Draw_List_View_Item(QPainter& canvas, const QStyleOptionViewItem& option, const QModelIndex& index) {
  const QWidget* list = option.widget;
  const int tag = List_Tag(list);
  // Without a widget the enabled state comes from the option's state flags.
  const bool enabled = list ? list->isEnabled() : (option.state & QStyle::State_Enabled);
  const bool selected = option.state & QStyle::State_Selected;
  const QRect r = option.rect;

  // 1. Background and the base text colour.
  QColor text_colour;
  // Four cases: selected in an enabled list gets the selection gradient, selected in a disabled
  // list flat dark grey, both with white text; unselected gets the palette's base and text colour,
  // or midlight with black text when disabled.
  if (selected && enabled) {
    text_colour = Colour_From_TColor(Clr_White);
    Fill_Vertical_Gradient(canvas, r, Clr_Selection_Gradient_Top, Clr_Selection_Gradient_Bottom);
  } else if (selected) {
    text_colour = Colour_From_TColor(Clr_White);
    canvas.fillRect(r, Colour_From_TColor(Clr_Dark_Gradient_Bottom));
  } else if (enabled) {
    text_colour = option.palette.color(QPalette::Active, QPalette::Text);
    canvas.fillRect(r, option.palette.color(QPalette::Active, QPalette::Base));
  } else {
    text_colour = Colour_From_TColor(Clr_Black);
    canvas.fillRect(r, option.palette.color(QPalette::Active, QPalette::Midlight));
  }

  // 2. Text rectangle of the column.
  QRect text_rect = r;
  text_rect.setTop(r.top() + Text_Top_Offset(r.height(), Font_Height_Setting(option.font)));
  bool bold = false;
  // Defaults for any column the cases below leave alone: centred, regular weight, no indent.
  TText_Align align = TText_Align::Center;
  int indent = 0;
  const bool checked = List_Item_Checked(index);
  // The state colour: white on a selection, otherwise green for a checked row and red for an
  // unchecked one.
  const QColor checked_colour =
      selected ? Colour_From_TColor(Clr_White) : Colour_From_TColor(checked ? Clr_Green_Text : Clr_Red_Text);

  const int column = index.column();
  if (column == 0) {
    // 3. The caption.
    if (tag == 1 || tag == 3) {
      align = TText_Align::Left;
      indent = 4;
    }
  } else {
    // 4. Sub-item column - 1, by the list's Tag. A colour set for the state
    // column stays for the columns after it.
    const int sub = column - 1;
    // Example: in a Tag 2 list column 7 is sub-item 6, bold and green when the row is checked,
    // regular and red when not, white on a selection; columns 8 onwards keep that colour without
    // the bold.
    switch (tag) {
      case 1:
        if (sub == 0) {
          align = TText_Align::Left;
          indent = 4;
        } else if (sub == 3) {
          bold = true;
          text_colour = checked_colour;
        } else if (sub > 3) {
          text_colour = checked_colour;
        }
        break;
      case 2:
        if (sub == 6) {
          bold = checked;
          text_colour = checked_colour;
        } else if (sub > 6) {
          text_colour = checked_colour;
        }
        break;
      case 3: align = TText_Align::Left; break;
      // Any other Tag, 0 included, leaves its sub-item columns with the background only.
      default: return;  // sub-items are not drawn
    }
  }
  text_rect.setLeft(text_rect.left() + indent);
  canvas.setFont(With_Bold(option.font, bold));
  canvas.setPen(text_colour);
  canvas.setBrush(Qt::NoBrush);
  // Cut at the end, the default.
  Draw_Text_In_Rect(canvas, text_rect, index.data(Qt::DisplayRole).toString(), align);
}

void TList_View_Delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  // The save and restore keep the font, pen and brush set inside from reaching later items.
  painter->save();
  Draw_List_View_Item(*painter, option, index);
  painter->restore();
}

TList_View_Header::TList_View_Header(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void TList_View_Header::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  // The native section first (it leaves a clip behind), then the gradient.
  painter->save();
  QHeaderView::paintSection(painter, rect, logicalIndex);
  painter->restore();
  const int b = Header_Border;
  // The cell spans the viewport's height rather than rect's, inset one pixel on every side: a
  // section at x 0, 100 wide, in a 24-pixel viewport gives a 98 x 22 cell at (1, 1).
  const QRect cell(rect.left() + b, b, rect.width() - 2 * b, viewport()->height() - 2 * b);
  Fill_Vertical_Gradient(*painter, cell, Clr_Grey_Gradient_Top, Clr_Gradient_Bottom);
  painter->setFont(With_Bold(font(), true));
  painter->setPen(Colour_From_TColor(Clr_Black));
  painter->setBrush(Qt::NoBrush);
  // Without a model the caption is empty and only the gradient is drawn.
  const QString caption = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                  : QString();
  Draw_Text_In_Rect(*painter, Cell_Text_Rect(cell, painter->font()), caption, TText_Align::Center);
}

int TList_View_Header::Caption_Width(int logicalIndex) const {
  const QString caption = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString()
                                  : QString();
  // Example: a bold caption 60.3 pixels wide needs 61 + 2 + 8 = 71.
  if (caption.isEmpty()) return 0;
  // The border on both sides of the cell and the margins of its text.
  return Text_Width(With_Bold(font(), true), caption) + 2 * Header_Border + 2 * Cell_Text_Margin;
}

void TList_View_Header::paintEvent(QPaintEvent* e) {
  QHeaderView::paintEvent(e);
  // The part right of the last column gets the same gradient.
  const int b = Header_Border;
  // length() - offset() is where the last section ends in viewport coordinates after horizontal
  // scrolling. With sections 300 long, no scroll and a 400-pixel viewport, the fill starts at 301
  // and is 99 wide; nothing is filled once the end plus the border reaches the width.
  const int x = length() - offset();
  const int w = viewport()->width();
  if (x + b >= w) return;
  QPainter p(viewport());
  Fill_Vertical_Gradient(p, QRect(x + b, b, w - x - b, viewport()->height() - 2 * b), Clr_Grey_Gradient_Top,
                         Clr_Gradient_Bottom);
}

void Install_List_View_Painters(QTreeView* list, int tag) {
  // The Tag is set on every call, even when the painters are already installed.
  list->setProperty("Tag", tag);
  list->setRootIsDecorated(false);  // a report list, not a tree
  if (!qobject_cast<TList_View_Delegate*>(list->itemDelegate())) list->setItemDelegate(new TList_View_Delegate(list));
  QHeaderView* old = list->header();
  // A header already of this class is kept as is, so calling again changes only the Tag and, if
  // needed, the delegate.
  if (qobject_cast<TList_View_Header*>(old)) return;
  // The new header takes over the old one's column widths and settings.
  std::vector<int> widths;
  // Widths are read before setHeader, which replaces the old header and deletes it; they are
  // applied up to the smaller of both column counts.
  for (int i = 0; i < old->count(); ++i) widths.push_back(old->sectionSize(i));
  auto* header = new TList_View_Header(list);
  header->setObjectName(old->objectName());
  header->setStretchLastSection(old->stretchLastSection());
  header->setSectionsMovable(old->sectionsMovable());
  header->setMinimumSectionSize(old->minimumSectionSize());
  header->setDefaultAlignment(old->defaultAlignment());
  header->setVisible(!old->isHidden());
  list->setHeader(header);
  for (int i = 0; i < static_cast<int>(widths.size()) && i < header->count(); ++i) header->resizeSection(i, widths[i]);
}

// ---- Check lists ---------------------------------------------------------------

void Draw_Check_List_Item(QPainter& canvas, const QStyleOptionViewItem& option, const QModelIndex& index,
                          const QVector<QPixmap>& images) {
  const QWidget* list = option.widget;
  QStyle* style = list ? list->style() : QApplication::style();
  const bool selected = option.state & QStyle::State_Selected;
  QRect r = option.rect;

  // The check box on the left, on the list's background.
  const Qt::ItemFlags flags = index.flags();
  // The check box sits on the list's base colour with the selection removed, so only the area
  // right of it shows the selection. That area ends two pixels past the box, and the text part
  // starts at the next pixel.
  if (flags & Qt::ItemIsUserCheckable) {
    QStyleOptionViewItem check(option);
    check.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &check, list);
    const QRect area(r.left(), r.top(), box.right() + 3 - r.left(), r.height());
    canvas.fillRect(area, option.palette.color(QPalette::Active, QPalette::Base));
    check.rect = box;
    check.state &= ~QStyle::State_Selected;
    // Only Checked draws as on; a partially checked item draws as off.
    check.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, &canvas, list);
    r.setLeft(area.right() + 1);
  }

  QColor text_colour;
  if (selected) {
    text_colour = Colour_From_TColor(Clr_White);
    Fill_Vertical_Gradient(canvas, r, Clr_Selection_Gradient_Top, Clr_Selection_Gradient_Bottom);
  } else {
    text_colour = option.palette.color(QPalette::Active, QPalette::Text);
    canvas.fillRect(r, option.palette.color(QPalette::Active, QPalette::Base));
  }
  const int tag = List_Tag(list);
  // Tag 1 draws image 0 and Tag 2 image 1. Any other Tag, or an index past the images given, draws
  // none, yet the 16 pixels are skipped either way, so texts line up.
  const int image = tag == 1 ? 0 : tag == 2 ? 1 : -1;
  if (image >= 0 && image < images.size()) canvas.drawPixmap(r.left(), r.top() + 1, images[image]);
  r.setLeft(r.left() + 16);
  canvas.setFont(option.font);
  canvas.setPen(text_colour);
  canvas.setBrush(Qt::NoBrush);
  Draw_Text_In_Rect(canvas, r, index.data(Qt::DisplayRole).toString(), TText_Align::Left);
}

TCheck_List_Delegate::TCheck_List_Delegate(const QVector<QPixmap>& images, QObject* parent)
    : QStyledItemDelegate(parent), images_(images) {}

void TCheck_List_Delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  painter->save();
  Draw_Check_List_Item(*painter, option, index, images_);
  painter->restore();
}

void Install_Check_List_Painter(QListWidget* list, int tag, const QVector<QPixmap>& images) {
  list->setProperty("Tag", tag);
  // The delegate holds its own QVector of the images and has the list as its parent.
  list->setItemDelegate(new TCheck_List_Delegate(images, list));
}

// ---- Panel captions ------------------------------------------------------------

void Draw_Panel_Caption(QPainter& canvas, const QRect& client, const QFont& font, const QString& caption, int index) {
  Fill_Vertical_Gradient(canvas, client, Clr_Caption_Gradient_Top, Clr_Caption_Gradient_Bottom);
  canvas.setFont(With_Bold(font, true));
  canvas.setPen(Colour_From_TColor(Clr_Black));
  canvas.setBrush(Qt::NoBrush);
  // Index 1 right, 2 centred, any other value left.
  const TText_Align align = index == 1 ? TText_Align::Right : index == 2 ? TText_Align::Center : TText_Align::Left;
  Draw_Text_In_Rect(canvas, Cell_Text_Rect(client, font), caption, align);
}

void Draw_Panel_Caption(QWidget* paint_box, int index) {
  if (!paint_box) return;
  // Only a TPanel parent gives a caption; otherwise the caption is empty and only the gradient
  // shows.
  const auto* panel = qobject_cast<const TPanel*>(paint_box->parentWidget());
  QPainter p(paint_box);
  Draw_Panel_Caption(p, paint_box->rect(), paint_box->font(), panel ? panel->Caption() : QString(), index);
}

TCaption_Paint_Box::TCaption_Paint_Box(const QString& name, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
}

void TCaption_Paint_Box::paintEvent(QPaintEvent*) { Draw_Panel_Caption(this, 0); }
