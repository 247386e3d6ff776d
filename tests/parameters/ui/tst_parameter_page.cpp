// The parameter page built on a sheet of its own, without the main window:
// every control carries the name layouts and assistive technology know it
// by and lies where the page puts it; the drive information takes the place
// the page offers under the group panels; the monitor tool buttons act on
// their own axis's list; the status panels handed to the monitor page show
// the drive's enable and fault states; a fitted column asks the window for a
// new layout.
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "Category_Panel.h"
#include "Def_Params.h"
#include "Fixni_Monitor.h"
#include "Monitor_Func.h"
#include "Monitor_Page.h"
#include "Param_Grid.h"
#include "Param_Grid_Editing.h"
#include "Param_Grid_Page.h"
#include "Param_Link.h"
#include "Parameter_Page.h"
#include "Vcl_Controls.h"

// Qt's offscreen platform does not delete its screen at exit; a global
// reference to it keeps LeakSanitizer from reporting Qt's block as a leak.
QScreen* Offscreen_Screen_Kept = nullptr;

namespace {

// The page on a sheet the size of the main window's parameter page.
struct TSheet {
  QWidget window;
  TTabSheet* sheet = nullptr;
  TParameter_Page* page = nullptr;

  TSheet() {
    window.resize(1264, 700);
    auto* l = new QVBoxLayout(&window);
    l->setContentsMargins(0, 0, 0, 0);
    sheet = new TTabSheet(QStringLiteral("TabSheet_Hl_Parametry"), QStringLiteral("Parameters"), &window);
    l->addWidget(sheet);
    page = new TParameter_Page(sheet, &window, &window);
  }
};

}  // namespace

class tst_Parameter_Page : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Offscreen_Screen_Kept = QGuiApplication::primaryScreen(); }

  void Controls_Carry_Their_Names_Where_The_Page_Puts_Them() {
    TSheet s;
    TParameter_Page& p = *s.page;
    QCOMPARE(p.Sheet(), static_cast<QWidget*>(s.sheet));
    // The page's controls, each under the panel the layout puts it in.
    const struct {
      QObject* control;
      const char* name;
      QWidget* inside;
    } controls[] = {
        {p.Panel_Parametry_Levy, "Panel_Parametry_Levy", s.sheet},
        {p.CategoryPanelGroup_Skupiny_Param, "CategoryPanelGroup_Skupiny_Param", p.Panel_Parametry_Levy},
        {p.Panel_Parametry_Stred, "Panel_Parametry_Stred", s.sheet},
        {p.Panel_Zahlavi_Tabulky_Param, "Panel_Zahlavi_Tabulky_Param", p.Panel_Parametry_Stred},
        {p.StringGrid_Param_Hl, "StringGrid_Param_Hl", p.Panel_Parametry_Stred},
        {p.Splitter_LP, "Splitter_LP", s.sheet},
        {p.Panel_Pravy, "Panel_Pravy", s.sheet},
        {p.Panel_Monitor_1, "Panel_Monitor_1", p.Panel_Pravy},
        {p.Splitter_Monitor, "Splitter_Monitor", p.Panel_Pravy},
        {p.Panel_Monitor_2, "Panel_Monitor_2", p.Panel_Pravy},
        {p.StringGrid_Monitor_A1, "StringGrid_Monitor_A1", p.Panel_Monitor_1},
        {p.StringGrid_Monitor_A2, "StringGrid_Monitor_A2", p.Panel_Monitor_2},
        {p.Monitor_Page->Block(0), "Panel_Fix_Monitor_A0", p.Panel_Monitor_1},
        {p.Monitor_Page->Block(1), "Panel_Fix_Monitor_A1", p.Panel_Monitor_2},
        {p.Monitor_Page->Block(0)->SpeedButton_Error_Reset, "SpeedButton_Error_Reset_A0", p.Panel_Monitor_1},
        {p.Monitor_Page->Block(1)->SpeedButton_Error_Reset, "SpeedButton_Error_Reset_A1", p.Panel_Monitor_2},
        {p.Monitor_Page->Tools(0)[Monitor_Tool_Add], "ToolButton_Add_Param_A1", p.Panel_Monitor_1},
        {p.Monitor_Page->Tools(0)[Monitor_Tool_Delete], "ToolButton_Delete_Param_A1", p.Panel_Monitor_1},
        {p.Monitor_Page->Tools(0)[Monitor_Tool_Select_All], "ToolButton_Select_All_Param_A1", p.Panel_Monitor_1},
        {p.Monitor_Page->Tools(0)[Monitor_Tool_Move_Down], "ToolButton_Move_Down_Param_A1", p.Panel_Monitor_1},
        {p.Monitor_Page->Tools(0)[Monitor_Tool_Move_Up], "ToolButton_Move_Up_Param_A1", p.Panel_Monitor_1},
        {p.Monitor_Page->Tools(1)[Monitor_Tool_Add], "ToolButton_Add_Param_A2", p.Panel_Monitor_2},
        {p.Monitor_Page->Tools(1)[Monitor_Tool_Move_Up], "ToolButton_Move_Up_Param_A2", p.Panel_Monitor_2},
    };
    for (const auto& c : controls) {
      QVERIFY2(c.control, c.name);
      QCOMPARE(c.control->objectName(), QString::fromLatin1(c.name));
      QVERIFY2(c.inside->isAncestorOf(static_cast<QWidget*>(c.control)), c.name);
    }
    // The context menu belongs to the window the page is in; each of its
    // items carries the column it adds to.
    QCOMPARE(p.PopupMenu_Parametry->objectName(), QStringLiteral("PopupMenu_Parametry"));
    QCOMPARE(p.PopupMenu_Parametry->parent(), static_cast<QObject*>(&s.window));
    QCOMPARE(p.PopupMenu_Parametry->actions().size(), 6);
    // The grid's page works on the page's grid and groups.
    QCOMPARE(p.Param_Page->Grid(), p.StringGrid_Param_Hl);
    QCOMPARE(p.Param_Page->Groups(), p.CategoryPanelGroup_Skupiny_Param);
    QCOMPARE(p.Monitor_Page->Grid(0), p.StringGrid_Monitor_A1);
    QCOMPARE(p.Monitor_Page->Grid(1), p.StringGrid_Monitor_A2);
    // Left column, grid, splitter and monitor panel side by side.
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    QCOMPARE(p.Panel_Parametry_Levy->width(), 175);
    QCOMPARE(p.Panel_Pravy->width(), 299);
    QCOMPARE(p.Panel_Monitor_1->height(), 329);
    QVERIFY(p.Panel_Parametry_Levy->geometry().right() < p.Panel_Parametry_Stred->x());
    QCOMPARE(p.Splitter_LP->x(), p.Panel_Parametry_Stred->geometry().right() + 1);
    QCOMPARE(p.Panel_Pravy->x(), p.Splitter_LP->geometry().right() + 1);
    QCOMPARE(p.Panel_Pravy->geometry().right(), s.sheet->width() - 1);
  }

  void Drive_Information_Takes_The_Offered_Place() {
    TSheet s;
    TParameter_Page& p = *s.page;
    QVERIFY(p.Panel_Parametry_Levy->isAncestorOf(p.Drive_Info_Place));
    // A panel made after the page, with a control a key can reach.
    auto* info = new QWidget(p.Drive_Info_Place);
    info->setFixedHeight(120);
    auto* header = new QToolButton(info);
    p.Place_Drive_Info(info);
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    // Under the group panels, at the foot of the left column, its full width.
    auto* groups = p.Panel_Parametry_Levy->findChild<QScrollArea*>();
    QVERIFY(groups);
    const QRect r(info->mapTo(p.Panel_Parametry_Levy, QPoint(0, 0)), info->size());
    QVERIFY(r.top() > groups->geometry().bottom());
    QCOMPARE(r.bottom(), p.Panel_Parametry_Levy->height() - 3);
    QCOMPARE(r.width(), p.Panel_Parametry_Levy->width() - 4);
    // Tab goes from the group panels to its control and on to the grid.
    auto focusable = [](QWidget* w, bool next) {
      do w = next ? w->nextInFocusChain() : w->previousInFocusChain();
      while (w->focusPolicy() == Qt::NoFocus);
      return w;
    };
    QCOMPARE(focusable(header, true), static_cast<QWidget*>(p.StringGrid_Param_Hl));
    QVERIFY(p.Panel_Parametry_Levy->isAncestorOf(focusable(header, false)));
    QVERIFY(!info->isAncestorOf(focusable(header, false)));
  }

  void Monitor_Tool_Buttons_Act_On_Their_Axis() {
    TSheet s;
    TParameter_Page& p = *s.page;
    T_Param_Table& table = Param_Table();
    for (int k = 0; k < 3; ++k) {
      T_Def_Param d;
      d.Name = QStringLiteral("P%1").arg(k);
      table.T_Pole_Param.push_back(d);
    }
    table.T_Pole_Basic_Skupin_Param << QStringLiteral("G");
    Param_Link() = T_Param_Link{};
    p.Monitor_Page->Init_Monitor_Grids();
    T_Monitor_Lists& lists = Monitor_Lists();
    for (int k = 0; k < 3; ++k) {
      Add_Monitor_Param(lists, k, 0);
      Add_Monitor_Param(lists, k, 1);
    }
    s.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.window));
    // Axis 1's buttons change the first list only.
    TMonitor_Grid* grid = p.StringGrid_Monitor_A1;
    grid->selectionModel()->select(QItemSelection(grid->model()->index(2, 0), grid->model()->index(2, 2)),
                                   QItemSelectionModel::ClearAndSelect);
    QCOMPARE(lists.A1.Selection_Top(), 3);
    p.Monitor_Page->Tools(0)[Monitor_Tool_Move_Up]->click();
    QCOMPARE(lists.A1.Params(), (std::vector<int>{0, 2, 1}));
    QCOMPARE(lists.A2.Params(), (std::vector<int>{0, 1, 2}));
    p.Monitor_Page->Tools(1)[Monitor_Tool_Select_All]->click();
    p.Monitor_Page->Tools(1)[Monitor_Tool_Delete]->click();
    QCOMPARE(lists.A2.Count(), 0);
    QCOMPARE(lists.A1.Count(), 3);
    // The second axis's hints are the first axis's.
    for (int k = 0; k < Monitor_Tool_Count; ++k)
      QCOMPARE(Hint(p.Monitor_Page->Tools(1)[size_t(k)]), Hint(p.Monitor_Page->Tools(0)[size_t(k)]));
    Clear_Monitor_Grids(lists);
    table.Free_Param_Definitions();
  }

  void Status_Panels_Handed_Over_Show_The_States() {
    TSheet s;
    TParameter_Page& p = *s.page;
    QWidget bar;
    TMonitor_Status_Panels panels;
    panels.HW_Enable = new TPanel(QStringLiteral("Panel_Status_HW_Enable"), &bar);
    for (int a = 0; a < 2; ++a) {
      panels.SW_Enable[size_t(a)] = new TPanel(QStringLiteral("Panel_Status_SW_Enable_A%1").arg(a), &bar);
      panels.Fault[size_t(a)] = new TPanel(QStringLiteral("Panel_Status_Fault_A%1").arg(a), &bar);
    }
    T_Pole_Fix_Param fix;
    p.Monitor_Page->Set_Fix_Table(&fix);
    // Without panels the refresh shows only the page's own displays.
    p.Monitor_Page->Show_Fix_Monitor_Status();
    QVERIFY(!panels.HW_Enable->property("Tag").isValid());
    p.Monitor_Page->Set_Status_Panels(panels);
    // Axis 1: hardware enable, no software enable, a fault; axis 2: enabled, no fault.
    fix.Store_Fix_Param_Info(Fix_Index::State_Word, 0, 0x2);
    fix.Store_Fix_Param_Info(Fix_Index::State_Word + 1, 0, 0x4 | 0x10);
    p.Monitor_Page->Show_Fix_Monitor_Status();
    // Tag 1: on (green), 2: off or fault.
    QCOMPARE(panels.HW_Enable->property("Tag").toInt(), 1);
    QCOMPARE(panels.SW_Enable[0]->property("Tag").toInt(), 2);
    QCOMPARE(panels.Fault[0]->property("Tag").toInt(), 2);
    QCOMPARE(panels.SW_Enable[1]->property("Tag").toInt(), 1);
    QCOMPARE(panels.Fault[1]->property("Tag").toInt(), 1);
    QCOMPARE(panels.SW_Enable[1]->palette().color(QPalette::Window), Colour_From_TColor(Status_Colour::Green));
    p.Monitor_Page->Set_Fix_Table(&Fix_Param_Table());
  }

  void Fitted_Columns_Ask_For_A_Layout() {
    TSheet s;
    TParameter_Page& p = *s.page;
    int layouts = 0;
    // Without a window's layout nothing is asked.
    emit p.StringGrid_Monitor_A1->Column_Fitted();
    p.On_Layout = [&] { ++layouts; };
    emit p.StringGrid_Monitor_A1->Column_Fitted();
    emit p.StringGrid_Monitor_A2->Column_Fitted();
    QCOMPARE(layouts, 2);
    p.Param_Editing->On_Header_Released();
    QCOMPARE(layouts, 3);
  }
};

QTEST_MAIN(tst_Parameter_Page)
#include "tst_parameter_page.moc"
