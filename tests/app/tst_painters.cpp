// The grid and list painters, checked on the pixels they leave: fills and
// gradients, borders on the grid lines, text colour and placement, the check
// box, the colour box, focus frames, the delegates of real views.
#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QScreen>
#include <QtTest>

#include "Funkce_Grafiky.h"
#include "StringGrid_Prvky.h"
#include "Vcl_Controls.h"

// Registers TCell_Painter as a metatype so its values can travel through QTest data columns and
// come back out of QFETCH in cell_painters.
Q_DECLARE_METATYPE(TCell_Painter)

// Qt's offscreen platform does not delete its screen at exit; a global
// reference to it keeps LeakSanitizer from reporting Qt's block as a leak.
QScreen* Offscreen_Screen_Kept = nullptr;

namespace {

// Every canvas starts in this magenta, so a pixel still this colour after drawing is one no
// painter touched; the checks below use it to find where drawing stops.
const QColor Background(255, 0, 255);  // never used by a painter

// Short alias, so expected colours are built from the same colour constants the painters are
// given.
QColor C(uint32_t tcolor) { return Colour_From_TColor(tcolor); }

// A pixel size instead of a point size keeps the glyph height independent of the screen's DPI, so
// the text positions checked below do not move between runs.
QFont Grid_Font() {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(11);
  f.setStyleStrategy(QFont::NoAntialias);  // text pixels carry the exact text colour
  return f;
}

// Format_RGB32 carries no alpha, so pixelColor returns opaque colours that compare equal to the
// opaque expected QColors.
QImage Canvas(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Background);
  return img;
}

QColor At(const QImage& img, int x, int y) { return img.pixelColor(x, y); }

// Pixels of a colour inside a rectangle: their count and bounding box.
struct TFound {
  int count = 0;
  QRect box;
};
// Clips r to the image, so rectangles that run past its edges read no pixel outside. Matching is
// exact, so blended pixels of a near colour are not counted.
TFound Find(const QImage& img, const QRect& r, const QColor& c) {
  TFound f;
  for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), img.height() - 1); ++y)
    for (int x = std::max(r.left(), 0); x <= std::min(r.right(), img.width() - 1); ++x)
      if (img.pixelColor(x, y) == c) {
        ++f.count;
        // Uniting a null QRect with the first 1x1 rect yields that pixel, so box grows from the
        // first match on.
        f.box |= QRect(x, y, 1, 1);
      }
  return f;
}

// Waits until the window is exposed, so a later grab() returns what the delegates painted. QVERIFY
// returns only from this helper, so a failure is recorded but the calling test carries on.
template <class W>
void Show(W& w) {
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
}

}  // namespace

class Tst_Painters : public QObject {
  Q_OBJECT

 private slots:
  // Taken before the first test, so the reference lasts from the start of the run until exit.
  void initTestCase() { Offscreen_Screen_Kept = QGuiApplication::primaryScreen(); }

  // ---- Gradient ------------------------------------------------------------
  void gradient_lines_data() {
    QTest::addColumn<uint>("top");
    QTest::addColumn<uint>("bottom");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("i");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("grey first line") << uint(Clr_Grey_Gradient_Top) << uint(Clr_Gradient_Bottom) << 21 << 0
                                     << QColor(182, 182, 182);
    QTest::newRow("grey last of 21: 182 + ceil(58*20/21)") << uint(Clr_Grey_Gradient_Top) << uint(Clr_Gradient_Bottom)
                                                           << 21 << 20 << QColor(238, 238, 238);
    QTest::newRow("orange channels apart") << uint(Clr_Orange_Gradient_Top) << uint(Clr_Orange_Gradient_Bottom) << 10
                                           << 5 << QColor(232 + 12, 104 + 18, 0);
    QTest::newRow("falling channel rounds towards top") << uint(Clr_White) << uint(Clr_Black) << 3 << 1
                                                        << QColor(170, 170, 170);
    QTest::newRow("exact division") << uint(Clr_Black) << uint(Clr_Dark_Gradient_Bottom) << 16 << 8
                                    << QColor(64, 64, 64);
  }
  // Checks the colour formula on its own, with no painter involved.
  void gradient_lines() {
    QFETCH(uint, top);
    QFETCH(uint, bottom);
    QFETCH(int, n);
    QFETCH(int, i);
    QFETCH(QColor, expected);
    QCOMPARE(Gradient_Line_Colour(top, bottom, n, i), expected);
  }

  void gradient_fills_rows_and_excludes_right_and_bottom() {
    QImage img = Canvas(40, 40);
    QPainter p(&img);
    Fill_Vertical_Gradient(p, QRect(5, 5, 20, 21), Clr_Grey_Gradient_Top, Clr_Gradient_Bottom);
    Fill_Vertical_Gradient(p, QRect(30, 30, 5, 0), Clr_Black, Clr_Black);  // empty: nothing
    p.end();
    QCOMPARE(At(img, 5, 5), QColor(182, 182, 182));
    QCOMPARE(At(img, 24, 25), QColor(238, 238, 238));
    QCOMPARE(At(img, 25, 10), Background);  // right edge excluded
    QCOMPARE(At(img, 10, 26), Background);  // bottom edge excluded
    QCOMPARE(At(img, 4, 10), Background);
    QCOMPARE(At(img, 30, 30), Background);
  }

  void text_offset_and_font_height() {
    // A cell three pixels shorter (18 instead of 21) moves the text two pixels up.
    QCOMPARE(Text_Top_Offset(21, -11), 3);
    QCOMPARE(Text_Top_Offset(18, -11), 1);
    // Both the 11-pixel grid font and an 8-point font give the same setting, -11.
    QCOMPARE(Font_Height_Setting(Grid_Font()), -11);
    QFont pt(QStringLiteral("DejaVu Sans"));
    pt.setPointSize(8);
    QCOMPARE(Font_Height_Setting(pt), -11);
    // Worked: (10, 20, 60, 21) becomes (14, 23, 52, 18). That is 4 pixels in from each side (10 +
    // 4, 60 - 8), 3 down by the offset, and the height cut by that offset (21 - 3).
    const QRect t = Cell_Text_Rect(QRect(10, 20, 60, 21), Grid_Font());
    QCOMPARE(t, QRect(14, 23, 52, 18));
  }

  // ---- Cell painters ---------------------------------------------------------
  void cell_painters_data() {
    // One row per painter: the fill of the cell's first pixel row, whether grey frame lines are
    // drawn, the text colour and the alignment code.
    QTest::addColumn<TCell_Painter>("painter");
    QTest::addColumn<QColor>("fill_top");   // colour of the cell's first pixel row
    QTest::addColumn<bool>("border");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<int>("align");         // 0 left, 1 right, 2 centre
    const QColor grey_top = C(Clr_Grey_Gradient_Top), light_top = C(Clr_Light_Gradient_Top),
                 orange_top = C(Clr_Orange_Gradient_Top), white = C(Clr_White), blue = C(Clr_Light_Blue_Fill),
                 grey = C(Clr_Grey_Fill), red = C(Clr_Red_Fill);
    using P = TCell_Painter;
    QTest::newRow("Grey_Gradient_Center") << P::Grey_Gradient_Center << grey_top << true << C(Clr_Black) << 2;
    QTest::newRow("Light_Gradient_Left") << P::Light_Gradient_Left << light_top << true << C(Clr_Black) << 0;
    // Orange rows have no frame; the test instead checks that their gradient covers the side grid
    // lines.
    QTest::newRow("Orange_Gradient_Left") << P::Orange_Gradient_Left << orange_top << false << white << 0;
    QTest::newRow("Orange_Gradient_Right") << P::Orange_Gradient_Right << orange_top << false << white << 1;
    QTest::newRow("Orange_Gradient_Center") << P::Orange_Gradient_Center << orange_top << false << white << 2;
    QTest::newRow("White_Left") << P::White_Left << white << true << C(Clr_Black) << 0;
    QTest::newRow("White_Right") << P::White_Right << white << true << C(Clr_Black) << 1;
    QTest::newRow("White_Center") << P::White_Center << white << true << C(Clr_Black) << 2;
    QTest::newRow("Blue_Left") << P::Blue_Left << blue << true << C(Clr_Maroon_Text) << 0;
    QTest::newRow("Blue_Right") << P::Blue_Right << blue << true << C(Clr_Maroon_Text) << 1;
    QTest::newRow("Blue_Center") << P::Blue_Center << blue << true << C(Clr_Maroon_Text) << 2;
    QTest::newRow("Blue_Right_2") << P::Blue_Right_2 << blue << true << C(Clr_Maroon_Text) << 1;
    QTest::newRow("Grey_Left") << P::Grey_Left << grey << true << C(Clr_Dark_Grey_Text) << 0;
    QTest::newRow("Grey_Right") << P::Grey_Right << grey << true << C(Clr_Dark_Grey_Text) << 1;
    QTest::newRow("Grey_Center") << P::Grey_Center << grey << true << C(Clr_Dark_Grey_Text) << 2;
    QTest::newRow("Grey_Right_2") << P::Grey_Right_2 << grey << true << C(Clr_Dark_Grey_Text) << 1;
    QTest::newRow("Red_Right") << P::Red_Right << red << true << white << 1;
    QTest::newRow("White_Right_Blue_Text") << P::White_Right_Blue_Text << white << true << C(Clr_Blue_Text) << 1;
  }
  // Each painter draws "IIII" in a 100x21 cell at (10, 10). The checks then cover fill width, the
  // frame or its absence, and where the text lands.
  void cell_painters() {
    QFETCH(TCell_Painter, painter);
    QFETCH(QColor, fill_top);
    QFETCH(bool, border);
    QFETCH(QColor, text);
    QFETCH(int, align);
    const QRect cell(10, 10, 100, 21);  // right edge 110, bottom 31 (excluded)
    QImage img = Canvas(130, 50);
    QPainter p(&img);
    Draw_Cell(p, painter, cell, QStringLiteral("IIII"), Grid_Font());
    p.end();

    // The first and last pixels of the top row both carry fill_top, so the fill spans the cell's
    // full width.
    QCOMPARE(At(img, 10, 10), fill_top);
    QCOMPARE(At(img, 109, 10), fill_top);
    const QColor line = C(Clr_Border_Grey);
    // A bordered painter draws its frame one pixel outside the cell rect: x 9 and 110, y 9 and 31.
    // Pixels 8 and 111 must stay background, so the frame is one pixel wide.
    if (border) {
      // On the grid lines around the cell: (9, 9) to (110, 31).
      for (const QPoint& q : {QPoint(9, 9), QPoint(110, 9), QPoint(9, 31), QPoint(110, 31), QPoint(60, 9),
                              QPoint(60, 31), QPoint(9, 20), QPoint(110, 20)})
        QCOMPARE(At(img, q.x(), q.y()), line);
      QCOMPARE(At(img, 8, 20), Background);
      QCOMPARE(At(img, 111, 20), Background);
    } else {
      // The gradient covers the lines left and right, nothing above or below.
      QCOMPARE(At(img, 9, 10), fill_top);
      QCOMPARE(At(img, 110, 10), fill_top);
      QCOMPARE(At(img, 111, 10), Background);
      QCOMPARE(At(img, 60, 9), Background);
      QCOMPARE(At(img, 60, 31), Background);
    }
    // Text in its colour, below the 3-pixel offset, 4 pixels in from the sides.
    const TFound t = Find(img, cell, text);
    QVERIFY2(t.count > 0, "no text pixels");
    QVERIFY(t.box.top() >= 13);
    QVERIFY(t.box.left() >= 14);
    QVERIFY(t.box.right() <= 105);
    const int left_gap = t.box.left() - 14, right_gap = 105 - t.box.right();
    // Aligned text may sit up to 2 pixels from its side. For centred text the two gaps may differ
    // by up to 3.
    switch (align) {
      case 0: QVERIFY(left_gap <= 2); break;
      case 1: QVERIFY(right_gap <= 2); break;
      default: QVERIFY(qAbs(left_gap - right_gap) <= 3); break;
    }
  }

  // Bold variants (_2) are told apart only by drawing more pixels of the text colour for the same
  // string; the lambda paints one cell and counts them.
  void bold_painters_draw_heavier_text() {
    auto ink = [](TCell_Painter painter, uint32_t colour) {
      QImage img = Canvas(120, 40);
      QPainter p(&img);
      Draw_Cell(p, painter, QRect(5, 5, 100, 21), QStringLiteral("Value 123"), Grid_Font());
      p.end();
      return Find(img, QRect(5, 5, 100, 21), C(colour)).count;
    };
    QVERIFY(ink(TCell_Painter::Blue_Right_2, Clr_Maroon_Text) > ink(TCell_Painter::Blue_Right, Clr_Maroon_Text));
    QVERIFY(ink(TCell_Painter::Grey_Right_2, Clr_Dark_Grey_Text) >
            ink(TCell_Painter::Grey_Right, Clr_Dark_Grey_Text));
  }

  void long_text_stays_inside_the_cell() {
    QImage img = Canvas(120, 40);
    QPainter p(&img);
    // The string is far wider than the 40-pixel cell, and the whole canvas is searched, so any
    // text drawn past the cell's text area would be found.
    Draw_Cell(p, TCell_Painter::White_Left, QRect(5, 5, 40, 21), QStringLiteral("A very long text for the cell"),
              Grid_Font());
    p.end();
    const TFound t = Find(img, QRect(0, 0, 120, 40), Qt::black);
    QVERIFY(t.count > 0);
    QVERIFY(t.box.right() <= 40);  // right edge 45 minus the 4-pixel margin
  }

  // ---- Check box, colour box, focus frame -------------------------------------
  void check_box() {
    // Runs the same checks unticked and ticked. The outline must appear both times; only the tick
    // depends on the flag.
    for (bool ticked : {false, true}) {
      QImage img = Canvas(60, 21);
      QPainter p(&img);
      Draw_Cell_CheckBox(p, QRect(0, 0, 60, 21), ticked);
      p.end();
      // Outline from (24, 5) to (34, 15), corners included.
      for (const QPoint& q : {QPoint(24, 5), QPoint(34, 5), QPoint(34, 15), QPoint(24, 15), QPoint(29, 5),
                              QPoint(24, 10)})
        QCOMPARE(At(img, q.x(), q.y()), QColor(Qt::black));
      // The pixels just outside two outline corners stay background, so the corners found above
      // are the ends of the outline.
      QCOMPARE(At(img, 23, 5), Background);
      QCOMPARE(At(img, 35, 15), Background);
      // The tick: strokes at x0 + 2 (rows 4..6) and x0 + 8 (rows 2..4).
      const QColor mark = ticked ? QColor(Qt::black) : Background;
      QCOMPARE(At(img, 26, 9), mark);
      QCOMPARE(At(img, 26, 11), mark);
      QCOMPARE(At(img, 32, 7), mark);
      QCOMPARE(At(img, 28, 13), mark);  // x0 + 4, row 6..8: the bottom of the tick
      QCOMPARE(At(img, 26, 12), Background);  // end point excluded
      QCOMPARE(At(img, 32, 10), Background);
      // Exactly 21 black pixels in the 9x9 interior from (25, 6) fixes the tick's total size, not
      // only the sampled points.
      QCOMPARE(Find(img, QRect(25, 6, 9, 9), Qt::black).count, ticked ? 21 : 0);
    }
  }

  void colour_box() {
    QImage img = Canvas(40, 20);
    QPainter p(&img);
    Draw_Cell_Color_Box(p, QRect(0, 0, 40, 20), 0x00FF00C8);  // red 200, green 0, blue 255
    p.end();
    // left = (40 - 13) div 2 = 13, top = (20 - 12) div 2 = 4, 12 x 12.
    QCOMPARE(At(img, 13, 4), QColor(Qt::black));
    QCOMPARE(At(img, 24, 15), QColor(Qt::black));
    QCOMPARE(At(img, 18, 10), QColor(200, 0, 255));
    QCOMPARE(At(img, 14, 5), QColor(200, 0, 255));
    QCOMPARE(At(img, 12, 10), Background);
    QCOMPARE(At(img, 25, 10), Background);
    QCOMPARE(At(img, 18, 16), Background);
  }

  // The rect (10, 10, 50, 20) spans x 10..59 and y 10..29, and the frame has two rings. Worked
  // count: the outer ring has 2 * (50 + 20) - 4 = 136 pixels and the inner 48x18 ring has 2 * (48
  // + 18) - 4 = 128, which makes 264. That equals the expression 2 * 70 * 2 - 4 - 12.
  void focus_frame() {
    QImage img = Canvas(80, 40);
    QPainter p(&img);
    Draw_Cell_Focus_Frame(p, QRect(10, 10, 50, 20));
    p.end();
    const QColor o = C(Clr_Focus_Orange);
    // Also checks the constant itself, so a changed value fails here as well as in the frame
    // checks.
    QCOMPARE(o, QColor(242, 121, 0));
    for (const QPoint& q : {QPoint(10, 10), QPoint(59, 10), QPoint(59, 29), QPoint(10, 29), QPoint(11, 11),
                            QPoint(58, 28), QPoint(30, 28), QPoint(58, 20)})
      QCOMPARE(At(img, q.x(), q.y()), o);
    // (12, 12) is the first pixel inside both rings, so the frame is exactly two pixels thick.
    QCOMPARE(At(img, 12, 12), Background);
    QCOMPARE(At(img, 60, 20), Background);
    QCOMPARE(At(img, 30, 30), Background);
    QCOMPARE(Find(img, img.rect(), o).count, 2 * (50 + 20) * 2 - 4 - 12);
  }

  // ---- The grid delegate on a real table -------------------------------------
  void grid_delegate_draws_lines_rows_and_cells() {
    // Without a header, frame or scroll bars, cell (r, c) starts at viewport point (61c, 22r).
    // Each 61-pixel column is a 60-pixel cell plus its grid line, and rows work the same way.
    QTableWidget grid(4, 3);
    grid.setFont(Grid_Font());
    grid.horizontalHeader()->hide();
    grid.verticalHeader()->hide();
    grid.setFrameShape(QFrame::NoFrame);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int c = 0; c < 3; ++c) grid.setColumnWidth(c, 61);  // 60-pixel cells and their grid line
    for (int r = 0; r < 4; ++r) grid.setRowHeight(r, 22);
    grid.resize(300, 120);
    grid.setItem(0, 0, new QTableWidgetItem(QStringLiteral("Axis 1")));
    // The installer turns off Qt's own grid (checked next), so any grid line seen comes from the
    // delegate. The callback decides what each cell gets on top.
    auto* d = Install_Grid_Painter(&grid);
    QVERIFY(!grid.showGrid());
    // Cells that match no branch, such as row 3 and cell (1, 0), get only their grid lines.
    d->On_Draw_Cell = [](QPainter& p, const TGrid_Cell& c) {
      if (c.row == 0) {
        Draw_Row_Header_Dark(p, c.grid, c.row);
      } else if (c.row == 1 && c.col == 1) {
        Draw_Cell_White_Center(p, c);
        Draw_Cell_CheckBox(p, c.rect, true);
      } else if (c.row == 1 && c.col == 2) {
        Draw_Cell_Orange_Gradient_Right(p, c);
      } else if (c.row == 2) {
        Draw_Cell_Blue_Left(p, c);
        Draw_Row_Focus_Frame(p, c.grid, c.row);
      }
      // row 3: nothing but the grid lines
    };
    Show(grid);
    // Grabs only the viewport, so image coordinates are the cell coordinates worked out above.
    const QImage img = grid.viewport()->grab().toImage();
    const QColor line = C(Clr_Border_Grey);
    // Grid lines of an otherwise unpainted row: right column and bottom row of
    // each section.
    QCOMPARE(At(img, 60, 70), line);
    QCOMPARE(At(img, 121, 70), line);
    QCOMPARE(At(img, 30, 87), line);
    QVERIFY(At(img, 30, 70) != line);
    // The caption row is one dark gradient cell across the visible columns:
    // nothing of the lines between its columns shows.
    const QColor mid_dark = Gradient_Line_Colour(Clr_Black, Clr_Dark_Gradient_Bottom, 21, 3);
    QCOMPARE(At(img, 60, 3), mid_dark);
    QCOMPARE(At(img, 121, 3), mid_dark);
    QCOMPARE(At(img, 10, 0), QColor(0, 0, 0));
    QVERIFY(Find(img, QRect(0, 0, 182, 21), Qt::white).count > 0);  // its caption
    QCOMPARE(At(img, 182, 3), line);  // the border on the row's right grid line
    // The check box in cell (1, 1): cell at (61, 22) 60 x 21, box from (85, 27).
    QCOMPARE(At(img, 85, 27), QColor(Qt::black));
    QCOMPARE(At(img, 95, 37), QColor(Qt::black));
    QCOMPARE(At(img, 87, 31), QColor(Qt::black));  // tick
    // The orange cell covers the grid line to its left.
    QCOMPARE(At(img, 121, 22), C(Clr_Orange_Gradient_Top));
    // The row focus frame of row 2 runs around the whole visible row.
    const QColor o = C(Clr_Focus_Orange);
    // Row 2 spans y 44..64 and the frame spans x 0..181. (1, 45) is the inner ring; (2, 50) is
    // already the blue fill, so the frame is two pixels thick.
    QCOMPARE(At(img, 0, 44), o);
    QCOMPARE(At(img, 1, 45), o);
    QCOMPARE(At(img, 181, 64), o);
    QCOMPARE(At(img, 100, 44), o);
    QCOMPARE(At(img, 2, 50), C(Clr_Light_Blue_Fill));
  }

  void row_rect_is_limited_to_the_visible_part() {
    QTableWidget grid(3, 4);
    grid.horizontalHeader()->hide();
    grid.verticalHeader()->hide();
    grid.setFrameShape(QFrame::NoFrame);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int c = 0; c < 4; ++c) grid.setColumnWidth(c, 61);
    grid.verticalHeader()->setMinimumSectionSize(1);
    for (int r = 0; r < 3; ++r) grid.setRowHeight(r, 22);
    grid.resize(150, 100);
    Show(grid);
    // Columns 0 and 1 fully, column 2 partly visible: cut at the viewport.
    QCOMPARE(Grid_Row_Rect(&grid, 1), QRect(0, 22, 150, 21));
    grid.resize(400, 100);
    QCOMPARE(Grid_Row_Rect(&grid, 1), QRect(0, 22, 243, 21));  // last column ends at 244 - its line
    grid.setColumnHidden(3, true);
    QCOMPARE(Grid_Row_Rect(&grid, 2), QRect(0, 44, 182, 21));
    QVERIFY(Grid_Row_Rect(&grid, 5).isEmpty());
  }

  // ---- Report list views -------------------------------------------------------
  void list_view_item_look_follows_selection_and_state() {
    QTreeWidget list;
    list.setRootIsDecorated(false);
    list.setFont(Grid_Font());
    list.setColumnCount(6);
    for (int c = 0; c < 6; ++c) list.setColumnWidth(c, 60);
    list.header()->setStretchLastSection(false);
    list.setHeaderLabels({"Name", "A", "B", "C", "State", "More"});
    // Tag 1 is installed after the widths are set; the next two checks confirm the tag is stored
    // and the column widths are kept.
    Install_List_View_Painters(&list, 1);
    QCOMPARE(List_Tag(&list), 1);
    QCOMPARE(list.columnWidth(3), 60);  // widths survive the new header
    auto* on = new QTreeWidgetItem(&list, QStringList{"eth0", "IIII", "IIII", "IIII", "IIII", "IIII"});
    auto* off = new QTreeWidgetItem(&list, QStringList{"lo", "IIII", "IIII", "IIII", "IIII", "IIII"});
    Set_List_Item_Checked(on, true);
    Set_List_Item_Checked(off, false);
    list.resize(420, 200);
    Show(list);

    // Grabs the first 360 pixels (6 x 60) of the item's row; column() returns the strip of column
    // c in that image.
    auto row_image = [&](QTreeWidgetItem* item) {
      const QRect r = list.visualItemRect(item);
      return list.viewport()->grab(QRect(0, r.top(), 360, r.height())).toImage();
    };
    auto column = [](const QImage& img, int c) { return QRect(c * 60, 0, 60, img.height()); };
    // Not selected: the checked item's state column (sub-item 3) and the one
    // after it green, the other's red; other columns in the text colour.
    QImage a = row_image(on);
    QImage b = row_image(off);
    QVERIFY(Find(a, column(a, 4), C(Clr_Green_Text)).count > 0);
    QVERIFY(Find(a, column(a, 5), C(Clr_Green_Text)).count > 0);
    QVERIFY(Find(b, column(b, 4), C(Clr_Red_Text)).count > 0);
    QCOMPARE(Find(a, column(a, 2), C(Clr_Green_Text)).count, 0);
    QVERIFY(Find(a, column(a, 2), list.palette().color(QPalette::Text)).count > 0);
    // Compared through rgb() because QColor's == also compares the colour spec, which may differ
    // between a palette colour and a read-back pixel.
    QCOMPARE(At(a, 30, 0).rgb(), list.palette().color(QPalette::Active, QPalette::Base).rgb());
    // Caption and sub-item 0 start 4 pixels in.
    const TFound cap = Find(a, column(a, 0), list.palette().color(QPalette::Text));
    // The 4..6 range allows for the glyph's own left bearing.
    QVERIFY(cap.box.left() >= 4 && cap.box.left() <= 6);

    // Selected in an enabled list: the orange selection gradient, white text.
    list.setCurrentItem(on);
    a = row_image(on);
    QCOMPARE(At(a, 30, 0), C(Clr_Selection_Gradient_Top));
    QVERIFY(Find(a, column(a, 4), Qt::white).count > 0);
    // The selected row loses its green state colour to white, so selection takes precedence over
    // the state colours.
    QCOMPARE(Find(a, column(a, 4), C(Clr_Green_Text)).count, 0);
    // Disabled: the selected row grey with white text; enabled again orange.
    list.setEnabled(false);
    // The disabled, selected row turns mid grey. The unselected row takes the Midlight colour of
    // the active group and draws black text.
    a = row_image(on);
    QCOMPARE(At(a, 30, 0), QColor(128, 128, 128));
    QVERIFY(Find(a, column(a, 1), Qt::white).count > 0);
    b = row_image(off);
    QCOMPARE(At(b, 30, 0).rgb(), list.palette().color(QPalette::Active, QPalette::Midlight).rgb());
    QVERIFY(Find(b, column(b, 1), Qt::black).count > 0);
    // Re-enabling brings back the orange, so the look is decided at each paint.
    list.setEnabled(true);
    a = row_image(on);
    QCOMPARE(At(a, 30, 0), C(Clr_Selection_Gradient_Top));
  }

  void list_view_tags_choose_the_sub_items() {
    QTreeWidget list;
    list.setRootIsDecorated(false);
    list.setFont(Grid_Font());
    list.setColumnCount(8);
    for (int c = 0; c < 8; ++c) list.setColumnWidth(c, 50);
    QStringList cells;
    for (int c = 0; c < 8; ++c) cells << QStringLiteral("IIII");
    auto* item = new QTreeWidgetItem(&list, cells);
    Set_List_Item_Checked(item, true);
    list.resize(450, 120);
    Show(list);
    // Reinstalls the painters with the given tag, then counts one colour in the 50-pixel strip of
    // column c of the item's row.
    auto ink = [&](int tag, int c, const QColor& colour) {
      Install_List_View_Painters(&list, tag);
      const QRect r = list.visualItemRect(item);
      const QImage img = list.viewport()->grab(QRect(c * 50, r.top(), 50, r.height())).toImage();
      return Find(img, img.rect(), colour).count;
    };
    // Tag 2: sub-item 6 (column 7) bold green when checked.
    QVERIFY(ink(2, 7, C(Clr_Green_Text)) > 0);
    QCOMPARE(ink(2, 3, C(Clr_Green_Text)), 0);
    // Tag 0: only the caption is drawn.
    const QColor text = list.palette().color(QPalette::Text);
    // With tag 0, column 0 has text but column 2 shows none in the text colour.
    QVERIFY(ink(0, 0, text) > 0);
    QCOMPARE(ink(0, 2, text), 0);
    // Tag 3: sub-items left-aligned without indent.
    Install_List_View_Painters(&list, 3);
    const QRect r = list.visualItemRect(item);
    const QImage img = list.viewport()->grab(QRect(100, r.top(), 50, r.height())).toImage();
    const TFound f = Find(img, img.rect(), text);
    QVERIFY(f.count > 0);
    QVERIFY(f.box.left() <= 2);
  }

  void list_header_is_a_gradient_to_the_right_end() {
    QTreeWidget list;
    list.setColumnCount(2);
    list.setHeaderLabels({"Adapter", "IP"});
    list.header()->setStretchLastSection(false);
    list.setColumnWidth(0, 80);
    list.setColumnWidth(1, 80);
    Install_List_View_Painters(&list, 2);
    list.resize(300, 100);
    Show(list);
    const QImage img = list.header()->viewport()->grab().toImage();
    const int h = img.height();
    const QColor first = C(Clr_Grey_Gradient_Top);
    // The same first gradient line appears in both columns and at x 250, past their 160-pixel
    // total, so the gradient runs to the header's right end.
    QCOMPARE(At(img, 40, 1), first);
    QCOMPARE(At(img, 120, 1), first);
    QCOMPARE(At(img, 250, 1), first);  // right of the last column
    // Line y - 1 of h - 2 lines matches the first-line check at y 1, so the gradient covers pixel
    // rows 1 to h - 2.
    QCOMPARE(At(img, 250, h - 2), Gradient_Line_Colour(Clr_Grey_Gradient_Top, Clr_Gradient_Bottom, h - 2, h - 3));
    QVERIFY(Find(img, QRect(0, 0, 80, h), Qt::black).count > 0);  // caption
  }

  // ---- Check lists ----------------------------------------------------------------
  void check_list_item_image_and_selection() {
    // Two solid, distinct pixmaps, so Find shows which image the painter chose. Tag 2 draws the
    // second (blue), and tag 1 below draws the first (red).
    QPixmap red(16, 16), blue(16, 16);
    red.fill(QColor(250, 10, 10));
    blue.fill(QColor(10, 10, 250));
    QListWidget list;
    list.setFont(Grid_Font());
    for (const char* t : {"Motor", "Limits"}) {
      auto* it = new QListWidgetItem(QString::fromLatin1(t), &list);
      it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
      it->setCheckState(Qt::Checked);
    }
    list.resize(200, 100);
    Install_Check_List_Painter(&list, 2, {red, blue});
    Show(list);
    auto row = [&](int i) {
      return list.viewport()->grab(list.visualItemRect(list.item(i))).toImage();
    };
    QImage img = row(0);
    QVERIFY(Find(img, img.rect(), QColor(10, 10, 250)).count > 0);  // image 1 for Tag 2
    QCOMPARE(Find(img, img.rect(), QColor(250, 10, 10)).count, 0);
    const TFound image = Find(img, img.rect(), QColor(10, 10, 250));
    // Text is searched only right of the image; it must start at least 16 pixels, the pixmap
    // width, after the image's left edge.
    const TFound text =
        Find(img, QRect(image.box.right() + 1, 0, img.width(), img.height()), list.palette().color(QPalette::Text));
    QVERIFY(text.count > 0);
    QVERIFY(text.box.left() >= image.box.left() + 16);
    QCOMPARE(image.box.top(), 1);

    // Selecting row 1 must fill it with the selection gradient up to its right end, with white
    // text.
    list.setCurrentRow(1);
    img = row(1);
    QCOMPARE(At(img, img.width() - 2, 0), C(Clr_Selection_Gradient_Top));
    QVERIFY(Find(img, img.rect(), Qt::white).count > 0);

    // Reinstalling on the same list with tag 1 switches to the first image.
    Install_Check_List_Painter(&list, 1, {red, blue});
    img = row(0);
    QVERIFY(Find(img, img.rect(), QColor(250, 10, 10)).count > 0);
    // Clicking the check box still toggles it.
    const QRect r = list.visualItemRect(list.item(0));
    // The check-indicator rect is taken from the list's style with HasCheckIndicator set. The item
    // starts Checked, so Unchecked after the click shows the view still handles check boxes under
    // the installed painter.
    QStyleOptionViewItem opt;
    opt.initFrom(&list);
    opt.rect = r;
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &list);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, box.center());
    QCOMPARE(list.item(0)->checkState(), Qt::Unchecked);
  }

  // ---- Panel captions ---------------------------------------------------------------
  void panel_caption_uses_the_parent_panel() {
    // The box gets no caption of its own, so the black text it draws must come from the panel it
    // is parented to.
    TPanel panel(QStringLiteral("Panel_Monitor_1"), nullptr, QStringLiteral("Monitor 1"));
    panel.resize(220, 40);
    TCaption_Paint_Box box(QStringLiteral("PaintBox_Monitor_1_Panel"), &panel);
    box.setFont(Grid_Font());
    box.setGeometry(0, 0, 200, 20);
    Show(panel);
    const QImage img = box.grab().toImage();
    QCOMPARE(At(img, 199, 0), QColor(254, 155, 82));
    QCOMPARE(At(img, 199, 19), Gradient_Line_Colour(Clr_Caption_Gradient_Top, Clr_Caption_Gradient_Bottom, 20, 19));
    const TFound t = Find(img, img.rect(), Qt::black);
    QVERIFY(t.count > 0);
    // Index 0 left-aligns: the text starts 4 to 6 pixels in and stays in the left half.
    QVERIFY(t.box.left() >= 4 && t.box.left() <= 6);  // left-aligned, index 0
    QVERIFY(t.box.right() < 100);

    QImage right = Canvas(200, 20);
    QPainter p(&right);
    // Drawn directly with index 1, the caption is right-aligned, so its last pixel lands 4 to 8
    // pixels in from 200 (191..195).
    Draw_Panel_Caption(p, QRect(0, 0, 200, 20), Grid_Font(), QStringLiteral("Monitor 1"), 1);
    p.end();
    const TFound r = Find(right, right.rect(), Qt::black);
    QVERIFY(r.box.right() >= 191 && r.box.right() <= 195);
  }
};

// Creates the application object the widgets need and runs the private slots in order, each _data
// slot before its test. The moc include is needed because the Q_OBJECT class is defined in this
// .cpp file.
QTEST_MAIN(Tst_Painters)
#include "tst_painters.moc"
