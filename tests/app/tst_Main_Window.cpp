// The real main window: pages and tabs, the panels and their buttons, the
// splitters, the sizing routines, the appearance by device type, the refresh
// timer and the F12 key.
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

#include "Def_Params.h"
#include "Def_Textu.h"
#include "Drive_Info_Panel.h"
#include "Fixni_Monitor.h"
#include "Funkce_Grafiky.h"
#include "INI_Parametry.h"
#include "KRV_Program.h"
#include "Main_Window_Sizing.h"
#include "Monitor_Grid.h"
#include "Param_Grid_Page.h"
#include "Secondary_Forms.h"
#include "Connection.h"
#include "Parameter_Page.h"
#include "TForm1.h"
#include "Ui_Test_Support.h"
#include "Vcl_Controls.h"

namespace {

// A started program in a folder of its own, shown.
struct TStarted {
  explicit TStarted(int device_type = 0) {
    // Only a nonzero type writes Parameters.ini, with an Editation section and CRLF line ends;
    // type 2, for example, writes "Device_Type=2". Type 0 runs with no such file at all.
    if (device_type != 0)
      folder.Write(QStringLiteral("Parameters.ini"),
                   QStringLiteral("[Editation]\r\nDevice_Type=%1\r\n").arg(device_type).toLatin1());
    // Written before TProgram is created, so the language folder is in place when the program
    // starts.
    folder.Write(QStringLiteral("Language/English.lang"), "");
    p = std::make_unique<TProgram>();
    p->Form1->show();
    // The window is shown before Form_Show runs; its return value is kept in status, and tests
    // compare it with Exit_Running.
    status = p->Form_Show({});
  }
  // p is set in the constructor, so the reference is valid for the whole life of the TStarted.
  TForm1& F() { return *p->Form1; }
  // Offline mode: the pages and tool buttons become usable.
  bool Connect_Offline() { return p->Connection->Connect_To_Device(false); }
  TProgram_Folder folder;
  TBox_Recorder boxes;
  // Members are built in declaration order, so folder, boxes and runner exist before the
  // constructor body creates p, and p is destroyed first; runner holds boxes by reference, so
  // boxes must stay declared above it.
  TDefault_Runner runner{boxes};
  std::unique_ptr<TProgram> p;
  // Stays -1 only if Form_Show was never reached.
  int status = -1;
};

// Tests isHidden, not isVisible: a widget counts as shown when it was not hidden itself, whatever
// its parents are. A null pointer counts as not shown, so a findChild miss passes a hidden check
// and fails a visible one.
bool Shown(QWidget* w) { return w && !w->isHidden(); }

}  // namespace

// QtTest runs each private slot as one test, in declaration order. Each test builds its own
// TStarted, so no state carries from one test to the next.
class tst_Main_Window : public QObject {
  Q_OBJECT

 private slots:
  void every_named_control_exists();
  // QtTest pairs this with device_types by the _data suffix, and runs device_types once per row
  // added here.
  void device_types_data();
  void device_types();
  void tab_switching_and_modified_refusal();
  void lower_panels_exclude_each_other();
  void monitor_panel_follows_its_button();
  void splitters_keep_their_limits();
  void connection_page_lists_grow_with_the_window();
  void grids_fill_their_panels();
  void external_user_program_window();
  void f12_reacts_once_per_key_event();
  void refresh_tick_is_never_reentered();
  void menu_items_by_servo_type();
  void pages_screenshots();
  void parameter_page_grid_and_groups();
  void captions_and_menus_look_like_the_window();
};

// The six panel captions are painted by their caption boxes on the caption
// gradient (lighter at the top than at the bottom), with the panel's caption;
// the popup menus take the window's font.
void tst_Main_Window::captions_and_menus_look_like_the_window() {
  TStarted s;
  TForm1& f = s.F();
  // Without the offline connection the tool buttons are not usable.
  QVERIFY(s.Connect_Offline());
  // setChecked emits no clicked signal, so the click handler is called by hand to open the message
  // panel.
  f.ToolButton_Messages->setChecked(true);
  f.ToolButton_MessagesClick();
  QApplication::processEvents();
  // One caption box per panel. Each box's parent must be a TPanel with a nonempty caption.
  for (const char* name : {"PaintBox_Monitor_1_Panel", "PaintBox_Monitor_2_Panel", "PaintBox_Panel_Zahlavi_Tabulky_Param",
                           "PaintBox_Servis_Motion_Axis_1", "PaintBox_Servis_Motion_Axis_2", "PaintBox_Messages"}) {
    auto* box = f.findChild<TCaption_Paint_Box*>(QString::fromLatin1(name));
    QVERIFY2(box, name);
    auto* panel = qobject_cast<TPanel*>(box->parentWidget());
    QVERIFY2(panel && !panel->Caption().isEmpty(), name);
    // At 200x20 the pixels at (195,1) and (195,18) lie in the top and bottom rows near the right
    // edge. If they differ, the background is a vertical gradient, not a flat fill.
    box->resize(200, 20);
    const QImage image = box->grab().toImage();
    QVERIFY2(image.pixelColor(195, 1) != image.pixelColor(195, 18), name);
  }
  // Compares whole QFont values, so family, size and style must all match the main window's.
  for (QMenu* m : {f.PopupMenu_Load_Save_Drive, f.PopupMenu_Layout, f.Parameter_Page->PopupMenu_Parametry, f.PopupMenu_Clear_Message})
    QCOMPARE(m->font(), f.font());
}

void tst_Main_Window::every_named_control_exists() {
  TStarted s;
  QCOMPARE(s.status, int(Exit_Running));
  TForm1& f = s.F();
  // Every control the text catalogue names for the main window.
  for (const TText_Control_Entry& e : Text_Control_Entries()) {
    // The catalogue also holds entries for other windows; only those of TForm1 are looked up here.
    if (e.control.window != QLatin1String("TForm1")) continue;
    QObject* o = f.findChild<QObject*>(e.control.name);
    QVERIFY2(o, qPrintable(e.control.name));
  }
  // The target of each text copy must be found by name on the main window as well.
  for (const TText_Copy& c : Text_Copies()) QVERIFY2(f.findChild<QObject*>(c.target.name), qPrintable(c.target.name));
  for (const char* n : {"Panel_Horni", "Panel_Menu", "ToolBar_Menu_Right", "Panel_Prostreni", "Panel_Zalozky",
                        "PageControlEx_Hl", "TabSheet_Hl_Pripojeni", "TabSheet_Hl_Parametry", "TabSheet_Hl_Osciloskop",
                        "TabSheet_Hl_User_Program", "TabSheet_Hl_Servis", "Splitter_Dolni", "Panel_Dolni_1",
                        "Panel_Dolni_Status", "Panel_Dolni_2", "Panel_Servis_Motion_Axis_1", "Panel_Servis_Motion_Axis_2",
                        "Panel_Status_Konec", "Panel_Parametry_Levy", "Panel_Parametry_Stred", "Panel_Pravy",
                        "Splitter_LP", "Panel_Monitor_1", "Panel_Monitor_2", "Splitter_Monitor", "Splitter_OSC",
                        "StringGrid_Param_Hl", "StringGrid_Monitor_A1", "StringGrid_Monitor_A2", "RichEdit_Debug",
                        "ListView_Adaptery", "ListView_Zarizeni_na_Sbernici", "QProgressBar_Scan",
                        "Panel_Comm_Dll_Verze", "Panel_Podklad_User_Program", "Timer_Monitor_Param",
                        "Timer_Ruc_Cyklovani", "PopupMenu_Load_Save_Drive", "PopupMenu_Layout", "PopupMenu_Parametry",
                        "PopupMenu_Clear_Message", "Label_Drive_Info_Servo_Type", "ToolButton_Separator_0",
                        "ToolButton_Separator_4"})
    QVERIFY2(f.findChild<QObject*>(QLatin1String(n)), n);
  // Ten windows.
  QVERIFY(s.p->Form_Progress_Okno && s.p->Form_Vyber_Registru && s.p->Form_Select_Axis && s.p->Form_Global_Param &&
          s.p->Form_Osc_Line_Point && s.p->Form_Externi_Osc && s.p->Form_Externi_User_Prog &&
          s.p->Form_Load_Error_Info && s.p->Form_BubbleInfo);
  // The fixed sizes are checked right after start-up, before any test resizes the window.
  QCOMPARE(f.minimumSize(), QSize(1000, 600));
  QCOMPARE(f.Panel_Horni->height(), 28);
  QCOMPARE(f.Panel_Menu->width(), 375);
}

void tst_Main_Window::device_types_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("tabs");
  QTest::addColumn<bool>("monitor_down");
  QTest::addColumn<QStringList>("hidden");
  QTest::addColumn<QStringList>("visible");
  // The eleven tool buttons of the right toolbar. Type 0 expects all of them visible.
  const QStringList all = {"ToolButton_Refresh_Param", "ToolButton_Load_Save_Drive", "ToolButton_Load_Param",
                           "ToolButton_Save_Param",    "ToolButton_Monitor",         "ToolButton_Servis_Motion",
                           "ToolButton_Externi_Osc",   "ToolButton_Externi_User_Prog", "ToolButton_Layout",
                           "ToolButton_Config",        "ToolButton_Messages"};
  // Type 0: four tabs, the monitor button down, and nothing hidden.
  QTest::newRow("0 KRV") << 0 << "KRV GUI [x64]   ver.: 1.35.10,  2023/07/18" << 4 << true << QStringList{} << all;
  // Type 1 drops a tab and the monitor. It hides three buttons and checks three others are still
  // visible.
  QTest::newRow("1 KRJ") << 1 << "KRJ GUI [x64]   ver.: 1.35.10,  2023/07/18" << 3 << false
                         << QStringList{"ToolButton_Monitor", "ToolButton_Servis_Motion", "ToolButton_Externi_User_Prog"}
                         << QStringList{"ToolButton_Load_Save_Drive", "ToolButton_Load_Param", "ToolButton_Config"};
  // Type 2 hides seven widgets, two separators among them, and checks that the monitor, refresh
  // and config buttons stay.
  QTest::newRow("2 QOV") << 2 << "QOV GUI [x64]   ver.: 1.35.10,  2023/07/18" << 3 << false
                         << QStringList{"ToolButton_Load_Save_Drive", "ToolButton_Load_Param", "ToolButton_Save_Param",
                                        "ToolButton_Servis_Motion", "ToolButton_Separator_2", "ToolButton_Separator_3",
                                        "ToolButton_Externi_User_Prog"}
                         << QStringList{"ToolButton_Monitor", "ToolButton_Refresh_Param", "ToolButton_Config"};
}

void tst_Main_Window::device_types() {
  QFETCH(int, type);
  QFETCH(QString, caption);
  QFETCH(int, tabs);
  QFETCH(bool, monitor_down);
  QFETCH(QStringList, hidden);
  QFETCH(QStringList, visible);
  // The row's type picks the Parameters.ini that TStarted writes.
  TStarted s(type);
  QCOMPARE(s.status, int(Exit_Running));
  TForm1& f = s.F();
  QCOMPARE(f.windowTitle(), caption);
  // The title and Base_Caption must both equal the row's caption.
  QCOMPARE(f.Base_Caption(), caption);
  QCOMPARE(f.IceTabSet_Hl->count(), tabs);
  // With three tabs the third is Oscilloscope, so the tab missing is the fourth, the user program.
  if (tabs == 3) QCOMPARE(f.IceTabSet_Hl->tabText(2), QStringLiteral("Oscilloscope"));
  QCOMPARE(f.ToolButton_Monitor->isChecked(), monitor_down);
  // The monitor panel and its splitter follow the monitor button's state.
  QCOMPARE(Shown(f.Parameter_Page->Panel_Pravy), monitor_down);
  QCOMPARE(Shown(f.Parameter_Page->Splitter_LP), monitor_down);
  for (const QString& n : hidden) QVERIFY2(!Shown(f.findChild<QWidget*>(n)), qPrintable(n));
  for (const QString& n : visible) QVERIFY2(Shown(f.findChild<QWidget*>(n)), qPrintable(n));
  // Uses isVisible, since a menu item is a QAction, not a QWidget, so Shown cannot be used.
  QCOMPARE(f.MenuItem_AutoLoadSave_Layout_User_Prog->isVisible(), type == 0);
  // The visible buttons stay together at the right edge of Panel_Menu.
  QApplication::processEvents();
  // The toolbar's right edge must match the contents edge of Panel_Menu, so the toolbar sits flush
  // right.
  QCOMPARE(f.ToolBar_Menu_Right->geometry().right(), f.Panel_Menu->contentsRect().right());
  int sum = 0;
  // Only direct children are summed, so nested widgets are not counted twice. If the total equals
  // the toolbar width, there is no spacing or gap between the visible buttons.
  for (QWidget* w : f.ToolBar_Menu_Right->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!w->isHidden()) sum += w->width();
  QCOMPARE(f.ToolBar_Menu_Right->width(), sum);
  // Parameter page for the picture.
  f.IceTabSet_Hl->Set_Modified(1, false);
  f.IceTabSet_Hl->setCurrentIndex(1);
  QApplication::processEvents();
  Save_Screenshot(&f, QStringLiteral("main_window_device_type_%1").arg(type));
}

void tst_Main_Window::tab_switching_and_modified_refusal() {
  TStarted s;
  TForm1& f = s.F();
  // Start-up opens on the connection page.
  QCOMPARE(f.PageControlEx_Hl->currentWidget(), f.TabSheet_Hl_Pripojeni);
  // Tab 1 starts modified: refused, tab 0 stays selected.
  QVERIFY(f.IceTabSet_Hl->Modified(1));
  f.IceTabSet_Hl->setCurrentIndex(1);
  QCOMPARE(f.IceTabSet_Hl->currentIndex(), 0);
  QCOMPARE(f.PageControlEx_Hl->currentWidget(), f.TabSheet_Hl_Pripojeni);
  // A click on the tab as the user does it.
  QTest::mouseClick(f.IceTabSet_Hl, Qt::LeftButton, {}, f.IceTabSet_Hl->tabRect(1).center());
  QCOMPARE(f.IceTabSet_Hl->currentIndex(), 0);
  // Connected, every tab is usable and the parameter page is shown.
  QVERIFY(s.Connect_Offline());
  // Connecting switches to the parameter page by itself.
  QCOMPARE(f.PageControlEx_Hl->currentWidget(), f.TabSheet_Hl_Parametry);
  // Unmodified tabs switch by index.
  const struct {
    int tab;
    QWidget* page;
  } cases[] = {{2, f.TabSheet_Hl_Osciloskop}, {3, f.TabSheet_Hl_User_Program}, {0, f.TabSheet_Hl_Pripojeni}};
  for (const auto& c : cases) {
    QTest::mouseClick(f.IceTabSet_Hl, Qt::LeftButton, {}, f.IceTabSet_Hl->tabRect(c.tab).center());
    QCOMPARE(f.IceTabSet_Hl->currentIndex(), c.tab);
    QCOMPARE(f.PageControlEx_Hl->currentWidget(), c.page);
  }
  // The flag is cleared again, so the switch back to tab 1 is allowed whatever state it holds now.
  f.IceTabSet_Hl->Set_Modified(1, false);
  f.IceTabSet_Hl->setCurrentIndex(1);
  QCOMPARE(f.PageControlEx_Hl->currentWidget(), f.TabSheet_Hl_Parametry);
  // A modified tab is refused from any page; the page stays.
  f.IceTabSet_Hl->Set_Modified(2, true);
  f.IceTabSet_Hl->setCurrentIndex(2);
  // The refused switch leaves index 1, the tab that was already selected.
  QCOMPARE(f.IceTabSet_Hl->currentIndex(), 1);
  QCOMPARE(f.PageControlEx_Hl->currentWidget(), f.TabSheet_Hl_Parametry);
}

void tst_Main_Window::lower_panels_exclude_each_other() {
  TStarted s;
  TForm1& f = s.F();
  QVERIFY(s.Connect_Offline());
  // After connecting, both lower panels and their splitter start hidden.
  QVERIFY(!Shown(f.Panel_Dolni_1) && !Shown(f.Panel_Dolni_2) && !Shown(f.Splitter_Dolni));
  f.ToolButton_Messages->click();
  QVERIFY(Shown(f.Panel_Dolni_1) && Shown(f.Splitter_Dolni) && !Shown(f.Panel_Dolni_2));
  QApplication::processEvents();
  // QRect::bottom() is top + height - 1, so bottom() + 1 equal to the panel's y means the splitter
  // sits directly above the panel with no gap.
  QCOMPARE(f.Splitter_Dolni->geometry().bottom() + 1, f.Panel_Dolni_1->y());
  // The manual-motion panel closes the log and releases its button.
  f.ToolButton_Servis_Motion->click();
  // Only one lower panel is open at a time; opening one unchecks the other's button.
  QVERIFY(Shown(f.Panel_Dolni_2) && !Shown(f.Panel_Dolni_1) && !f.ToolButton_Messages->isChecked());
  QApplication::processEvents();
  QCOMPARE(f.Splitter_Dolni->geometry().bottom() + 1, f.Panel_Dolni_2->y());
  // And the other way round.
  f.ToolButton_Messages->click();
  QVERIFY(Shown(f.Panel_Dolni_1) && !Shown(f.Panel_Dolni_2) && !f.ToolButton_Servis_Motion->isChecked());
  // Releasing the pressed button hides its panel and the splitter.
  f.ToolButton_Messages->click();
  QVERIFY(!Shown(f.Panel_Dolni_1) && !Shown(f.Splitter_Dolni));
  // The manual-motion panel splits its width between the axes.
  f.ToolButton_Servis_Motion->click();
  QApplication::processEvents();
  // Integer division: a lower panel 801 wide gives the first axis 400.
  QCOMPARE(f.Panel_Servis_Motion_Axis_1->width(), f.Panel_Dolni_2->width() / 2);
}

void tst_Main_Window::monitor_panel_follows_its_button() {
  TStarted s;
  TForm1& f = s.F();
  QVERIFY(s.Connect_Offline());
  QVERIFY(Shown(f.Parameter_Page->Panel_Pravy));
  f.ToolButton_Monitor->click();
  QVERIFY(!Shown(f.Parameter_Page->Panel_Pravy) && !Shown(f.Parameter_Page->Splitter_LP));
  f.ToolButton_Monitor->click();
  QVERIFY(Shown(f.Parameter_Page->Panel_Pravy) && Shown(f.Parameter_Page->Splitter_LP));
  QApplication::processEvents();
  // The monitor panel must begin exactly where the splitter ends, to its right.
  QCOMPARE(f.Parameter_Page->Panel_Pravy->x(), f.Parameter_Page->Splitter_LP->x() + f.Parameter_Page->Splitter_LP->width());
}

void tst_Main_Window::splitters_keep_their_limits() {
  TStarted s;
  TForm1& f = s.F();
  // Clears tab 1's start-up flag so the parameter page can be reached without connecting.
  f.IceTabSet_Hl->Set_Modified(1, false);
  f.IceTabSet_Hl->setCurrentIndex(1);
  QApplication::processEvents();
  // Monitor panel width 299..550: dragging left widens it.
  QCOMPARE(f.Parameter_Page->Panel_Pravy->width(), 299);
  // Drag_By returns whether the splitter moved. +1 moves right and would narrow the panel from 299
  // to 298, below the minimum, so the width stays.
  QVERIFY(!f.Parameter_Page->Splitter_LP->Drag_By(1));  // 298: refused
  QCOMPARE(f.Parameter_Page->Panel_Pravy->width(), 299);
  // 299 + 251 = 550, the upper limit, which is accepted exactly; one more pixel left is refused.
  QVERIFY(f.Parameter_Page->Splitter_LP->Drag_By(-251));  // 550
  QCOMPARE(f.Parameter_Page->Panel_Pravy->width(), 550);
  QVERIFY(!f.Parameter_Page->Splitter_LP->Drag_By(-1));
  // The lower splitter moves only with the message panel shown, 50..200.
  f.ToolButton_Servis_Motion->click();
  QVERIFY(!f.Splitter_Dolni->Drag_By(-10));
  f.ToolButton_Messages->click();
  QCOMPARE(f.Panel_Dolni_1->height(), 150);
  // The splitter sits above the message panel, so a drag of -50 grows it from 150 to 200. A later
  // +150 brings it down to 50, the minimum.
  QVERIFY(f.Splitter_Dolni->Drag_By(-50));  // up: 200
  QCOMPARE(f.Panel_Dolni_1->height(), 200);
  QVERIFY(!f.Splitter_Dolni->Drag_By(-1));
  QVERIFY(f.Splitter_Dolni->Drag_By(150));  // 50
  QVERIFY(!f.Splitter_Dolni->Drag_By(1));
  // The first monitor panel keeps 126 and leaves 134.
  QApplication::processEvents();
  // The monitor panel's full height. Both monitor panels and their splitter share it.
  const int h = f.Parameter_Page->Panel_Pravy->height();
  // A drag aimed at 125 is refused and one aimed at 126 is accepted, so 126 is the first panel's
  // minimum.
  QVERIFY(!f.Parameter_Page->Splitter_Monitor->Drag_By(126 - f.Parameter_Page->Panel_Monitor_1->height() - 1));
  QVERIFY(f.Parameter_Page->Splitter_Monitor->Drag_By(126 - f.Parameter_Page->Panel_Monitor_1->height()));
  QCOMPARE(f.Parameter_Page->Panel_Monitor_1->height(), 126);
  // From 126, this drag would make the first panel h - 133, one pixel taller than its maximum of h
  // - 134.
  QVERIFY(!f.Parameter_Page->Splitter_Monitor->Drag_By(h - 134 - 126 + 1));
  // A drag with the mouse goes through the same limits.
  const QPoint c = f.Parameter_Page->Splitter_LP->rect().center();
  QTest::mousePress(f.Parameter_Page->Splitter_LP, Qt::LeftButton, {}, c);
  // The move event has LeftButton among its held buttons, so the splitter reads it as a drag after
  // the press.
  QMouseEvent move(QEvent::MouseMove, c + QPoint(-20, 0), f.Parameter_Page->Splitter_LP->mapToGlobal(c + QPoint(-20, 0)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(f.Parameter_Page->Splitter_LP, &move);
  QCOMPARE(f.Parameter_Page->Panel_Pravy->width(), 550);  // already at the limit
}

void tst_Main_Window::connection_page_lists_grow_with_the_window() {
  TStarted s;
  TForm1& f = s.F();
  const struct {
    int height, adapter, device;
  } cases[] = {{600, 137, 167}, {700, 187, 217}, {1000, 207, 367}, {937, 207, 335}};
  for (const auto& c : cases) {
    f.resize(1264, c.height);
    QApplication::processEvents();
    // The layout routine is called directly after the resize events are processed, so the checked
    // geometry comes from it.
    f.Layout_Connection_Tab();
    QCOMPARE(f.ListView_Adaptery->height(), c.adapter);
    QCOMPARE(f.ListView_Zarizeni_na_Sbernici->height(), c.device);
    // The device list starts 75 pixels below the adapter list's last row; bottom() + 1 is the
    // first row below it.
    QCOMPARE(f.ListView_Zarizeni_na_Sbernici->y(), f.ListView_Adaptery->geometry().bottom() + 1 + 75);
    // The adapter list is centred in the page, using integer division.
    QCOMPARE(f.ListView_Adaptery->x(), (f.TabSheet_Hl_Pripojeni->width() - f.ListView_Adaptery->width()) / 2);
    QCOMPARE(f.QProgressBar_Scan->height(), c.device + 7);
  }
  // Adapter list width: the column widths + 4.
  QCOMPARE(f.ListView_Adaptery->width(), 250 + 250 + 90 + 120 + 66 + 4);
  // Before start-up is done the routine does nothing.
  f.Start_Up_Done = false;
  const QRect before = f.ListView_Adaptery->geometry();
  f.resize(1264, 1100);
  QApplication::processEvents();
  f.Layout_Connection_Tab();
  QCOMPARE(f.ListView_Adaptery->geometry(), before);
}

void tst_Main_Window::grids_fill_their_panels() {
  TStarted s;
  TForm1& f = s.F();
  f.IceTabSet_Hl->Set_Modified(1, false);
  f.IceTabSet_Hl->setCurrentIndex(1);
  QApplication::processEvents();
  QTableView* g = f.Parameter_Page->StringGrid_Param_Hl;
  // The parameter grid is 3 pixels narrower than its panel.
  QCOMPARE(g->width(), f.Parameter_Page->Panel_Parametry_Stred->width() - 3);
  // A grid drawn by its painters has its lines inside its sections.
  const int line = g->showGrid() ? 1 : 0;
  int used = 0;
  for (int c = 0; c < 4; ++c) used += g->columnWidth(c) + line;
  // The last column takes what the first four, the scroll bar and 6 pixels leave, but never less
  // than 150. For example, width 900, used 500 and scroll bar 17 give 377.
  QCOMPARE(g->columnWidth(4), std::max(150, g->width() - used - f.Scroll_Bar_Width - 6));
  // Whole rows only (a horizontal scroll bar takes 5 more).
  const int step = g->verticalHeader()->defaultSectionSize() + line;
  const int top = g->mapTo(f.TabSheet_Hl_Parametry, QPoint()).y();
  // Whole rows fit between the grid top and 5 pixels above the page bottom, plus 3. For example,
  // page 500, top 40 and step 21 give 455 / 21 = 21 rows, so 441 + 3 = 444.
  const int expected = ((f.TabSheet_Hl_Parametry->height() - top - 5) / step) * step + 3;
  QVERIFY(g->height() == expected || g->height() == expected - 5);
  // The header panel above the grid is exactly as wide as the grid.
  QCOMPARE(f.Parameter_Page->Panel_Zahlavi_Tabulky_Param->width(), g->width());
  // A very narrow window still gives the last column 150.
  f.resize(1000, 600);
  f.Parameter_Page->Panel_Pravy->setFixedWidth(550);
  QApplication::processEvents();
  f.Layout_Main_Grids();
  QVERIFY(g->columnWidth(4) >= 150);
  QVERIFY(f.Parameter_Page->StringGrid_Monitor_A1->columnWidth(0) >= 80);
  // The end-of-status panel reaches to 3 pixels from the window's right edge.
  QCOMPARE(f.Panel_Status_Konec->width(), f.width() - f.Panel_Status_Konec->x() - 3);
}

void tst_Main_Window::external_user_program_window() {
  TStarted s;
  TForm1& f = s.F();
  QVERIFY(s.Connect_Offline());
  // Tab 3 is not modified at start-up, so it is selected without clearing a flag.
  f.IceTabSet_Hl->setCurrentIndex(3);
  QCOMPARE(f.PageControlEx_Hl->currentWidget(), f.TabSheet_Hl_User_Program);
  // Pressing the button moves the user program panel into the external window, which has no
  // parent. The tab is marked modified and the page switches to parameters.
  f.ToolButton_Externi_User_Prog->click();
  auto* ext = s.p->Form_Externi_User_Prog;
  QVERIFY(ext->isVisible());
  QCOMPARE(f.Panel_Podklad_User_Program->parentWidget(), static_cast<QWidget*>(ext));
  QCOMPARE(ext->windowTitle(), QStringLiteral("User Program"));
  QVERIFY(f.IceTabSet_Hl->Modified(3));
  QCOMPARE(f.PageControlEx_Hl->currentWidget(), f.TabSheet_Hl_Parametry);  // switched away
  QVERIFY(ext->parentWidget() == nullptr);                                 // a window of its own
  QCOMPARE(f.Panel_Podklad_User_Program->font(), f.font());                // keeps the window's font
  // Releasing the button closes it and puts the page back.
  f.ToolButton_Externi_User_Prog->click();
  QVERIFY(!ext->isVisible());
  QCOMPARE(f.Panel_Podklad_User_Program->parentWidget(), static_cast<QWidget*>(f.TabSheet_Hl_User_Program));
  QVERIFY(!f.IceTabSet_Hl->Modified(3));
  // Closing the window releases the button.
  f.ToolButton_Externi_User_Prog->click();
  // Closing the window directly has the same effect as releasing the button, and the button is
  // unchecked.
  ext->close();
  QVERIFY(!f.ToolButton_Externi_User_Prog->isChecked());
  QCOMPARE(f.Panel_Podklad_User_Program->parentWidget(), static_cast<QWidget*>(f.TabSheet_Hl_User_Program));
}

void tst_Main_Window::f12_reacts_once_per_key_event() {
  TStarted s;
  TForm1& f = s.F();
  // The key events are sent to the QWindow, so it must be exposed first.
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  QWindow* w = f.windowHandle();
  QVERIFY(w);
  // Focus sits in a child control, so F12 must be caught with any control focused, not only when
  // the form has it.
  f.findChild<QPushButton*>(QStringLiteral("BitBtn_Pripojeni_k_Zarizeni"))->setFocus();
  const int before = f.Panic_Count();
  QTest::keyPress(w, Qt::Key_F12);
  // Each F12 event counts once: the first press, the repeated press and the release make three.
  // The press and release of F11 count none.
  QCOMPARE(f.Panic_Count(), before + 1);
  QTest::keyEvent(QTest::Press, w, Qt::Key_F12, Qt::NoModifier, -1);  // auto-repeat delivers presses
  QCOMPARE(f.Panic_Count(), before + 2);
  QTest::keyRelease(w, Qt::Key_F12);
  QCOMPARE(f.Panic_Count(), before + 3);
  QTest::keyClick(w, Qt::Key_F11);
  QCOMPARE(f.Panic_Count(), before + 3);
  // The panic command clears the operating modes while one is nonzero.
  Set_Fix_Param_Value(64, 3);
  QTest::keyPress(w, Qt::Key_F12);
  QCOMPARE(Get_Fix_Param_Value(64), 0);
  // After the shut-down F12 does nothing.
  s.p->Form_Destroy();
  QTest::keyPress(w, Qt::Key_F12);
  QCOMPARE(f.Panic_Count(), before + 4);
}

void tst_Main_Window::refresh_tick_is_never_reentered() {
  TStarted s;
  TForm1& f = s.F();
  int depth = 0, max_depth = 0, runs = 0;
  // The step runs on each refresh tick. depth counts how many runs are active at once and runs
  // counts the total.
  f.Refresh_Steps.push_back([&] {
    ++depth;
    ++runs;
    max_depth = std::max(max_depth, depth);
    // Only the first run re-arms the timer and calls the handler directly. It then spins a 350 ms
    // nested loop, in which timer ticks can be delivered.
    if (runs == 1) {
      // A nested event loop that lasts several intervals, during which
      // somebody re-enables the timer and calls the handler directly.
      f.Set_Refresh_Timer(true);
      f.Timer_Monitor_ParamTimer();
      QEventLoop loop;
      QTimer::singleShot(350, &loop, &QEventLoop::quit);
      loop.exec();
    }
    --depth;
  });
  // Waits up to 5 s for three runs. Because max_depth stays 1, neither the direct call nor a tick
  // started a run inside the nested one.
  QTRY_VERIFY_WITH_TIMEOUT(runs >= 3, 5000);
  QCOMPARE(max_depth, 1);
  // The timer is still on once the guarded runs end.
  QVERIFY(f.Refresh_Timer_On());
  // Shut-down stops it for good.
  s.p->Form_Destroy();
  // No run may start in the 250 ms after shut-down.
  const int after = runs;
  QTest::qWait(250);
  QCOMPARE(runs, after);
}

void tst_Main_Window::menu_items_by_servo_type() {
  TStarted s;
  TForm1& f = s.F();
  auto* label = f.findChild<QLabel*>(QStringLiteral("Label_Drive_Info_Servo_Type"));
  const struct {
    const char* servo_type;
    bool flash, firmware;
  } cases[] = {{"KRV-2-VRX", false, false}, {"KRV-2-vrx", true, true}, {"KR-V-WNLK", false, true}, {"KRV20", true, true}};
  for (const auto& c : cases) {
    label->setText(QLatin1String(c.servo_type));
    // The label's text is the only input the cases vary before the menus are set.
    Enable_Menu_By_Drive_Name(f);
    QCOMPARE(f.MenuItem_Save_To_Flash->isEnabled(), c.flash);
    QCOMPARE(f.MenuItem_Load_From_Flash->isEnabled(), c.flash);
    QCOMPARE(f.MenuItem_Firmware->isEnabled(), c.firmware);
  }
}

void tst_Main_Window::pages_screenshots() {
  TStarted s;
  TForm1& f = s.F();
  // Clears the flag of every tab after the first, so each page can be selected in turn.
  for (int i = 1; i < f.IceTabSet_Hl->count(); ++i) f.IceTabSet_Hl->Set_Modified(i, false);
  f.ToolButton_Messages->click();
  Add_Message_Text(Log_Rule(), Log_Colour::Black);
  Add_Message_Text(QStringLiteral("Reading definition file of parameters >>>>> \n"), Log_Colour::Black);
  const char* names[] = {"connections", "parameters", "oscilloscope", "user_program"};
  // Selects each of the four pages in turn and saves one screenshot per page.
  for (int i = 0; i < 4; ++i) {
    f.IceTabSet_Hl->setCurrentIndex(i);
    QApplication::processEvents();
    Save_Screenshot(&f, QStringLiteral("main_window_page_%1_%2").arg(i).arg(QLatin1String(names[i])));
  }
  f.ToolButton_Servis_Motion->click();
  QApplication::processEvents();
  Save_Screenshot(&f, QStringLiteral("main_window_manual_motion"));
}

void tst_Main_Window::parameter_page_grid_and_groups() {
  TStarted s;
  TForm1& f = s.F();
  QCOMPARE(Param_Grid_Page(), f.Parameter_Page->Param_Page);
  // Start-up: the group panels in the left panel with the groups of the
  // definition file, the grid empty under its header.
  QVERIFY(f.Parameter_Page->Panel_Parametry_Levy->isAncestorOf(f.Parameter_Page->CategoryPanelGroup_Skupiny_Param));
  // The drive information under them: in the tab order its controls come
  // after the group panels' area and before the grid.
  auto focusable = [](QWidget* w, bool next) {
    do w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    while (w->focusPolicy() == Qt::NoFocus);
    return w;
  };
  QWidget* after = f.Drive_Info_Panel->Header();
  QVERIFY(f.Parameter_Page->Panel_Parametry_Levy->isAncestorOf(focusable(after, false)));
  while (f.Drive_Info_Panel->isAncestorOf(after)) after = focusable(after, true);
  QCOMPARE(after, static_cast<QWidget*>(f.Parameter_Page->StringGrid_Param_Hl));
  T_Param_Table& t = Param_Table();
  auto* basic = f.findChild<QListWidget*>(QStringLiteral("CheckListBox_Basic_Skupiny_Param"));
  auto* user = f.findChild<QListWidget*>(QStringLiteral("CheckListBox_User_Skupiny_Param"));
  QVERIFY(basic && user && t.Basic_Group_Count() > 0);
  QCOMPARE(basic->count(), t.Basic_Group_Count());
  QCOMPARE(user->count(), t.User_Group_Count());
  QCOMPARE(basic->item(0)->text(), t.T_Pole_Basic_Skupin_Param[0]);
  TParam_Grid_Model* m = f.Parameter_Page->Param_Page->Model();
  QCOMPARE(f.Parameter_Page->StringGrid_Param_Hl->model(), static_cast<QAbstractItemModel*>(m));
  QCOMPARE(m->rowCount(), 0);
  QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value Ax.1"));
  // A drive with both axes: every parameter listed.
  for (T_Def_Param& p : t.T_Pole_Param)
    for (int a = 0; a < 2; ++a) {
      // Axis 0 is always enabled and correct. Axis 1 is only when Combine is 0, as for a drive
      // with both axes.
      p.Axis_Param[a].Enable = a == 0 || p.Combine == 0;
      p.Axis_Param[a].Correct_Value = a == 0 || p.Combine == 0;
    }
  Fill_Param_Grid();
  int monitored = -1;
  int listed = 0;
  for (int r = 0; r < m->rowCount(); ++r) {
    const int e = m->Param_Index(r);
    // A negative index marks a row with no parameter behind it, so such rows are not counted.
    if (e < 0) continue;
    ++listed;
    // Looks for the first row whose parameter is monitored (type 1), has unit type 0 and is not
    // combined.
    if (monitored < 0 && t.T_Pole_Param[e].Monitoring_Type == 1 && t.T_Pole_Param[e].Unit_Type == 0 &&
        !t.T_Pole_Param[e].Combine)
      monitored = r;
  }
  int parameters = 0;
  // Every parameter except those of a second-row unit type must have exactly one listed row.
  for (const T_Def_Param& p : t.T_Pole_Param) parameters += Is_Second_Row_Type(p.Unit_Type) ? 0 : 1;
  QCOMPARE(listed, parameters);
  QVERIFY(monitored >= 0);
  // The refresh timer rewrites monitored rows while the parameter page is shown.
  t.Store_Value(m->Param_Index(monitored), 1, 4321);
  f.IceTabSet_Hl->setCurrentIndex(0);
  f.Timer_Monitor_ParamTimer();
  // While the connection page is shown the tick leaves the cell at "0".
  QCOMPARE(m->Cell_Text(monitored, 2), QStringLiteral("0"));
  f.IceTabSet_Hl->Set_Modified(1, false);
  f.IceTabSet_Hl->setCurrentIndex(1);
  f.Timer_Monitor_ParamTimer();
  // On the parameter page the tick rewrites the row, and the thousands are grouped with a space.
  QCOMPARE(m->Cell_Text(monitored, 2), QStringLiteral("4 321"));
  // On a small screen.
  f.resize(1366, 768);
  QApplication::processEvents();
  f.Layout_Main_Grids();
  QApplication::processEvents();
  Save_Screenshot(&f, QStringLiteral("main_window_parameters_filled_1366x768"));
}

// Builds the QApplication and runs every test slot of tst_Main_Window.
QTEST_MAIN(tst_Main_Window)
#include "tst_Main_Window.moc"
