// The parameter grid with its group panels on the shipped definition file:
// every parameter listed with its value per axis as a drive reports them,
// caption rows and common parameters as one cell, a one-axis drive greying
// the second value column, the group lists refilling the grid on real
// clicks, the refresh of monitored rows, and screenshots of the page.
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <algorithm>
#include <cstring>
#include <memory>

#include "Decode_File.h"
#include "Funkce_Grafiky.h"
#include "Funkce_Jazyku.h"
#include "Monitor_Grid.h"
#include "Param_ComboBox_Func.h"
#include "Param_Grid_Page.h"
#include "Vcl_Controls.h"

// Qt's offscreen platform does not delete its screen at exit; a global
// reference to it keeps LeakSanitizer from reporting Qt's block as a leak.
QScreen* Offscreen_Screen_Kept = nullptr;

namespace {

using L = T_Group_Panel_Lists;

int32_t Float_Bits(float f) {
  int32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// The parameter page as the main window lays it out: the group panels in
// a 175-pixel column on the left, the grid filling the rest.
struct TPage {
  T_Param_Table table;
  QWidget host;
  TCategory_Panel_Group* groups = nullptr;
  TParam_Grid* grid = nullptr;
  std::unique_ptr<TParam_Grid_Page> page;

  explicit TPage(QSize size = QSize(1366, 768)) {
    int line = 0, item = 0, file = 0;
    TDecode_File decoder(table);
    const bool ok = decoder.Read_Param_Definition_Files(QStringLiteral(KRV_DEF_PARAMETERS), QString(), line, item, file);
    if (!ok) qWarning("definition file: line %d item %d", line, item);
    auto* h = new QHBoxLayout(&host);
    h->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(&host);
    scroll->setFixedWidth(175);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    groups = new TCategory_Panel_Group(QStringLiteral("CategoryPanelGroup_Skupiny_Param"));
    scroll->setWidget(groups);
    h->addWidget(scroll);
    grid = new TParam_Grid(&host);
    h->addWidget(grid, 1);
    page = std::make_unique<TParam_Grid_Page>(table, grid, groups, &host);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(11);
    host.setFont(f);
    host.resize(size);
    page->Init_Param_Grid();
    host.show();
    QApplication::setActiveWindow(&host);
    if (!QTest::qWaitForWindowActive(&host)) qWarning("page window not active");
  }
  TParam_Grid_Model& M() { return *page->Model(); }
  TCheckListBox* List(bool user, L::TList which) {
    TGroup_CheckList_Panel* p = user ? page->User_Panel() : page->Basic_Panel();
    return which == L::All_List ? p->All_List() : p->Group_List();
  }

  // What a drive reports: every row present and valid on the first `axes`
  // axes (a common parameter has its state on the first), with values that
  // differ per row and axis.
  void Connect(int axes) {
    for (int r = 0; r < table.Count(); ++r) {
      T_Def_Param& p = table.T_Pole_Param[r];
      for (int a = 0; a < 2; ++a) {
        const bool present = a < axes && (a == 0 || p.Combine == 0);
        p.Axis_Param[a].Enable = present;
        p.Axis_Param[a].Correct_Value = present;
        if (!present || Is_Second_Row_Type(p.Unit_Type)) continue;
        int32_t v = 1000 * r + 17 * a;
        if (p.Unit_Type == Unit_Type_Code::Float) v = Float_Bits(0.5f * r + a);
        if (p.Unit_Type == Unit_Type_Code::Char4)  // four letters
          for (int i = 0; i < 4; ++i) v = (v << 8 & ~0xFF) | ('A' + (r + a + i) % 26);
        if (p.Unit_Type == Unit_Type_Code::Enum) Get_ComboBox_List_Value(table, p.Index_Do_Pom_Pole, a, v);
        if (Is_64Bit_Type(p.Unit_Type))
          table.Store_Value_Pair(r, a, v, p.Unit_Type == Unit_Type_Code::Double ? 0x40090000 : a);
        else
          table.Store_Value(r, a, v);
      }
    }
  }

  // The rows of the grid that show a parameter of the kind.
  QList<int> Rows(bool common) {
    QList<int> rows;
    for (int r = 0; r < M().rowCount(); ++r)
      if (M().Param_Index(r) >= 0 && M().Is_Common_Row(r) == common) rows << r;
    return rows;
  }
  QSet<int> Listed() {
    QSet<int> s;
    for (int32_t e : M().Row_Map()) s.insert(e);
    return s;
  }
  QSet<int> Params_Of_Basic_Group(int g) {
    QSet<int> s;
    for (int r = 0; r < table.Count(); ++r)
      if (table.T_Pole_Param[r].Basic_Group == g && !Is_Second_Row_Type(table.T_Pole_Param[r].Unit_Type)) s << r;
    return s;
  }
  QSet<int> Params_Of_User_Group(int g) {
    QSet<int> s;
    for (int r = 0; r < table.Count(); ++r) {
      const T_Def_Param& p = table.T_Pole_Param[r];
      if (Is_Second_Row_Type(p.Unit_Type)) continue;
      for (int i = 0; i < p.Num_User_Group; ++i)
        if (p.User_Group[i] == g) s << r;
    }
    return s;
  }
  QSet<int> Listed_Params() {
    QSet<int> s;
    for (int32_t e : M().Row_Map())
      if (e < Param_Caption_Row) s.insert(e);
    return s;
  }
};

// A click on an item's text, or on its check box.
void Click_Item(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}
void Click_Box(QListWidget* list, int row) {
  QStyleOptionViewItem opt;
  opt.initFrom(list);
  opt.rect = list->visualItemRect(list->item(row));
  opt.features |= QStyleOptionViewItem::HasCheckIndicator;
  const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
}

// The colour inside a cell, away from its border and its text.
QColor Fill_Of(TParam_Grid* grid, int row, int column, const QImage& img) {
  const QRect r = grid->visualRect(grid->model()->index(row, column));
  return img.pixelColor(r.left() + 3, r.top() + 3);
}

// The row of the table with the name.
int Param_Named(const T_Param_Table& table, const char* name) {
  for (int r = 0; r < table.Count(); ++r)
    if (table.T_Pole_Param[r].Name == QLatin1String(name)) return r;
  return -1;
}

// What a value cell of the grid shows of a number too wide for it: an
// ellipsis and its end, in the bold font of the value painters. The cell
// must show exactly that (compared with the cell painted anew over what
// the grid drew) and hold the whole number in its hint. A cell whose text
// fits shows no hint.
void Check_Value_Cell(QTableView* grid, const QModelIndex& index, TCell_Painter painter, const QString& whole,
                      bool cut) {
  grid->scrollTo(index, QAbstractItemView::PositionAtCenter);
  QApplication::processEvents();
  const QRect section = grid->visualRect(index);
  QVERIFY(grid->viewport()->rect().contains(section));
  const QRect cell = Grid_Cell_Rect(section);
  QFont bold = grid->font();
  bold.setBold(true);
  const QString shown =
      QFontMetrics(bold).elidedText(whole, Qt::ElideLeft, Cell_Text_Rect(cell, grid->font()).width());
  QCOMPARE(shown != whole, cut);
  const QImage drawn = grid->viewport()->grab(cell).toImage();
  QImage expected = drawn.copy();
  {
    QPainter p(&expected);
    Draw_Cell(p, painter, QRect(QPoint(0, 0), cell.size()), shown, grid->font());
  }
  QVERIFY2(drawn == expected, qPrintable(whole));
  QHelpEvent hint(QEvent::ToolTip, section.center(), grid->viewport()->mapToGlobal(section.center()));
  QApplication::sendEvent(grid->viewport(), &hint);
  if (cut) {
    QVERIFY2(QToolTip::isVisible(), qPrintable(whole));
    QVERIFY2(QToolTip::text().contains(whole), qPrintable(QToolTip::text()));
  } else {
    QVERIFY2(!QToolTip::isVisible() || !QToolTip::text().contains(whole), qPrintable(whole));
  }
}

void Save_Screenshot(QWidget* w, const QString& name) {
  QDir().mkpath(QStringLiteral(KRV_SCREENSHOT_DIR));
  QVERIFY(w->grab().save(QStringLiteral(KRV_SCREENSHOT_DIR "/") + name + QStringLiteral(".png")));
}

}  // namespace

class tst_Param_Grid : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    Offscreen_Screen_Kept = QGuiApplication::primaryScreen();
    Clear_Text_Table();
    Define_Default_Texts();
  }

  void start_up_leaves_an_empty_grid_and_filled_lists() {
    TPage p;
    QVERIFY(p.table.Count() > 100);
    QCOMPARE(p.M().rowCount(), 0);
    QCOMPARE(p.M().columnCount(), 5);
    const QStringList header = {"Name", "Value Ax.1", "Value Ax.2", "Unit", "Description"};
    for (int c = 0; c < 5; ++c) {
      QCOMPARE(p.M().headerData(c, Qt::Horizontal).toString(), header[c]);
      QCOMPARE(p.grid->columnWidth(c), Param_Grid_Column_Widths[c] + 1);
    }
    QCOMPARE(p.grid->verticalHeader()->defaultSectionSize(), 23);
    QCOMPARE(p.grid->objectName(), QStringLiteral("StringGrid_Param_Hl"));
    // Lists: captions, "All" items, every group name unticked.
    QCOMPARE(p.page->Basic_Panel()->Caption(), QStringLiteral("Basic groups"));
    QCOMPARE(p.page->User_Panel()->Caption(), QStringLiteral("User groups"));
    QCOMPARE(p.List(false, L::All_List)->item(0)->text(), QStringLiteral("Incorrect Parameters"));
    QCOMPARE(p.List(false, L::All_List)->item(1)->text(), QStringLiteral("All groups"));
    QCOMPARE(p.List(true, L::All_List)->count(), 1);
    QCOMPARE(p.List(true, L::All_List)->item(0)->text(), QStringLiteral("All groups"));
    QCOMPARE(p.List(false, L::Group_List)->count(), p.table.Basic_Group_Count());
    QCOMPARE(p.List(true, L::Group_List)->count(), p.table.User_Group_Count());
    for (int g = 0; g < p.table.Basic_Group_Count(); ++g) {
      QCOMPARE(p.List(false, L::Group_List)->item(g)->text(), p.table.T_Pole_Basic_Skupin_Param[g]);
      QCOMPARE(p.List(false, L::Group_List)->item(g)->checkState(), Qt::Unchecked);
    }
    // "All groups" is highlighted; the lists carry names a reader can use.
    QVERIFY(p.List(false, L::All_List)->item(1)->isSelected());
    QCOMPARE(p.List(false, L::Group_List)->accessibleName(), QStringLiteral("Basic groups"));
    QCOMPARE(p.List(true, L::All_List)->accessibleName(), QStringLiteral("User groups: All groups"));
    // The lists show every item, the group takes both panels.
    const int ih = p.List(false, L::Group_List)->Item_Height();
    QCOMPARE(p.List(false, L::Group_List)->height(), ih * p.table.Basic_Group_Count());
    QCOMPARE(p.List(false, L::Group_List)->visualItemRect(p.List(false, L::Group_List)->item(1)).top(), ih);
    QCOMPARE(p.groups->height(), p.page->Basic_Panel()->height() + p.page->User_Panel()->height() + 2);
  }

  void every_parameter_listed_with_its_value_per_axis() {
    TPage p;
    p.Connect(2);
    p.page->Fill_Param_Grid();
    // Every parameter once (second rows of two-register values none), one
    // caption per basic group, in table order.
    QSet<int> expected;
    for (int r = 0; r < p.table.Count(); ++r)
      if (!Is_Second_Row_Type(p.table.T_Pole_Param[r].Unit_Type)) expected << r;
    QCOMPARE(p.Listed_Params(), expected);
    int captions = 0;
    int previous = -1;
    for (int row = 0; row < p.M().rowCount(); ++row) {
      const int32_t e = p.M().Map_Entry(row);
      QVERIFY(e > previous || e >= Param_Caption_Row || previous >= Param_Caption_Row);
      if (e >= Param_Caption_Row) {
        ++captions;
        QCOMPARE(p.M().Cell_Text(row, 0), p.table.T_Pole_Basic_Skupin_Param[e - Param_Caption_Row]);
        QCOMPARE(p.grid->columnSpan(row, 0), 5);
        continue;
      }
      previous = e;
      const T_Def_Param& d = p.table.T_Pole_Param[e];
      QCOMPARE(p.M().data(p.M().index(row, 0)).toString(), d.Name);
      QCOMPARE(p.M().data(p.M().index(row, 3)).toString(), d.Unit_);
      QCOMPARE(p.M().data(p.M().index(row, 4)).toString(), d.Description);
      for (int a = 0; a < 2; ++a) {
        const QString text = p.M().data(p.M().index(row, 1 + a)).toString();
        QCOMPARE(text, Param_Value_Text(p.table, e, a));
        // A temperature may read "-" for a drive without a sensor; nothing else.
        if (d.Unit_Type != Unit_Type_Code::Temperature) QVERIFY2(text != QLatin1String("-"), qPrintable(d.Name));
      }
      QCOMPARE(p.grid->columnSpan(row, 1), d.Combine ? 2 : 1);
    }
    QCOMPARE(captions, p.table.Basic_Group_Count());
    // Per-axis values differ by axis; a common parameter shows one value.
    const int per_axis = p.Rows(false).value(0);
    QVERIFY(p.M().Cell_Text(per_axis, 1) != p.M().Cell_Text(per_axis, 2));
    const int common = p.Rows(true).value(0);
    QCOMPARE(p.M().Cell_Text(common, 1), p.M().Cell_Text(common, 2));
    // The first row is the current one after a fill.
    QCOMPARE(p.grid->currentIndex().row(), 0);
  }

  void one_axis_drive_greys_the_second_column() {
    TPage p;
    p.Connect(1);
    p.page->Fill_Param_Grid();
    const QColor grey = Colour_From_TColor(Clr_Grey_Fill);
    auto grab_at = [&p](int row) {
      p.grid->scrollTo(p.M().index(row, 0), QAbstractItemView::PositionAtTop);
      QApplication::processEvents();
      return p.grid->viewport()->grab().toImage();
    };
    int checked = 0;
    for (int row : p.Rows(false).mid(0, 40)) {
      const QImage img = grab_at(row);
      QCOMPARE(p.M().Cell_Text(row, 2), QStringLiteral("-"));
      QCOMPARE(Fill_Of(p.grid, row, 2, img), grey);
      QVERIFY(Fill_Of(p.grid, row, 1, img) != grey);
      ++checked;
    }
    QVERIFY(checked > 5);
    // A common parameter is one cell with its first axis's look.
    p.grid->scrollToTop();
    QApplication::processEvents();
    const QImage top = p.grid->viewport()->grab().toImage();
    checked = 0;
    for (int row : p.Rows(true)) {
      const QRect r = p.grid->visualRect(p.M().index(row, 1));
      if (r.bottom() >= top.height()) break;
      QCOMPARE(r.width(), p.grid->columnWidth(1) + p.grid->columnWidth(2));
      QVERIFY(Fill_Of(p.grid, row, 1, top) != grey);
      QCOMPARE(top.pixelColor(r.right() - 3, r.top() + 3), Fill_Of(p.grid, row, 1, top));
      ++checked;
    }
    QVERIFY(checked > 5);
    // Two axes: nothing grey.
    p.Connect(2);
    p.page->Fill_Param_Grid();
    QApplication::processEvents();
    const int row = p.Rows(false).value(0);
    const QImage two = grab_at(row);
    QVERIFY(Fill_Of(p.grid, row, 2, two) != grey);
    // Not connected: every value cell grey.
    p.Connect(0);
    p.page->Fill_Param_Grid();
    const QImage none = grab_at(row);
    QCOMPARE(Fill_Of(p.grid, row, 1, none), grey);
    QCOMPARE(Fill_Of(p.grid, row, 2, none), grey);
  }

  void group_list_clicks_refill_the_grid() {
    TPage p;
    p.Connect(1);
    TCheckListBox* basic = p.List(false, L::Group_List);
    TCheckListBox* basic_all = p.List(false, L::All_List);
    TCheckListBox* user = p.List(true, L::Group_List);
    TCheckListBox* user_all = p.List(true, L::All_List);
    const int g = 3, h = 5;
    // A group clicked: only that group, with the list focused.
    Click_Item(basic, g);
    QVERIFY(basic->hasFocus());
    QCOMPARE(p.Listed_Params(), p.Params_Of_Basic_Group(g));
    QCOMPARE(p.M().Map_Entry(0), Param_Caption_Row + g);
    QVERIFY(basic->item(g)->isSelected());
    QVERIFY(basic_all->selectedItems().isEmpty());
    // The same group again: highlight gone, nothing listed; and a third time.
    Click_Item(basic, g);
    QVERIFY(!basic->item(g)->isSelected());
    QCOMPARE(p.M().rowCount(), 0);
    Click_Item(basic, g);
    QCOMPARE(p.M().rowCount(), 0);
    // Ticking two boxes lists both groups.
    Click_Box(basic, g);
    Click_Box(basic, h);
    QCOMPARE(basic->item(g)->checkState(), Qt::Checked);
    QCOMPARE(basic->item(h)->checkState(), Qt::Checked);
    QCOMPARE(p.Listed_Params(), p.Params_Of_Basic_Group(g) + p.Params_Of_Basic_Group(h));
    // A key moves the highlight and refills too.
    QTest::keyClick(basic, Qt::Key_Down);
    QCOMPARE(basic->currentRow(), h + 1);
    QCOMPARE(p.Listed_Params(),
             p.Params_Of_Basic_Group(g) + p.Params_Of_Basic_Group(h) + p.Params_Of_Basic_Group(h + 1));
    // Space ticks the current item; the group stays listed after the
    // highlight moves on.
    QTest::keyClick(basic, Qt::Key_Space);
    QCOMPARE(basic->item(h + 1)->checkState(), Qt::Checked);
    QTest::keyClick(basic, Qt::Key_Down);
    QCOMPARE(p.Listed_Params(), p.Params_Of_Basic_Group(g) + p.Params_Of_Basic_Group(h) +
                                    p.Params_Of_Basic_Group(h + 1) + p.Params_Of_Basic_Group(h + 2));
    // "All groups" ticked: every group ticked and listed.
    Click_Box(basic_all, 1);
    QVERIFY(!basic->item(h + 1)->isSelected());  // entering the All list took the highlight
    for (int i = 0; i < basic->count(); ++i) QCOMPARE(basic->item(i)->checkState(), Qt::Checked);
    QCOMPARE(p.Listed_Params().size(), p.M().rowCount() - p.table.Basic_Group_Count());
    // One group unticked unticks "All groups".
    Click_Box(basic, 0);
    QCOMPARE(basic_all->item(1)->checkState(), Qt::Unchecked);
    // "All groups" unticked clears every group; "Incorrect Parameters" on a
    // one-axis drive lists every parameter that is not common.
    Click_Box(basic_all, 1);
    Click_Box(basic_all, 1);
    for (int i = 0; i < basic->count(); ++i) QCOMPARE(basic->item(i)->checkState(), Qt::Unchecked);
    Click_Box(basic_all, 0);
    QSet<int> not_common;
    for (int r = 0; r < p.table.Count(); ++r)
      if (p.table.T_Pole_Param[r].Combine == 0 && !Is_Second_Row_Type(p.table.T_Pole_Param[r].Unit_Type))
        not_common << r;
    QCOMPARE(p.Listed_Params(), not_common);
    Click_Box(basic_all, 0);
    QCOMPARE(p.M().rowCount(), 0);
    // A user group adds its parameters.
    Click_Item(user, 1);
    QVERIFY(user->hasFocus());
    QCOMPARE(p.Listed_Params(), p.Params_Of_User_Group(1));
    QVERIFY(user_all->selectedItems().isEmpty());
    // The user panel's header removes the highlight and refills.
    QTest::mouseClick(p.page->User_Panel()->Header(), Qt::LeftButton, {}, QPoint(20, 10));
    QVERIFY(!user->item(1)->isSelected());
    QCOMPARE(p.M().rowCount(), 0);
    // Collapsing a panel leaves its header; the group follows.
    const int before = p.groups->height();
    p.page->Basic_Panel()->Collapse_Button()->click();
    QCOMPARE(p.page->Basic_Panel()->height(), p.page->Basic_Panel()->Header_Height());
    QVERIFY(p.groups->height() < before);
    p.page->Basic_Panel()->Collapse_Button()->click();
    QCOMPARE(p.groups->height(), before);
  }

  void refresh_rewrites_monitored_rows_while_shown() {
    TPage p;
    p.Connect(2);
    p.page->Fill_Param_Grid();
    int monitored = -1, quiet = -1;
    for (int row : p.Rows(false)) {
      const int e = p.M().Param_Index(row);
      const T_Def_Param& d = p.table.T_Pole_Param[e];
      if (d.Unit_Type != Unit_Type_Code::Int32) continue;
      if (d.Monitoring_Type == 1 && monitored < 0) monitored = row;
      if (d.Monitoring_Type != 1 && quiet < 0) quiet = row;
    }
    QVERIFY(monitored >= 0 && quiet >= 0);
    const int pm = p.M().Param_Index(monitored), pq = p.M().Param_Index(quiet);
    QSignalSpy changed(&p.M(), &QAbstractItemModel::dataChanged);
    p.page->Refresh_Step();
    QCOMPARE(changed.count(), 0);  // nothing moved
    const QString quiet_text = p.M().Cell_Text(quiet, 1);
    p.table.Store_Value(pm, 1, 1234567);
    p.table.Store_Value(pq, 0, 7654321);
    p.host.hide();  // page not shown: no refresh
    p.page->Refresh_Step();
    QCOMPARE(changed.count(), 0);
    p.host.show();
    p.page->Refresh_Step();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(p.M().Cell_Text(monitored, 2), QStringLiteral("1 234 567"));
    // A row that is not monitored keeps the text of the fill.
    QCOMPARE(Param_Value_Text(p.table, pq, 0), QStringLiteral("7 654 321"));
    QCOMPARE(p.M().Cell_Text(quiet, 1), quiet_text);
  }

  // Binary values wider than their cells: the set low bits stay in view,
  // in the parameter grid (a 32-bit value per axis, a 64-bit one over both
  // axes) and in a monitor grid.
  void wide_numbers_keep_their_low_digits() {
    TPage p;
    p.Connect(2);
    const int inputs = Param_Named(p.table, "Digital inputs");
    const int option_slots = Param_Named(p.table, "Option slots");
    const int trace = Param_Named(p.table, "Trace mask");
    const int pole_pairs = Param_Named(p.table, "Pole pairs");
    QVERIFY(inputs >= 0 && option_slots >= 0 && trace >= 0 && pole_pairs >= 0);
    p.table.Store_Value(inputs, 0, 5);
    p.table.Store_Value_Pair(option_slots, 0, 0x79, 0);
    p.table.Store_Value_Pair(trace, 0, int32_t(0x80000003u), 0x40000000);
    p.page->Fill_Param_Grid();
    const struct {
      int param;
      int axis;
      const char* low_bits;
      bool cut;
    } cases[] = {
        {inputs, 0, "00000000 00000101", true},
        {option_slots, 0, "00000000 01111001", true},
        {trace, 0, "00000000 00000011", true},
        {pole_pairs, 0, "", false},
    };
    for (const auto& c : cases) {
      const QString whole = Param_Value_Text(p.table, c.param, c.axis);
      QVERIFY2(whole.endsWith(QLatin1String(c.low_bits)), qPrintable(whole));
      const auto& map = p.M().Row_Map();
      const int row = int(std::find(map.begin(), map.end(), c.param) - map.begin());
      QVERIFY(row < int(map.size()));
      const TCell_Painter painter = Param_Value_Painter(Param_Cell_Look(p.table, c.param, c.axis));
      Check_Value_Cell(p.grid, p.M().index(row, 1 + c.axis), painter, whole, c.cut);
      if (QTest::currentTestFailed()) return;
    }
    Save_Screenshot(&p.host, QStringLiteral("parameter_grid_wide_binary_values_1366x768"));

    T_Monitor_List list(p.table, 0);
    TMonitor_Grid monitor(list);
    monitor.setFont(p.host.font());
    monitor.Model()->Set_Header_Texts({Lang_Text(6, 10), Lang_Text(6, 15), Lang_Text(6, 13)});
    monitor.Set_Design_Widths();
    for (const auto& c : cases) list.Insert(c.param);
    // The current row elsewhere: its frame is no part of the cells.
    list.Insert(Param_Named(p.table, "Digital outputs"));
    monitor.Show_List_Selection();
    monitor.resize(300, 200);
    monitor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&monitor));
    for (int i = 0; i < int(std::size(cases)); ++i) {
      const QString whole = Param_Value_Text(p.table, cases[i].param, 0);
      Check_Value_Cell(&monitor, monitor.model()->index(i, 1), TCell_Painter::Blue_Right_2, whole, cases[i].cut);
      if (QTest::currentTestFailed()) return;
    }
    Save_Screenshot(&monitor, QStringLiteral("monitor_grid_wide_binary_values"));
  }

  void screenshots() {
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
      TPage p(size);
      p.Connect(2);
      p.page->Fill_Param_Grid();
      // A value that the drive refused, and the current row further down.
      const int row = p.Rows(false).value(3);
      const int e = p.M().Param_Index(row);
      p.table.T_Pole_Param[e].Axis_Param[1].Correct_Value = false;
      p.table.Set_Incorrect_Text(e, 1, QStringLiteral("?"));
      p.page->Fill_Param_Grid();
      p.grid->setCurrentIndex(p.M().index(row, 1));
      QApplication::processEvents();
      Save_Screenshot(&p.host, QStringLiteral("parameter_grid_two_axes_%1x%2").arg(size.width()).arg(size.height()));
      p.Connect(1);
      // "Incorrect Parameters" ticked, without highlight: what the drive lacks.
      Click_Box(p.List(false, L::All_List), 0);
      Click_Item(p.List(false, L::All_List), 0);
      QApplication::processEvents();
      Save_Screenshot(&p.host, QStringLiteral("parameter_grid_one_axis_%1x%2").arg(size.width()).arg(size.height()));
    }
  }
};

QTEST_MAIN(tst_Param_Grid)
#include "tst_param_grid.moc"
