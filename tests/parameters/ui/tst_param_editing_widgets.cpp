// The editing widgets on the shipped definition file, with the requests
// bound to a recorder that answers like a drive: the edit box over a common
// parameter spans both value columns and moves with its row while the grid
// scrolls; Ctrl opens a value-list parameter in the edit box; fast
// input mode keeps the box with its text selected; leaving the box closes
// it; the column fit on a double click on a column border; the monitor
// grids' tool buttons and selection; the register picker's group lists,
// an unclosed "[" and the common parameter inserted for the first axis.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "Decode_File.h"
#include "Funkce_Jazyku.h"
#include "Group_CheckList_Panel.h"
#include "INI_Parametry.h"
#include "Monitor_Page.h"
#include "Cell_Editor_Follower.h"
#include "Param_Grid_Editing.h"
#include "Param_Grid_Page.h"
#include "Vcl_Controls.h"
#include "Vyber_Registru.h"

// Qt's offscreen platform does not delete its screen at exit; a global
// reference to it keeps LeakSanitizer from reporting Qt's block as a leak.
QScreen* Offscreen_Screen_Kept = nullptr;

namespace {

// The requests of a drive that takes every write: the value goes into the
// table (as the primitives store an answer).
struct TRecorded_Link {
  std::vector<std::array<int32_t, 3>> writes;  // row, axis, value
  explicit TRecorded_Link(T_Param_Table& t) {
    T_Param_Link& l = Param_Link();
    l = T_Param_Link{};
    l.Write = [this, &t](int row, int axis, int32_t v) {
      writes.push_back({row, axis, v});
      t.Store_Value(row, axis, v);
      return true;
    };
    l.Write_64 = [this, &t](int row, int axis, int32_t lo, int32_t hi) {
      writes.push_back({row, axis, lo});
      t.Store_Value_Pair(row, axis, lo, hi);
      return true;
    };
    l.Read = [](int, int) { return true; };
    l.Read_64 = [](int, int) { return true; };
  }
  ~TRecorded_Link() { Param_Link() = T_Param_Link{}; }
};

struct TGrid_Page {
  T_Param_Table table;
  QWidget host;
  TCategory_Panel_Group* groups = nullptr;
  TParam_Grid* grid = nullptr;
  QMenu menu;
  std::unique_ptr<TParam_Grid_Page> page;
  std::unique_ptr<TParam_Grid_Editing> editing;

  TGrid_Page() {
    int line = 0, item = 0, file = 0;
    TDecode_File decoder(table);
    if (!decoder.Read_Param_Definition_Files(QStringLiteral(KRV_DEF_PARAMETERS), QString(), line, item, file))
      qWarning("definition file: line %d item %d", line, item);
    auto* h = new QHBoxLayout(&host);
    groups = new TCategory_Panel_Group(QStringLiteral("CategoryPanelGroup_Skupiny_Param"));
    h->addWidget(groups);
    auto* middle = new QWidget(&host);  // the grid's parent holds the editors
    auto* v = new QVBoxLayout(middle);
    grid = new TParam_Grid(middle);
    v->addWidget(grid);
    h->addWidget(middle, 1);
    page = std::make_unique<TParam_Grid_Page>(table, grid, groups, &host);
    editing = std::make_unique<TParam_Grid_Editing>(grid, &menu);
    host.resize(1200, 600);
    page->Init_Param_Grid();
    // Every parameter present and valid on both axes.
    for (auto& p : table.T_Pole_Param)
      for (int a = 0; a < 2; ++a) {
        p.Axis_Param[a].Enable = a == 0 || p.Combine == 0;
        p.Axis_Param[a].Correct_Value = p.Axis_Param[a].Enable;
      }
    page->Fill_Param_Grid();
    host.show();
    QApplication::setActiveWindow(&host);
    if (!QTest::qWaitForWindowActive(&host)) qWarning("window not active");
  }
  TParam_Grid_Model& M() { return *grid->Model(); }
  int Row_Where(const std::function<bool(const T_Def_Param&)>& f) {
    for (int r = 0; r < M().rowCount(); ++r) {
      const int p = M().Param_Index(r);
      if (p >= 0 && f(table.T_Pole_Param[p])) return r;
    }
    return -1;
  }
  QPoint Center(int row, int column) {
    grid->scrollTo(M().index(row, column));
    return grid->visualRect(M().index(row, column)).center();
  }
  void Click(int row, int column, Qt::KeyboardModifiers m = {}) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, m, Center(row, column));
  }
};

}  // namespace

class tst_Param_Editing_Widgets : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    Offscreen_Screen_Kept = QGuiApplication::primaryScreen();
    Clear_Text_Table();
    Define_Default_Texts();
  }

  void Common_Editor_Spans_Both_Columns_And_Moves_With_Its_Row() {
    TGrid_Page g;
    TRecorded_Link link(g.table);
    const int row = g.Row_Where([](const T_Def_Param& p) { return p.Combine && p.Unit_Type == 0 && p.RW_Type == 1; });
    QVERIFY(row >= 0);
    // From column 2: the first click selects, the second opens.
    g.Click(row, 2);
    QVERIFY(!g.editing->Edit()->isVisible());
    g.Click(row, 2);
    QLineEdit* edit = g.editing->Edit();
    QVERIFY(edit->isVisible());
    QCOMPARE(edit->parentWidget(), g.grid->parentWidget());
    const QRect span = g.grid->visualRect(g.M().index(row, 1));
    QCOMPARE(edit->width(), span.width() - 1);  // columns 1 and 2 without the grid line
    QCOMPARE(edit->alignment() & Qt::AlignRight, Qt::AlignRight);
    const QPoint placed = edit->pos();
    g.grid->verticalScrollBar()->setValue(g.grid->verticalScrollBar()->value() + 3);
    QApplication::processEvents();
    // Three rows up with its row, still over both value columns.
    const QRect cell = TCell_Editor_Follower::Cell_Rect_In(g.grid, g.M().index(row, 1), edit->parentWidget());
    QVERIFY(edit->isVisible());
    QCOMPARE(edit->geometry(), cell);
    QCOMPARE(edit->pos(), placed - QPoint(0, 3 * g.grid->rowHeight(row)));
    edit->setText(QStringLiteral("3"));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!edit->isVisible());
    const int param = g.M().Param_Index(row);
    QCOMPARE(link.writes, (std::vector<std::array<int32_t, 3>>{{param, 0, 3}}));
    QCOMPARE(g.M().Cell_Text(row, 1), QStringLiteral("3"));
  }

  void Ctrl_Opens_A_Value_List_In_The_Edit_Box() {
    TGrid_Page g;
    TRecorded_Link link(g.table);
    const int row = g.Row_Where([](const T_Def_Param& p) { return p.Unit_Type == 12 && p.RW_Type == 1 && !p.Combine; });
    QVERIFY(row >= 0);
    g.Click(row, 1);
    g.Click(row, 1, Qt::ControlModifier);
    QVERIFY(g.editing->Edit()->isVisible());
    QVERIFY(!g.editing->Combo()->isVisible());
    // Without Ctrl the value list drops down.
    g.Click(row, 2);
    g.Click(row, 2);
    QVERIFY(g.editing->Combo()->isVisible());
    QVERIFY(!g.editing->Edit()->isVisible());
    QTest::keyClick(g.editing->Combo(), Qt::Key_Escape);
    QVERIFY(!g.editing->Combo()->isVisible());
    QVERIFY(link.writes.empty());
  }

  void Fast_Input_Keeps_The_Box_And_Leaving_Closes_It() {
    TGrid_Page g;
    TRecorded_Link link(g.table);
    Global_Parameters().Fast_Input_Mode = true;
    const int row = g.Row_Where([](const T_Def_Param& p) { return p.Unit_Type == 0 && p.RW_Type == 1 && !p.Combine; });
    g.Click(row, 2);
    g.Click(row, 2);
    QLineEdit* edit = g.editing->Edit();
    edit->setText(QStringLiteral("0001234"));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(edit->isVisible());
    QCOMPARE(edit->text(), QStringLiteral("1 234"));
    QCOMPARE(edit->selectedText(), QStringLiteral("1 234"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(link.writes.size(), size_t(2));
    Global_Parameters().Fast_Input_Mode = false;
    // A click on another cell closes it without a write.
    g.Click(row, 0);
    QVERIFY(!edit->isVisible());
    QCOMPARE(link.writes.size(), size_t(2));
  }

  void Column_Fit_On_A_Border_Double_Click() {
    TGrid_Page g;
    const int before = g.grid->columnWidth(0);
    emit g.grid->horizontalHeader()->sectionHandleDoubleClicked(0);
    const int name_width = g.grid->columnWidth(0);
    QVERIFY(name_width != before);
    int widest = 0;
    for (int r = 0; r < g.M().rowCount(); ++r)
      if (g.M().Param_Index(r) >= 0)
        widest = std::max(widest, g.grid->fontMetrics().horizontalAdvance(g.M().Cell_Text(r, 0)));
    QVERIFY(name_width >= widest + 10);
    // The description is never fitted.
    const int description = g.grid->columnWidth(4);
    emit g.grid->horizontalHeader()->sectionHandleDoubleClicked(4);
    QCOMPARE(g.grid->columnWidth(4), description);
  }

  void Monitor_Tool_Buttons_Move_Delete_And_Select() {
    T_Param_Table table;
    for (int k = 0; k < 6; ++k) {
      T_Def_Param p;
      p.Name = QStringLiteral("P%1").arg(k);
      table.T_Pole_Param.push_back(p);
    }
    table.T_Pole_Basic_Skupin_Param << QStringLiteral("G");
    T_Monitor_Lists lists(table);
    QWidget host;
    auto* v = new QVBoxLayout(&host);
    std::array<TMonitor_Grid*, 2> grids{};
    std::array<TFix_Monitor_Block*, 2> blocks{};
    std::array<TMonitor_Tools, 2> tools{};
    for (int axis = 0; axis < 2; ++axis) {
      const char* names[Monitor_Tool_Count] = {"ToolButton_Add_Param_A", "ToolButton_Delete_Param_A",
                                               "ToolButton_Select_All_Param_A", "ToolButton_Move_Down_Param_A",
                                               "ToolButton_Move_Up_Param_A"};
      for (int k = 0; k < Monitor_Tool_Count; ++k) {
        auto* b = tools[size_t(axis)][size_t(k)] = new QToolButton(&host);
        b->setObjectName(QString::fromLatin1(names[k]) + QString::number(axis + 1));
        v->addWidget(b);
      }
      blocks[axis] = new TFix_Monitor_Block(axis, &host);
      grids[axis] = new TMonitor_Grid(lists.List(axis), &host);
      v->addWidget(blocks[axis]);
      v->addWidget(grids[axis]);
    }
    TMonitor_Page page(lists, grids, blocks, tools, nullptr, nullptr);
    page.Init_Monitor_Grids();
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    int rebuilds = 0;
    Param_Link() = T_Param_Link{};
    Param_Link().Monitor_Lists_Changed = [&] { ++rebuilds; };
    for (int k = 0; k < 5; ++k) Add_Monitor_Param(lists, k, 0);
    TMonitor_Grid* grid = grids[0];
    QCOMPARE(grid->model()->rowCount(), 5);
    QCOMPARE(grid->currentIndex().row(), 4);  // the last inserted row is current
    auto button = [&](const char* name) { return host.findChild<QToolButton*>(QString::fromLatin1(name)); };
    // Select rows 2 and 3 (model rows 1, 2) and move them up.
    grid->selectionModel()->select(QItemSelection(grid->model()->index(1, 0), grid->model()->index(2, 2)),
                                   QItemSelectionModel::ClearAndSelect);
    QCOMPARE(lists.A1.Selection_Top(), 2);
    QCOMPARE(lists.A1.Selection_Bottom(), 3);
    button("ToolButton_Move_Up_Param_A1")->click();
    QCOMPARE(lists.A1.Params(), (std::vector<int>{1, 2, 0, 3, 4}));
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("G: P1"));
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 2);
    QVERIFY(grid->selectionModel()->isRowSelected(0, {}));
    button("ToolButton_Move_Down_Param_A1")->click();
    button("ToolButton_Move_Down_Param_A1")->click();
    QCOMPARE(lists.A1.Params(), (std::vector<int>{0, 3, 1, 2, 4}));
    const int moves_rebuilt = rebuilds;
    QCOMPARE(moves_rebuilt, 5);  // moves rebuild nothing
    button("ToolButton_Delete_Param_A1")->click();
    QCOMPARE(lists.A1.Params(), (std::vector<int>{0, 3, 4}));
    QCOMPARE(rebuilds, 6);
    button("ToolButton_Select_All_Param_A1")->click();
    QCOMPARE(grid->selectionModel()->selectedRows().size(), 3);
    button("ToolButton_Delete_Param_A1")->click();
    QCOMPARE(grid->model()->rowCount(), 0);
    QCOMPARE(lists.A1.Remembered_Row(), 0);
    // The second grid's buttons act on the second list only.
    Add_Monitor_Param(lists, 5, 1);
    button("ToolButton_Delete_Param_A2")->click();
    QCOMPARE(lists.A2.Count(), 0);
    Param_Link() = T_Param_Link{};
  }

  void Picker_Groups_Mask_And_Common_Parameters() {
    T_Param_Table table;
    int line = 0, item = 0, file = 0;
    TDecode_File decoder(table);
    QVERIFY(decoder.Read_Param_Definition_Files(QStringLiteral(KRV_DEF_PARAMETERS), QString(), line, item, file));
    QWidget main;
    main.resize(1000, 700);
    main.show();
    TForm_Vyber_Registru picker(&main, &table);
    picker.Inicializace_Vyberu_Registru();
    std::vector<std::pair<int, int>> inserted;
    picker.Show_For_Insert([&](int p, int a) { inserted.emplace_back(p, a); return false; }, true, true);
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QCOMPARE(picker.size(), QSize(726, 342));
    QTreeWidget* list = picker.ListView_Parametry;
    int offered = 0;
    for (const T_Def_Param& p : table.T_Pole_Param) offered += p.Unit_Type < 128;
    QCOMPARE(list->topLevelItemCount(), offered);
    // Clicking one group lists only its parameters.
    TCheckListBox* groups = picker.CategoryPanel_Basic_Skupiny_Param->Group_List();
    groups->setFocus();
    QTest::mouseClick(groups->viewport(), Qt::LeftButton, {}, groups->visualItemRect(groups->item(1)).center());
    QVERIFY(list->topLevelItemCount() > 0);
    QVERIFY(list->topLevelItemCount() < offered);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      QCOMPARE(int(table.T_Pole_Param[picker.Index_List()[i]].Basic_Group), 1);
    // The "All groups" item lists everything again.
    TCheckListBox* all = picker.CategoryPanel_Basic_Skupiny_Param->All_List();
    all->setFocus();
    QTest::mouseClick(all->viewport(), Qt::LeftButton, {}, all->visualItemRect(all->item(0)).center());
    QCOMPARE(list->topLevelItemCount(), offered);
    // An unclosed "[" empties the list until the mask is valid again.
    picker.Edit_Name_Mask->setFocus();
    QTest::keyClicks(picker.Edit_Name_Mask, QStringLiteral("[a"));
    QCOMPARE(list->topLevelItemCount(), 0);
    QTest::keyClicks(picker.Edit_Name_Mask, QStringLiteral("b"));
    QCOMPARE(list->topLevelItemCount(), 0);
    QTest::keyClicks(picker.Edit_Name_Mask, QStringLiteral("]"));
    QVERIFY(list->topLevelItemCount() > 0);
    // Without the "*" boxes the whole name must match.
    const QString name = table.T_Pole_Param[0].Name;
    picker.Edit_Name_Mask->clear();
    QTest::keyClicks(picker.Edit_Name_Mask, name);
    picker.CheckBox_Pred_Name_Mask->click();
    picker.CheckBox_Za_Name_Mask->click();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      QCOMPARE(table.T_Pole_Param[picker.Index_List()[i]].Name.toLower(), name.toLower());
    // A common parameter inserted with the second axis's button goes to the first axis.
    picker.CheckBox_Pred_Name_Mask->click();
    picker.CheckBox_Za_Name_Mask->click();
    picker.Edit_Name_Mask->clear();
    QTest::keyClick(picker.Edit_Name_Mask, Qt::Key_Backspace);
    int common = -1, own = -1;
    for (int i = 0; i < list->topLevelItemCount() && (common < 0 || own < 0); ++i) {
      const bool c = table.T_Pole_Param[picker.Index_List()[i]].Combine != 0;
      (c ? common : own) = (c ? common : own) < 0 ? i : (c ? common : own);
    }
    QVERIFY(common >= 0 && own >= 0);
    list->topLevelItem(common)->setSelected(true);
    list->topLevelItem(own)->setSelected(true);
    picker.BitBtn_Vlozeni_Param_Osa_2->click();
    QCOMPARE(inserted.size(), size_t(2));
    for (const auto& [p, a] : inserted) QCOMPARE(a, table.T_Pole_Param[p].Combine ? 0 : 1);
    // Esc in the list closes the window.
    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(!picker.isVisible());
  }
};

QTEST_MAIN(tst_Param_Editing_Widgets)
#include "tst_param_editing_widgets.moc"
