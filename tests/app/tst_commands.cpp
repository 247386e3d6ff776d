// The main window's commands as a user gives them: every tool button, the
// items of both drop-down menus and of the shared context menu, the status
// bar's buttons, the oscilloscope's list tool bars. The real program runs
// from a folder of its own; once it has started, the fake library
// (Fake_Comm_Api) takes the place of the library stand-in, answers like a
// drive and records every call, so each command is checked by what it sent
// or by what it visibly did.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <algorithm>
#include <functional>
#include <thread>

#include "Def_Comm.h"
#include "Def_Params.h"
#include "Fake_Comm_Api.h"
#include "File_Dialogs.h"
#include "Fixni_Monitor.h"
#include "Funkce_Jazyku.h"
#include "Global_Param.h"
#include "INI_Parametry.h"
#include "KRV_Drive_Commands.h"
#include "KRV_Program.h"
#include "Layout_Forms.h"
#include "Monitor_Func.h"
#include "Monitor_Grid.h"
#include "Osc_Channel_Func.h"
#include "Osc_Control_Func.h"
#include "Osc_Externi_Form.h"
#include "Osc_Grid.h"
#include "Osc_Page.h"
#include "Osc_Trigger_Func.h"
#include "Param_File_Dialogs.h"
#include "Param_File_Forms.h"
#include "Param_Grid.h"
#include "Param_Grid_Page.h"
#include "Connection.h"
#include "Connection_Lists.h"
#include "Scan_BUS_Funkce.h"
#include "Secondary_Forms.h"
#include "Storage_Funkce.h"
#include "Vyber_Registru.h"
#include "Parameter_Page.h"
#include "TForm1.h"
#include "Ui_Test_Support.h"
#include "User_Prog_Funkce.h"
#include "Vcl_Controls.h"

// Reports that are not ours under the thread sanitizer (the monitoring
// thread runs while the program is online): Qt Test's watchdog and the wait
// condition Qt destroys through its own locks.
extern "C" const char* __tsan_default_suppressions() {
  return "race:QWaitCondition::~QWaitCondition\n"
         "called_from_lib:libQt5Test.so.5\n";
}

namespace {

// One write the fake library saw.
struct TWrite {
  int group, item;
  int32_t value;
  bool operator==(const TWrite& o) const { return group == o.group && item == o.item && value == o.value; }
};

char* toString(const std::vector<TWrite>& list) {
  QStringList s;
  for (const TWrite& w : list) s << QStringLiteral("(%1,%2)=%3").arg(w.group).arg(w.item).arg(w.value);
  return qstrdup(s.join(QLatin1Char(' ')).toLatin1().constData());
}

TWrite Fix_Write(int fix_index, int32_t value) {
  const T_Fix_Param_Def& d = Fix_Param_Defs()[static_cast<size_t>(fix_index)];
  return {d.Adr_Group, d.Adr_Item, value};
}

// The started program in a folder of its own, the fake library in place.
struct TRun {
  enum TState { Not_Connected, Offline, Online };

  TRun() {
    folder.Write(QStringLiteral("Language/English.lang"), "");
    p = std::make_unique<TProgram>();
    p->Form1->resize(1366, 768);
    p->Form1->show();
    status = p->Form_Show({});
    fake.Install();
  }
  ~TRun() {
    Open_File_Runner() = nullptr;
    TLayout_Forms::File_Dialog_Runner() = nullptr;
    p.reset();
  }
  TForm1& F() { return *p->Form1; }

  // Online: the drive 127.0.0.1 chosen in the device list, the connection
  // made as the connect button makes it (initial read, monitoring thread).
  bool Connect(TState state) {
    if (state == Not_Connected) return true;
    if (state == Offline) return Button("BitBtn_Offline_Rezim")->click(), Link_State().Comm_Offline;
    TScan_Row row;
    row.Columns[Scan_Col_IP] = QStringLiteral("127.0.0.1");
    row.Checked = true;
    row.Hits = 1;
    Fill_Scan_ListView(F().ListView_Zarizeni_na_Sbernici, {row}, 0);
    if (!p->Connection->Connect_To_Device(true)) return false;
    // The drive names no type: every device-memory item is usable.
    F().findChild<QLabel*>(QStringLiteral("Label_Drive_Info_Servo_Type"))->setText(QStringLiteral("KRV20"));
    Enable_Menu_By_Drive_Name(F());
    QApplication::setActiveWindow(&F());
    return Link_State().Comm_Online && Link_State().Axis_Present[0] && Link_State().Axis_Present[1];
  }

  QPushButton* Button(const char* name) { return F().findChild<QPushButton*>(QString::fromLatin1(name)); }
  QAction* Action(const char* name) { return F().findChild<QAction*>(QString::fromLatin1(name)); }

  // Calls made from the UI thread since the last Clear_Calls.
  std::vector<Fake_Comm_Api::Call> Ui_Calls() {
    std::vector<Fake_Comm_Api::Call> r;
    for (const auto& c : fake.Calls())
      if (c.thread == std::this_thread::get_id()) r.push_back(c);
    return r;
  }
  // Every write item any thread sent since the last Clear_Calls (the
  // monitoring thread only reads).
  std::vector<TWrite> Writes() {
    std::vector<TWrite> w;
    for (const auto& c : fake.Calls())
      for (const T_RW_Item& it : c.items)
        if (it.Command == Cmd_Write) w.push_back({it.Group, it.Item, int32_t(it.Value)});
    return w;
  }
  std::vector<TWrite> Writes_To(int fix_index) {
    const TWrite a = Fix_Write(fix_index, 0);
    std::vector<TWrite> w;
    for (const TWrite& x : Writes())
      if (x.group == a.group && x.item == a.item) w.push_back(x);
    return w;
  }

  TProgram_Folder folder;
  TBox_Recorder boxes;
  TDefault_Runner runner{boxes};
  std::unique_ptr<TProgram> p;
  Fake_Comm_Api& fake = Fake_Comm_Api::Get();
  int status = -1;
};

// Runs the action; the widget `expected` (a dialog shown modally or a menu)
// that opens meanwhile is closed again as Esc would. True when it opened.
bool Opens(QWidget* expected, const std::function<void()>& action) {
  bool seen = false;
  QTimer t;
  t.setInterval(5);
  QObject::connect(&t, &QTimer::timeout, [&] {
    if (!expected->isVisible()) return;
    seen = true;
    t.stop();
    if (auto* d = qobject_cast<QDialog*>(expected))
      d->reject();
    else
      expected->close();
  });
  t.start();
  action();
  // A menu that pops up without a loop of its own is seen here.
  static_cast<void>(QTest::qWaitFor([&] { return seen; }, 3000));
  t.stop();
  return seen;
}

// A click on the main part of a drop-down tool button, or on its arrow.
void Click_Part(QToolButton* b, bool arrow) {
  const QPoint at = arrow ? QPoint(b->width() - 4, b->height() / 2) : QPoint(6, b->height() / 2);
  QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, at);
}

// The context menu of a grid's cell, as a right click asks for it: true when
// the shared menu opened.
bool Context_Menu_At(TForm1& f, QAbstractItemView* view, const QPoint& at) {
  f.Parameter_Page->PopupMenu_Parametry->hide();
  QApplication::processEvents();
  QContextMenuEvent e(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &e);
  return f.Parameter_Page->PopupMenu_Parametry->isVisible();
}

bool Context_Menu(TForm1& f, QAbstractItemView* view, const QModelIndex& cell) {
  return Context_Menu_At(f, view, view->visualRect(cell).center());
}

QStringList Visible_Items(QMenu* m) {
  QStringList r;
  for (QAction* a : m->actions())
    if (a->isVisible()) r << a->objectName();
  return r;
}

// ---- The table of commands ------------------------------------------------------

struct TCommand {
  const char* name;
  TRun::TState state;
  std::function<void(TRun&)> run;  // triggers the command and checks what it did
};

// The device-memory items: the command code to the command word, then the
// end code once the drive reports the command finished.
TCommand Storage_Item(const char* name, int32_t code) {
  return {name, TRun::Online, [name, code](TRun& r) {
            r.fake.Set_Register(Fix_Write(Fix_Index::Status_Word, 0).group, Fix_Write(Fix_Index::Status_Word, 0).item,
                                int32_t(Storage_Finish_Mask(code)));
            r.fake.Clear_Calls();
            r.Action(name)->trigger();
            QCOMPARE(r.Writes_To(Fix_Index::Command_Word),
                     (std::vector<TWrite>{Fix_Write(Fix_Index::Command_Word, code),
                                          Fix_Write(Fix_Index::Command_Word, krv_drive::Cmd_Storage_End)}));
            QVERIFY2(r.boxes.boxes.empty(), qPrintable(r.boxes.Texts().join(QLatin1Char('|'))));
          }};
}

// A check button of the tool bar that shows a panel and, released, hides it.
TCommand Panel_Button(const char* name, TPanel* (*panel_of)(TForm1&)) {
  return {name, TRun::Offline, [name, panel_of](TRun& r) {
            TForm1& f = r.F();
            auto* b = f.findChild<QToolButton*>(QString::fromLatin1(name));
            TPanel* panel = panel_of(f);
            const bool shown = panel->isVisible();
            QTest::mouseClick(b, Qt::LeftButton);
            QCOMPARE(panel->isVisible(), !shown);
            QTest::mouseClick(b, Qt::LeftButton);
            QCOMPARE(panel->isVisible(), shown);
          }};
}

bool Wait_For_Disconnect() {
  return QTest::qWaitFor([] { return !Link_State().Comm_Online; }, 5000);
}

// The oscilloscope's channel and trigger tool bars: the register picker, and
// the list operations on three rows with the first one current.
enum TList_Tool { Tool_Pick, Tool_Delete, Tool_Select_All, Tool_Move_Down, Tool_Move_Up };

// A row's cells as one text (the columns both lists have).
template <class List>
QString Row_Text(const List& list, int row) {
  QStringList cells;
  for (int c = 0; c < 7; ++c) cells << list.Cell(row, c);
  return cells.join(QLatin1Char('|'));
}

template <class List>
void Check_List_Tool(TRun& r, List& list, const std::function<bool(int param)>& add, const QString& button,
                     TList_Tool tool) {
  TForm1& f = r.F();
  auto* b = f.Panel_Podklad_Osc->findChild<QToolButton*>(button);
  QVERIFY2(b && b->isEnabled(), qPrintable(button));
  for (int param = 0; param < Param_Table().Count() && list.Count() < 3; ++param) add(param);
  QCOMPARE(list.Count(), 3);
  list.Select(1, 1);
  list.Set_Current_Row(1);
  if (tool == Tool_Pick) {
    QVERIFY(Opens(r.p->Form_Vyber_Registru, [&] { QTest::mouseClick(b, Qt::LeftButton); }));
    QCOMPARE(list.Count(), 3);
    return;
  }
  if (tool == Tool_Move_Up) {
    list.Select(2, 2);
    list.Set_Current_Row(2);
  }
  const QString first = Row_Text(list, 1), second = Row_Text(list, 2);
  QVERIFY(first != second);
  QTest::mouseClick(b, Qt::LeftButton);
  switch (tool) {
    case Tool_Delete:
      QCOMPARE(list.Count(), 2);
      QCOMPARE(Row_Text(list, 1), second);
      break;
    case Tool_Select_All:
      QCOMPARE(list.Selection_Top(), 1);
      QCOMPARE(list.Selection_Bottom(), 3);
      break;
    case Tool_Move_Down:
    case Tool_Move_Up:
      QCOMPARE(Row_Text(list, 1), second);
      QCOMPARE(Row_Text(list, 2), first);
      QCOMPARE(list.Current_Row(), tool == Tool_Move_Down ? 2 : 1);
      break;
    default:
      break;
  }
}

TCommand Osc_List_Tool(const char* name, TList_Tool tool) {
  return {name, TRun::Online, [name, tool](TRun& r) {
            const QString button = QString::fromLatin1(name);
            if (button.endsWith(QLatin1String("Channels"))) {
              T_Osc_Channel_List& list = Osc_Recorder().Channels();
              Check_List_Tool(r, list, [&list](int param) { return list.Add(param, 0, true) == 0; }, button, tool);
            } else {
              T_Osc_Trigger_List& list = Osc_Recorder().Triggers();
              Check_List_Tool(r, list, [&list](int param) { return list.Add(param, 0) == 0; }, button, tool);
            }
          }};
}

// One of the four automatic items of the layout menu: its mark and its flag
// follow each click, and the flag is saved with the settings under its key.
TCommand Auto_Layout_Item(const char* name, bool TGlobal_Parameters::*flag, const char* key) {
  return {name, TRun::Offline, [name, flag, key](TRun& r) {
            QAction* a = r.Action(name);
            const QString k = QString::fromLatin1(key);
            for (const bool on : {true, false}) {
              a->trigger();
              QCOMPARE(a->isChecked(), on);
              QCOMPARE(Global_Parameters().*flag, on);
              const QString settings = r.folder.Read_Text(QStringLiteral("Parameters.ini"));
              QVERIFY2(settings.contains(k + (on ? QStringLiteral("=-1") : QStringLiteral("=0"))), qPrintable(settings));
            }
          }};
}

const std::vector<TCommand>& Commands() {
  static const std::vector<TCommand> table = {
      // The tool bar.
      {"ToolButton_Refresh_Param", TRun::Online,
       [](TRun& r) {
         TForm1& f = r.F();
         // An editor open in the parameter grid is closed first.
         f.IceTabSet_Hl->setCurrentIndex(1);
         QApplication::processEvents();
         QAbstractItemView* grid = f.Parameter_Page->StringGrid_Param_Hl;
         auto* edit = f.findChild<QWidget*>(QStringLiteral("Edit_Grid_Param_Hl"));
         auto* combo = f.findChild<QWidget*>(QStringLiteral("ComboBox_Grid_Param_Hl"));
         QVERIFY(edit && combo);
         for (int row = 0; row < grid->model()->rowCount() && !edit->isVisible(); ++row) {
           grid->scrollTo(grid->model()->index(row, 1));
           const QRect cell = grid->visualRect(grid->model()->index(row, 1));
           QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
           if (combo->isVisible()) QTest::keyClick(combo, Qt::Key_Escape);
         }
         QVERIFY(edit->isVisible());
         r.fake.Clear_Calls();
         QTest::mouseClick(f.ToolButton_Refresh_Param, Qt::LeftButton);
         QVERIFY(!edit->isVisible());
         // Every parameter read again: values, defaults, minima, maxima.
         std::vector<int> commands;
         for (const auto& c : r.Ui_Calls())
           if (c.name == "Send_Buffer" && !c.items.empty()) commands.push_back(c.items.front().Command);
         QCOMPARE(commands, (std::vector<int>{Cmd_Read, Cmd_Read_Default, Cmd_Read_Min, Cmd_Read_Max}));
       }},
      {"ToolButton_Load_Save_Drive main part", TRun::Online,
       [](TRun& r) {
         QVERIFY(Opens(r.F().PopupMenu_Load_Save_Drive, [&] { Click_Part(r.F().ToolButton_Load_Save_Drive, false); }));
       }},
      {"ToolButton_Load_Save_Drive arrow", TRun::Online,
       [](TRun& r) {
         QVERIFY(Opens(r.F().PopupMenu_Load_Save_Drive, [&] { Click_Part(r.F().ToolButton_Load_Save_Drive, true); }));
       }},
      {"ToolButton_Load_Param", TRun::Online,
       [](TRun& r) {
         QStringList asked;
         r.p->Param_File_Dialogs->File_Dialog_Runner = [&](bool save, const QString& title, const QString&,
                                                           const QString&) {
           asked << (save ? QStringLiteral("save: ") : QStringLiteral("open: ")) + title;
           return QString();
         };
         QTest::mouseClick(r.F().ToolButton_Load_Param, Qt::LeftButton);
         QCOMPARE(asked, QStringList{QStringLiteral("open: ") + Lang_Text(2, 24)});
       }},
      {"ToolButton_Save_Param", TRun::Online,
       [](TRun& r) {
         // The group choice comes first; cancelled, no file is asked for.
         bool file_asked = false;
         r.p->Param_File_Dialogs->File_Dialog_Runner = [&](bool, const QString&, const QString&, const QString&) {
           file_asked = true;
           return QString();
         };
         QVERIFY(Opens(r.p->Form_Select_Axis, [&] { QTest::mouseClick(r.F().ToolButton_Save_Param, Qt::LeftButton); }));
         QVERIFY(!file_asked);
       }},
      Panel_Button("ToolButton_Monitor", [](TForm1& f) { return f.Parameter_Page->Panel_Pravy; }),
      Panel_Button("ToolButton_Servis_Motion", [](TForm1& f) { return f.Panel_Dolni_2; }),
      Panel_Button("ToolButton_Messages", [](TForm1& f) { return f.Panel_Dolni_1; }),
      {"ToolButton_Externi_Osc", TRun::Offline,
       [](TRun& r) {
         TForm1& f = r.F();
         QTest::mouseClick(f.ToolButton_Externi_Osc, Qt::LeftButton);
         QVERIFY(r.p->Form_Externi_Osc->isVisible());
         QCOMPARE(f.Panel_Podklad_Osc->window(), static_cast<QWidget*>(r.p->Form_Externi_Osc));
         QTest::mouseClick(f.ToolButton_Externi_Osc, Qt::LeftButton);
         QVERIFY(!r.p->Form_Externi_Osc->isVisible());
         QCOMPARE(f.Panel_Podklad_Osc->window(), static_cast<QWidget*>(&f));
       }},
      {"ToolButton_Externi_User_Prog", TRun::Offline,
       [](TRun& r) {
         TForm1& f = r.F();
         QTest::mouseClick(f.ToolButton_Externi_User_Prog, Qt::LeftButton);
         QVERIFY(r.p->Form_Externi_User_Prog->isVisible());
         QCOMPARE(f.Panel_Podklad_User_Program->window(), static_cast<QWidget*>(r.p->Form_Externi_User_Prog));
         QTest::mouseClick(f.ToolButton_Externi_User_Prog, Qt::LeftButton);
         QVERIFY(!r.p->Form_Externi_User_Prog->isVisible());
         QCOMPARE(f.Panel_Podklad_User_Program->window(), static_cast<QWidget*>(&f));
       }},
      {"ToolButton_Layout main part", TRun::Offline,
       [](TRun& r) { QVERIFY(Opens(r.F().PopupMenu_Layout, [&] { Click_Part(r.F().ToolButton_Layout, false); })); }},
      {"ToolButton_Layout arrow", TRun::Offline,
       [](TRun& r) { QVERIFY(Opens(r.F().PopupMenu_Layout, [&] { Click_Part(r.F().ToolButton_Layout, true); })); }},
      {"ToolButton_Config", TRun::Not_Connected,
       [](TRun& r) {
         QVERIFY(Opens(r.p->Form_Global_Param, [&] { QTest::mouseClick(r.F().ToolButton_Config, Qt::LeftButton); }));
       }},
      // The layout menu.
      {"MenuItem_Load_Layout", TRun::Offline,
       [](TRun& r) {
         QStringList asked;
         TLayout_Forms::File_Dialog_Runner() = [&](bool save, const QString&, const QString& filter, const QString&) {
           asked << (save ? QStringLiteral("save ") : QStringLiteral("open ")) + filter;
           return QString();
         };
         r.Action("MenuItem_Load_Layout")->trigger();
         QCOMPARE(asked.size(), 1);
         QVERIFY2(asked[0].startsWith(QLatin1String("open ")) && asked[0].endsWith(QLatin1String("*.layout")),
                  qPrintable(asked[0]));
       }},
      {"MenuItem_Save_Layout", TRun::Offline,
       [](TRun& r) {
         const QString file = r.folder.Path(QStringLiteral("Bench.layout"));
         TLayout_Forms::File_Dialog_Runner() = [&](bool save, const QString&, const QString&, const QString&) {
           return save ? file : QString();
         };
         r.Action("MenuItem_Save_Layout")->trigger();
         QVERIFY(QFileInfo::exists(file));
         QCOMPARE(r.p->Layout_Forms->Current_File(), file);
         QVERIFY(r.folder.Read_Text(QStringLiteral("Bench.layout")).contains(QStringLiteral("[Main_Window]")));
       }},
      {"MenuItem_Default_Layout", TRun::Offline,
       [](TRun& r) {
         T_Monitor_List& monitor = Monitor_Lists().List(0);
         for (int param = 0; param < Param_Table().Count() && monitor.Count() == 0; ++param) Add_Monitor_Param(param, 0);
         QVERIFY(monitor.Count() > 0);
         r.Action("MenuItem_AutoLoadSave_Layout_Osc")->trigger();
         QVERIFY(Global_Parameters().Auto_Load_Save_Osc);
         r.Action("MenuItem_Default_Layout")->trigger();
         QCOMPARE(monitor.Count(), 0);
         QVERIFY(!Global_Parameters().Auto_Load_Save_Osc);
         QVERIFY(!r.Action("MenuItem_AutoLoadSave_Layout_Osc")->isChecked());
       }},
      Auto_Layout_Item("MenuItem_AutoLoadSave_Layout_Okna", &TGlobal_Parameters::Auto_Load_Save_Forms,
                       "Auto_Load_Save_Forms"),
      Auto_Layout_Item("MenuItem_AutoLoadSave_Layout_Minitor", &TGlobal_Parameters::Auto_Load_Save_Monitors,
                       "Auto_Load_Save_Monitors"),
      Auto_Layout_Item("MenuItem_AutoLoadSave_Layout_Osc", &TGlobal_Parameters::Auto_Load_Save_Osc,
                       "Auto_Load_Save_Osc"),
      Auto_Layout_Item("MenuItem_AutoLoadSave_Layout_User_Prog", &TGlobal_Parameters::Auto_Load_Save_User_Prog,
                       "Auto_Load_Save_User_Prog"),
      // The device-memory menu.
      Storage_Item("MenuItem_Save_To_Card", krv_drive::Cmd_Save_To_Card),
      Storage_Item("MenuItem_Load_From_Card", krv_drive::Cmd_Load_From_Card),
      Storage_Item("MenuItem_Save_To_Flash", krv_drive::Cmd_Save_To_Flash),
      Storage_Item("MenuItem_Load_From_Flash", krv_drive::Cmd_Load_From_Flash),
      {"MenuItem_Default", TRun::Online,
       [](TRun& r) {
         const TWrite status = Fix_Write(Fix_Index::Status_Word, 0);
         r.fake.Set_Register(uint8_t(status.group), uint8_t(status.item),
                             int32_t(Storage_Finish_Mask(krv_drive::Cmd_Load_Defaults)));
         r.fake.Clear_Calls();
         r.boxes.answers = {QStringLiteral("Yes")};
         r.Action("MenuItem_Default")->trigger();
         QCOMPARE(r.boxes.Texts(), QStringList{Lang_Text(2, 33)});
         QCOMPARE(r.Writes_To(Fix_Index::Command_Word),
                  (std::vector<TWrite>{Fix_Write(Fix_Index::Command_Word, krv_drive::Cmd_Load_Defaults),
                                       Fix_Write(Fix_Index::Command_Word, krv_drive::Cmd_Storage_End)}));
       }},
      {"MenuItem_Restart", TRun::Online,
       [](TRun& r) {
         r.fake.Clear_Calls();
         r.boxes.answers = {QStringLiteral("Yes")};
         r.Action("MenuItem_Restart")->trigger();
         QCOMPARE(r.boxes.Texts(), QStringList{Lang_Text(2, 34)});
         QCOMPARE(r.Writes(), (std::vector<TWrite>{Fix_Write(Fix_Index::Control_Word, krv_drive::Control_Restart)}));
         QVERIFY(Wait_For_Disconnect());
       }},
      {"MenuItem_Firmware", TRun::Online,
       [](TRun& r) {
         QStringList asked;
         Open_File_Runner() = [&](QWidget*, const QString& title, const QString&, const QString&) {
           asked << title;
           return QString();
         };
         r.fake.Clear_Calls();
         r.Action("MenuItem_Firmware")->trigger();
         QCOMPARE(asked, QStringList{Lang_Text(2, 35)});
         QVERIFY(r.Ui_Calls().empty());
       }},
      // The status bar's panic button: operating mode 0 on both axes.
      {"SpeedButton_Panika_Disable_All", TRun::Online,
       [](TRun& r) {
         r.fake.Clear_Calls();
         QTest::mouseClick(r.Button("SpeedButton_Panika_Disable_All"), Qt::LeftButton);
         QCOMPARE(r.Writes(), (std::vector<TWrite>{Fix_Write(Fix_Index::Operating_Mode, 0),
                                                   Fix_Write(Fix_Index::Operating_Mode + 1, 0)}));
       }},
      // The oscilloscope's channel and trigger tool bars.
      Osc_List_Tool("ToolButton_Select_Registers_Channels", Tool_Pick),
      Osc_List_Tool("ToolButton_Delete_Channels", Tool_Delete),
      Osc_List_Tool("ToolButton_Select_All_Channels", Tool_Select_All),
      Osc_List_Tool("ToolButton_Move_Down_Channels", Tool_Move_Down),
      Osc_List_Tool("ToolButton_Move_Up_Channels", Tool_Move_Up),
      Osc_List_Tool("ToolButton_Select_Registers_Trigger", Tool_Pick),
      Osc_List_Tool("ToolButton_Delete_Trigger", Tool_Delete),
      Osc_List_Tool("ToolButton_Select_All_Trigger", Tool_Select_All),
      Osc_List_Tool("ToolButton_Move_Down_Trigger", Tool_Move_Down),
      Osc_List_Tool("ToolButton_Move_Up_Trigger", Tool_Move_Up),
      // The connection page.
      {"BitBtn_Offline_Rezim", TRun::Not_Connected,
       [](TRun& r) {
         QTest::mouseClick(r.Button("BitBtn_Offline_Rezim"), Qt::LeftButton);
         QVERIFY(Link_State().Comm_Offline);
         QVERIFY(r.F().ToolButton_Monitor->isEnabled());
       }},
      {"BitBtn_Ukonceni_Komunikace", TRun::Online,
       [](TRun& r) {
         QTest::mouseClick(r.Button("BitBtn_Ukonceni_Komunikace"), Qt::LeftButton);
         QVERIFY(!Link_State().Comm_Online && !Link_State().Comm_Offline);
         QVERIFY(!r.F().ToolButton_Refresh_Param->isEnabled());
       }},
  };
  return table;
}


// The objects whose accessible name changed, as assistive technology is told.
std::vector<QObject*>& Name_Changes() {
  static std::vector<QObject*> changes;
  return changes;
}

// The objects whose checked state changed.
std::vector<QObject*>& State_Changes() {
  static std::vector<QObject*> changes;
  return changes;
}

void Record_Name_Change(QAccessibleEvent* e) {
  if (e->type() == QAccessible::NameChanged) Name_Changes().push_back(e->object());
  if (e->type() == QAccessible::StateChanged && static_cast<QAccessibleStateChangeEvent*>(e)->changedStates().checked)
    State_Changes().push_back(e->object());
}

bool Name_Changed(QObject* o) {
  return std::find(Name_Changes().begin(), Name_Changes().end(), o) != Name_Changes().end();
}

bool State_Changed(QObject* o) {
  return std::find(State_Changes().begin(), State_Changes().end(), o) != State_Changes().end();
}

// The accessibility tree below `iface` by object name. Item views are not
// entered: their cells hold no panels.
void Collect_Accessible(QAccessibleInterface* iface, QHash<QString, QAccessibleInterface*>& found) {
  if (!iface) return;
  if (QObject* o = iface->object(); o && !o->objectName().isEmpty()) found.insert(o->objectName(), iface);
  if (iface->tableInterface()) return;
  for (int i = 0; i < iface->childCount(); ++i) Collect_Accessible(iface->child(i), found);
}

}  // namespace

class tst_commands : public QObject {
  Q_OBJECT

 private slots:
  void tool_bar_order_hints_and_kinds();
  void menus_items_texts_and_order();
  void status_buttons_texts();
  void every_command_reaches_its_operation_data();
  void every_command_reaches_its_operation();
  void control_words_from_the_status_buttons_data();
  void control_words_from_the_status_buttons();
  void error_reset_held_while_dragged_off_and_back_data();
  void error_reset_held_while_dragged_off_and_back();
  void status_panels_read_as_labels_of_their_text();
  void panic_offline_sends_nothing();
  void questions_answered_no_send_nothing_data();
  void questions_answered_no_send_nothing();
  void context_menu_follows_each_grids_check();
  void user_program_status_double_click_clears_the_data_error();
  void drop_down_menus_screenshots();
};

void tst_commands::tool_bar_order_hints_and_kinds() {
  TRun r;
  QCOMPARE(r.status, int(Exit_Running));
  TForm1& f = r.F();
  const struct {
    const char* name;
    int hint;  // text (4, hint); -1: a divider
    const char* english;
    bool check;
  } bar[] = {
      {"ToolButton_Separator_0", -1, "", false},
      {"ToolButton_Refresh_Param", 27, "Refresh parameters", false},
      {"ToolButton_Separator_1", -1, "", false},
      {"ToolButton_Load_Save_Drive", 26, "Device memory", false},
      {"ToolButton_Separator_2", -1, "", false},
      {"ToolButton_Load_Param", 20, "Load parameters form file", false},
      {"ToolButton_Save_Param", 21, "Save parameters to file", false},
      {"ToolButton_Separator_3", -1, "", false},
      {"ToolButton_Monitor", 23, "Monitoring", true},
      {"ToolButton_Servis_Motion", 29, "Servis Motion", true},
      {"ToolButton_Externi_Osc", 28, "External Oscilloscope", true},
      {"ToolButton_Externi_User_Prog", 30, "External User Program", true},
      {"ToolButton_Layout", 7, "Layout", false},
      {"ToolButton_Separator_4", -1, "", false},
      {"ToolButton_Config", 25, "Global Parameters", false},
      {"ToolButton_Messages", 24, "System Messages", true},
  };
  QLayout* l = f.ToolBar_Menu_Right->layout();
  QCOMPARE(l->count(), int(std::size(bar)));
  int x = -1;
  for (int i = 0; i < l->count(); ++i) {
    QWidget* w = l->itemAt(i)->widget();
    QVERIFY(w);
    QCOMPARE(w->objectName(), QString::fromLatin1(bar[i].name));
    // Left to right as listed.
    QVERIFY2(w->x() > x, bar[i].name);
    x = w->x();
    auto* b = qobject_cast<QToolButton*>(w);
    QCOMPARE(b != nullptr, bar[i].hint >= 0);
    if (!b) continue;
    QCOMPARE(b->property("hint_text").toString(), Lang_Text(4, bar[i].hint));
    QCOMPARE(b->property("hint_text").toString(), QString::fromLatin1(bar[i].english));
    QVERIFY(b->toolTip().contains(QString::fromLatin1(bar[i].english)));
    QCOMPARE(b->isCheckable(), bar[i].check);
  }
  // The two drop-down buttons carry their menus.
  QCOMPARE(f.ToolButton_Load_Save_Drive->menu(), f.PopupMenu_Load_Save_Drive);
  QCOMPARE(f.ToolButton_Layout->menu(), f.PopupMenu_Layout);
}

void tst_commands::menus_items_texts_and_order() {
  TRun r;
  TForm1& f = r.F();
  struct TItem {
    const char* name;  // nullptr: a separator
    int group, item;
    const char* english;
    bool check;
  };
  auto check_menu = [](QMenu* menu, const std::vector<TItem>& items) {
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.size(), int(items.size()));
    for (int i = 0; i < actions.size(); ++i) {
      const TItem& it = items[size_t(i)];
      QAction* a = actions[i];
      QCOMPARE(a->isSeparator(), it.name == nullptr);
      if (!it.name) continue;
      QCOMPARE(a->objectName(), QString::fromLatin1(it.name));
      if (it.group >= 0) {
        QCOMPARE(a->text(), Lang_Text(it.group, it.item));
        QCOMPARE(a->text(), QString::fromLatin1(it.english));
      }
      QCOMPARE(a->isCheckable(), it.check);
    }
  };
  check_menu(f.PopupMenu_Load_Save_Drive, {{"MenuItem_Save_To_Card", 4, 34, "Save to SD card", false},
                                           {"MenuItem_Load_From_Card", 4, 35, "Load from SD card", false},
                                           {nullptr, 0, 0, "", false},
                                           {"MenuItem_Save_To_Flash", 4, 37, "Save to internal memory", false},
                                           {"MenuItem_Load_From_Flash", 4, 38, "Load from internal memory", false},
                                           {nullptr, 0, 0, "", false},
                                           {"MenuItem_Default", 4, 39, "Factory default", false},
                                           {"MenuItem_Restart", 4, 42, "Restart drive", false},
                                           {nullptr, 0, 0, "", false},
                                           {"MenuItem_Firmware", 4, 36, "Upload firmware", false}});
  if (QTest::currentTestFailed()) return;
  check_menu(f.PopupMenu_Layout,
             {{"MenuItem_Load_Layout", 4, 8, "Load Layout", false},
              {"MenuItem_Save_Layout", 4, 9, "Save Layout", false},
              {"MenuItem_Default_Layout", 4, 10, "Default Layout", false},
              {nullptr, 0, 0, "", false},
              {"MenuItem_AutoLoadSave_Layout_Okna", 4, 11, "Auto Load/Save - Windows position", true},
              {"MenuItem_AutoLoadSave_Layout_Minitor", 4, 12, "Auto Load/Save - Monitored values", true},
              {"MenuItem_AutoLoadSave_Layout_Osc", 4, 13, "Auto Load/Save - Oscilloscope setting", true},
              {"MenuItem_AutoLoadSave_Layout_User_Prog", 4, 14, "Auto Load/Save - User Program setting", true}});
  if (QTest::currentTestFailed()) return;
  check_menu(f.Parameter_Page->PopupMenu_Parametry, {{"MenuItem_Param_Add_Monitoring", 6, 100, "Add To Monitor", false},
                                     {"MenuItem_Param_Add_Osc_Channel", 6, 101, "Add To Osc.Channel", false},
                                     {"MenuItem_Param_Add_Osc_Trigger", 6, 102, "Add To Osc.Trigger", false},
                                     {"MenuItem_Monitor_Add_Osc_Channel", -1, 0, "", false},
                                     {"MenuItem_Monitor_Add_Osc_Trigger", -1, 0, "", false},
                                     {"MenuItem_Osc_Channel_Add_Osc_Trigger", -1, 0, "", false}});
  // The tags of the context menu's items say what to add to.
  QList<int> tags;
  for (QAction* a : f.Parameter_Page->PopupMenu_Parametry->actions()) tags << a->data().toInt();
  QCOMPARE(tags, (QList<int>{0, 1, 2, 1, 2, 2}));
}

void tst_commands::status_buttons_texts() {
  TRun r;
  QVERIFY(r.Connect(TRun::Online));
  const struct {
    const char* name;
    int group, item;
    const char* english;
  } buttons[] = {{"SpeedButton_Panika_Disable_All", 2, 91, "Panic (F12)"},
                 {"SpeedButton_Status_Disable_A0", 2, 85, "Disable"},
                 {"SpeedButton_Status_Enable_A0", 2, 86, "Enable"},
                 {"SpeedButton_Status_Disable_A1", 2, 85, "Disable"},
                 {"SpeedButton_Status_Enable_A1", 2, 86, "Enable"},
                 {"SpeedButton_Error_Reset_A0", 6, 71, "Reset"},
                 {"SpeedButton_Error_Reset_A1", 6, 71, "Reset"}};
  for (const auto& b : buttons) {
    QPushButton* w = r.Button(b.name);
    QVERIFY2(w, b.name);
    QVERIFY2(w->isVisible(), b.name);
    QCOMPARE(w->text(), Lang_Text(b.group, b.item));
    QCOMPARE(w->text(), QString::fromLatin1(b.english));
  }
}

void tst_commands::every_command_reaches_its_operation_data() {
  QTest::addColumn<int>("row");
  for (size_t i = 0; i < Commands().size(); ++i) QTest::newRow(Commands()[i].name) << int(i);
}

void tst_commands::every_command_reaches_its_operation() {
  QFETCH(int, row);
  const TCommand& c = Commands()[size_t(row)];
  TRun r;
  QCOMPARE(r.status, int(Exit_Running));
  QVERIFY(r.Connect(c.state));
  c.run(r);
}

// The axis buttons write the control word of their axis (fixed registers 31
// and 32) from its current value: enable clears bits 0 and 1 and sets bit 0,
// disable clears both, the reset button sets bit 3 while it is held down
// (with any mouse button) and clears it when released; the other bits stay.
void tst_commands::control_words_from_the_status_buttons_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("axis");
  QTest::addColumn<int>("mouse_button");
  QTest::addColumn<int>("value");
  QTest::addColumn<QList<int>>("written");  // on press, then on release
  QTest::newRow("enable axis 1 from 2") << "SpeedButton_Status_Enable_A0" << 0 << int(Qt::LeftButton) << 2 << QList<int>{1};
  QTest::newRow("enable axis 2 keeps other bits") << "SpeedButton_Status_Enable_A1" << 1 << int(Qt::LeftButton) << 0x1F2
                                                  << QList<int>{0x1F1};
  QTest::newRow("disable axis 1 from 3") << "SpeedButton_Status_Disable_A0" << 0 << int(Qt::LeftButton) << 3 << QList<int>{0};
  QTest::newRow("disable axis 2 keeps other bits") << "SpeedButton_Status_Disable_A1" << 1 << int(Qt::LeftButton) << 0x1D
                                                   << QList<int>{0x1C};
  QTest::newRow("reset axis 1 held and released") << "SpeedButton_Error_Reset_A0" << 0 << int(Qt::LeftButton) << 0x11
                                                  << QList<int>{0x19, 0x11};
  QTest::newRow("reset axis 2 with the right button") << "SpeedButton_Error_Reset_A1" << 1 << int(Qt::RightButton) << 0x31
                                                      << QList<int>{0x39, 0x31};
  QTest::newRow("reset axis 1 with the middle button") << "SpeedButton_Error_Reset_A0" << 0 << int(Qt::MiddleButton) << 0
                                                       << QList<int>{8, 0};
}

void tst_commands::control_words_from_the_status_buttons() {
  QFETCH(QString, button);
  QFETCH(int, axis);
  QFETCH(int, mouse_button);
  const auto mouse = Qt::MouseButton(mouse_button);
  QFETCH(int, value);
  QFETCH(QList<int>, written);
  TRun r;
  QVERIFY(r.Connect(TRun::Online));
  const int n = Fix_Index::Control_Word + axis;
  const TWrite word = Fix_Write(n, 0);
  // The drive's word, seen by the monitoring thread.
  r.fake.Set_Register(uint8_t(word.group), uint8_t(word.item), value);
  QVERIFY(QTest::qWaitFor([&] { return Get_Fix_Param_Value(n) == value; }, 5000));
  r.fake.Clear_Calls();
  auto* b = r.F().findChild<QPushButton*>(button);
  QVERIFY(b && b->isEnabled());
  std::vector<TWrite> expected;
  if (written.size() == 1) {
    QTest::mouseClick(b, mouse);
    expected = {Fix_Write(n, written[0])};
  } else {
    QTest::mousePress(b, mouse);
    QCOMPARE(r.Writes_To(n), (std::vector<TWrite>{Fix_Write(n, written[0])}));
    QTest::mouseRelease(b, mouse);
    expected = {Fix_Write(n, written[0]), Fix_Write(n, written[1])};
  }
  // Only the control word's writes: other pages (the oscilloscope's time
  // base) may write at any time.
  QCOMPARE(r.Writes_To(n), expected);
  QCOMPARE(r.fake.Value(uint8_t(word.group), uint8_t(word.item)), written.back());
  QVERIFY2(r.boxes.boxes.empty(), qPrintable(r.boxes.Texts().join(QLatin1Char('|'))));
}

// The reset bit follows the mouse press and release, not the button's
// pressed look: a press, a drag off the button and back and the release set
// it once and clear it once.
void tst_commands::error_reset_held_while_dragged_off_and_back_data() {
  QTest::addColumn<int>("mouse_button");
  QTest::newRow("left button") << int(Qt::LeftButton);
  QTest::newRow("right button") << int(Qt::RightButton);
}

void tst_commands::error_reset_held_while_dragged_off_and_back() {
  QFETCH(int, mouse_button);
  const auto mouse = Qt::MouseButton(mouse_button);
  TRun r;
  QVERIFY(r.Connect(TRun::Online));
  TForm1& f = r.F();
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  const TWrite word = Fix_Write(Fix_Index::Control_Word, 0);
  r.fake.Set_Register(uint8_t(word.group), uint8_t(word.item), 1);
  QVERIFY(QTest::qWaitFor([&] { return Get_Fix_Param_Value(Fix_Index::Control_Word) == 1; }, 5000));
  auto* b = r.Button("SpeedButton_Error_Reset_A0");
  QVERIFY(b && b->isVisible() && b->isEnabled());
  // The events come through the window, as the pointer gives them.
  QWindow* w = f.windowHandle();
  const QPoint on = b->mapTo(&f, b->rect().center());
  const QPoint off = b->mapTo(&f, QPoint(-30, b->height() / 2));
  QVERIFY(!b->geometry().contains(b->parentWidget()->mapFrom(&f, off)));
  r.fake.Clear_Calls();
  QTest::mousePress(w, mouse, Qt::NoModifier, on);
  QCOMPARE(r.Writes_To(Fix_Index::Control_Word), (std::vector<TWrite>{Fix_Write(Fix_Index::Control_Word, 9)}));
  QTest::mouseMove(w, off);
  QTest::mouseMove(w, on);
  QCOMPARE(r.Writes_To(Fix_Index::Control_Word), (std::vector<TWrite>{Fix_Write(Fix_Index::Control_Word, 9)}));
  QTest::mouseRelease(w, mouse, Qt::NoModifier, on);
  QCOMPARE(r.Writes_To(Fix_Index::Control_Word),
           (std::vector<TWrite>{Fix_Write(Fix_Index::Control_Word, 9), Fix_Write(Fix_Index::Control_Word, 1)}));
  QVERIFY2(r.boxes.boxes.empty(), qPrintable(r.boxes.Texts().join(QLatin1Char('|'))));
}

// The panels that show a state by painting it reach assistive technology as
// labels named by the text they show (an accessible name set on a panel does
// not hide it), and each change of the text is announced.
void tst_commands::status_panels_read_as_labels_of_their_text() {
  // Qt tells of changes only while assistive technology is on.
  QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
  QVERIFY(platform);
  platform->setActive(true);
  Name_Changes().clear();
  const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&Record_Name_Change);
  const auto restore = qScopeGuard([previous, platform] {
    QAccessible::installUpdateHandler(previous);
    platform->setActive(false);
  });
  TRun r;
  TForm1& f = r.F();
  auto panel = [&f](const QString& name) { return f.findChild<TPanel*>(name); };
  const QString recording_before = panel(QStringLiteral("Panel_Osc_Status_Record"))->Caption();
  QVERIFY(r.Connect(TRun::Online));
  f.IceTabSet_Hl->setCurrentIndex(3);  // the user-program page reads its state while shown
  const TWrite state_word = Fix_Write(Fix_Index::State_Word, 0);
  const TWrite flags = Fix_Write(Fix_User_Prog_Flags, 0);
  auto drive_state = [&](int32_t state, int32_t program) {
    r.fake.Set_Register(uint8_t(state_word.group), uint8_t(state_word.item), state);
    r.fake.Set_Register(uint8_t(flags.group), uint8_t(flags.item), program);
  };
  drive_state(0x16, 1);
  QTRY_COMPARE(panel(QStringLiteral("Panel_User_Prog_Status"))->Caption(), QStringLiteral("Program running"));
  QTRY_COMPARE(panel(QStringLiteral("Panel_Status_Fault_A0"))->Caption(), QStringLiteral("No fault"));
  QTRY_COMPARE(panel(QStringLiteral("Panel_Osc_Status_Record"))->Caption(), QStringLiteral("Recording Ready"));
  QVERIFY(recording_before != QStringLiteral("Recording Ready"));
  QVERIFY(Name_Changed(panel(QStringLiteral("Panel_Osc_Status_Record"))));
  panel(QStringLiteral("Panel_Status_Fault_A0"))->setAccessibleName(QStringLiteral("Axis 1 fault"));

  const QStringList names = {
      QStringLiteral("Panel_Osc_Status_Record"),      QStringLiteral("Panel_User_Prog_Status"),
      QStringLiteral("Panel_User_Prog_Status_Autostart"), QStringLiteral("Panel_Status_HW_Enable"),
      QStringLiteral("Panel_Status_SW_Enable_A0"),    QStringLiteral("Panel_Status_SW_Enable_A1"),
      QStringLiteral("Panel_Status_Fault_A0"),        QStringLiteral("Panel_Status_Fault_A1"),
      QStringLiteral("Panel_Fix_Monitor_Status_A0"),  QStringLiteral("Panel_Fix_Monitor_Status_A1")};
  auto check_tree = [&] {
    QHash<QString, QAccessibleInterface*> tree;
    Collect_Accessible(QAccessible::queryAccessibleInterface(&f), tree);
    for (const QString& name : names) {
      QAccessibleInterface* a = tree.value(name);
      QVERIFY2(a, qPrintable(name));
      const QString shown = panel(name)->Caption().trimmed();
      QVERIFY2(!shown.isEmpty(), qPrintable(name));
      QCOMPARE(a->role(), QAccessible::StaticText);
      QCOMPARE(a->text(QAccessible::Name), shown);
    }
  };
  check_tree();
  if (QTest::currentTestFailed()) return;
  QCOMPARE(panel(QStringLiteral("Panel_Status_HW_Enable"))->Caption(), QStringLiteral("HW Enable"));

  // A fault and a paused program.
  const QStringList changing = {QStringLiteral("Panel_User_Prog_Status"), QStringLiteral("Panel_Status_Fault_A0"),
                                QStringLiteral("Panel_Fix_Monitor_Status_A0")};
  QHash<QString, QString> before;
  for (const QString& name : changing) before[name] = panel(name)->Caption();
  Name_Changes().clear();
  drive_state(0x02, 3);
  QTRY_COMPARE(panel(QStringLiteral("Panel_User_Prog_Status"))->Caption(), QStringLiteral("Program paused"));
  QTRY_COMPARE(panel(QStringLiteral("Panel_Status_Fault_A0"))->Caption(), QStringLiteral("Fault"));
  for (const QString& name : changing) {
    QVERIFY2(panel(name)->Caption() != before[name], qPrintable(name));
    QVERIFY2(Name_Changed(panel(name)), qPrintable(name));
  }
  // Unchanged texts are not announced.
  QVERIFY(!Name_Changed(panel(QStringLiteral("Panel_Status_HW_Enable"))));
  check_tree();

  // Indicators that show on or off only by their colour (the enable panels,
  // the input and output LEDs) read as checked exactly while they are lit.
  QHash<QString, QAccessibleInterface*> tree;
  Collect_Accessible(QAccessible::queryAccessibleInterface(&f), tree);
  const QColor lit = Colour_From_TColor(Status_Colour::Green);
  int on = 0, off = 0;
  for (const QString& name : {QStringLiteral("Panel_Status_HW_Enable"), QStringLiteral("Panel_Status_SW_Enable_A0"),
                              QStringLiteral("Panel_Status_SW_Enable_A1"), QStringLiteral("Label_Fix_Monitor_DI1_A0"),
                              QStringLiteral("Label_Fix_Monitor_DI4_A1"), QStringLiteral("Label_Fix_Monitor_DO3_A0")}) {
    QAccessibleInterface* a = tree.value(name);
    QVERIFY2(a, qPrintable(name));
    QVERIFY2(a->state().checkable, qPrintable(name));
    const bool shown_lit = panel(name)->palette().color(QPalette::Window) == lit;
    QVERIFY2(a->state().checked == shown_lit, qPrintable(name));
    (shown_lit ? on : off) += 1;
  }
  QVERIFY(off > 0);
  // Lighting an input is announced as a change of state.
  State_Changes().clear();
  TPanel* led = panel(QStringLiteral("Label_Fix_Monitor_DI1_A0"));
  const bool was = led->Lit();
  led->Set_Lit(!was);
  QVERIFY(State_Changed(led));
  QCOMPARE(tree.value(QStringLiteral("Label_Fix_Monitor_DI1_A0"))->state().checked, !was);
  Q_UNUSED(on);
}

// Offline there is no drive: the panic button and F12 send nothing; the
// cached operating modes become 0.
void tst_commands::panic_offline_sends_nothing() {
  TRun r;
  QVERIFY(r.Connect(TRun::Offline));
  r.fake.Clear_Calls();
  QTest::mouseClick(r.Button("SpeedButton_Panika_Disable_All"), Qt::LeftButton);
  QTest::keyClick(r.F().windowHandle(), Qt::Key_F12);
  QCOMPARE(r.F().Panic_Count(), 3);
  QCOMPARE(r.fake.Call_Count(), size_t(0));
  QCOMPARE(Get_Fix_Param_Value(Fix_Index::Operating_Mode), 0);
  QCOMPARE(Get_Fix_Param_Value(Fix_Index::Operating_Mode + 1), 0);
}

// The factory-default and restart questions: a warning with Yes and No, No
// the default and the Esc answer; No or Esc sends nothing to the drive (the
// monitoring thread only goes on reading).
void tst_commands::questions_answered_no_send_nothing_data() {
  QTest::addColumn<QString>("item");
  QTest::addColumn<QString>("answer");  // empty: Esc
  QTest::addColumn<int>("text");
  QTest::newRow("factory default, No") << "MenuItem_Default" << "No" << 33;
  QTest::newRow("factory default, Esc") << "MenuItem_Default" << "" << 33;
  QTest::newRow("restart, No") << "MenuItem_Restart" << "No" << 34;
  QTest::newRow("restart, Esc") << "MenuItem_Restart" << "" << 34;
}

void tst_commands::questions_answered_no_send_nothing() {
  QFETCH(QString, item);
  QFETCH(QString, answer);
  QFETCH(int, text);
  TRun r;
  QVERIFY(r.Connect(TRun::Online));
  r.fake.Clear_Calls();
  if (!answer.isEmpty()) r.boxes.answers = {answer};
  r.Action(item.toLatin1().constData())->trigger();
  QCOMPARE(r.boxes.boxes.size(), size_t(1));
  const TBox_Recorder::TBox& box = r.boxes.boxes[0];
  QCOMPARE(box.text, Lang_Text(2, text));
  QCOMPARE(box.icon, QMessageBox::Warning);
  QCOMPARE(box.default_button, QStringLiteral("No"));
  QCOMPARE(box.escape_button, QStringLiteral("No"));
  QCOMPARE(r.Ui_Calls().size(), size_t(0));
  QCOMPARE(r.Writes(), std::vector<TWrite>{});
  QVERIFY(Link_State().Comm_Online);
}

// The shared context menu opens on a grid only where the grid's own check
// agrees, with that grid's items; each item adds to what its tag names.
void tst_commands::context_menu_follows_each_grids_check() {
  TRun r;
  QVERIFY(r.Connect(TRun::Online));
  TForm1& f = r.F();
  QMenu* menu = f.Parameter_Page->PopupMenu_Parametry;
  T_Monitor_List& monitor = Monitor_Lists().List(0);
  T_Osc_Channel_List& channels = Osc_Recorder().Channels();
  T_Osc_Trigger_List& triggers = Osc_Recorder().Triggers();
  f.IceTabSet_Hl->setCurrentIndex(1);
  if (!f.ToolButton_Monitor->isChecked()) f.ToolButton_Monitor->click();
  QApplication::processEvents();

  // The parameter grid: its first parameter row; the name column shows the
  // information bubble instead, the value columns the menu.
  QAbstractItemView* grid = f.Parameter_Page->StringGrid_Param_Hl;
  QAbstractItemModel* m = grid->model();
  int row = -1;
  for (int i = 0; i < m->rowCount() && row < 0; ++i)
    if (Context_Menu(f, grid, m->index(i, 1))) row = i;
  QVERIFY(row >= 0);
  QCOMPARE(Visible_Items(menu), (QStringList{QStringLiteral("MenuItem_Param_Add_Monitoring"),
                                              QStringLiteral("MenuItem_Param_Add_Osc_Channel"),
                                              QStringLiteral("MenuItem_Param_Add_Osc_Trigger")}));
  QVERIFY(!Context_Menu(f, grid, m->index(row, 0)));
  const int monitored = monitor.Count(), channel_count = channels.Count(), trigger_count = triggers.Count();
  const char* param_items[] = {"MenuItem_Param_Add_Monitoring", "MenuItem_Param_Add_Osc_Channel",
                               "MenuItem_Param_Add_Osc_Trigger"};
  for (const char* item : param_items) {
    QVERIFY(Context_Menu(f, grid, m->index(row, 1)));
    r.Action(item)->trigger();
    menu->hide();
  }
  QCOMPARE(monitor.Count(), monitored + 1);
  QCOMPARE(channels.Count(), channel_count + 1);
  QCOMPARE(triggers.Count(), trigger_count + 1);

  // The monitor grids: an empty one refuses; on a monitored row's value
  // column the menu offers the oscilloscope items.
  QAbstractItemView* empty = f.Parameter_Page->StringGrid_Monitor_A2;
  QCOMPARE(Monitor_Lists().List(1).Count(), 0);
  QVERIFY(!Context_Menu(f, empty, empty->model()->index(0, 1)));
  QAbstractItemView* mg = f.Parameter_Page->StringGrid_Monitor_A1;
  const QModelIndex last = mg->model()->index(monitor.Count() - 1, 1);
  QVERIFY(!Context_Menu(f, mg, mg->model()->index(monitor.Count() - 1, 0)));
  QVERIFY(Context_Menu(f, mg, last));
  QCOMPARE(Visible_Items(menu), (QStringList{QStringLiteral("MenuItem_Monitor_Add_Osc_Channel"),
                                              QStringLiteral("MenuItem_Monitor_Add_Osc_Trigger")}));
  r.Action("MenuItem_Monitor_Add_Osc_Channel")->trigger();
  menu->hide();
  QVERIFY(Context_Menu(f, mg, last));
  r.Action("MenuItem_Monitor_Add_Osc_Trigger")->trigger();
  menu->hide();
  QCOMPARE(channels.Count(), channel_count + 2);
  QCOMPARE(triggers.Count(), trigger_count + 2);

  // The oscilloscope's channel grid: a channel row offers its channel as a
  // trigger; a click below the rows refuses.
  f.IceTabSet_Hl->setCurrentIndex(2);
  auto* settings = f.Panel_Podklad_Osc->findChild<QTabBar*>(QStringLiteral("IceTabSet_Osc_Nastaveni"));
  settings->setCurrentIndex(1);
  QApplication::processEvents();
  auto* cg = f.Panel_Podklad_Osc->findChild<TOsc_Grid*>(QStringLiteral("StringGrid_Osc_Channels"));
  QVERIFY(cg && cg->isVisible());
  QVERIFY(Context_Menu(f, cg, cg->model()->index(0, 1)));
  QCOMPARE(Visible_Items(menu), QStringList{QStringLiteral("MenuItem_Osc_Channel_Add_Osc_Trigger")});
  r.Action("MenuItem_Osc_Channel_Add_Osc_Trigger")->trigger();
  menu->hide();
  QCOMPARE(triggers.Count(), trigger_count + 3);
  // Below the last channel the grid refuses.
  const QRect last_channel = cg->visualRect(cg->model()->index(cg->model()->rowCount() - 1, 1));
  QVERIFY(last_channel.bottom() + 10 < cg->viewport()->height());
  QVERIFY(!Context_Menu_At(f, cg, QPoint(last_channel.center().x(), last_channel.bottom() + 8)));
}

// A double click on either status panel of the user-program page clears the
// oscilloscope's data-continuity error.
void tst_commands::user_program_status_double_click_clears_the_data_error() {
  TRun r;
  QVERIFY(r.Connect(TRun::Offline));
  TForm1& f = r.F();
  auto* error = f.Panel_Podklad_Osc->findChild<QWidget*>(QStringLiteral("Panel_Osc_Continual_Data_Error"));
  QVERIFY(error);
  f.IceTabSet_Hl->setCurrentIndex(3);
  for (const char* name : {"Panel_User_Prog_Status", "Panel_User_Prog_Status_Autostart"}) {
    r.p->Osc_Page->Show_Data_Error(true);
    QVERIFY(r.p->Osc_Page->Data_Error_Shown());
    auto* panel = f.Panel_Podklad_User_Program->findChild<QWidget*>(QString::fromLatin1(name));
    QVERIFY2(panel, name);
    QTest::mouseDClick(panel, Qt::LeftButton);
    QVERIFY2(!r.p->Osc_Page->Data_Error_Shown(), name);
  }
}

// Each drop-down menu open over the main window at 1366x768.
void tst_commands::drop_down_menus_screenshots() {
  TRun r;
  QVERIFY(r.Connect(TRun::Online));
  TForm1& f = r.F();
  f.IceTabSet_Hl->setCurrentIndex(1);
  f.resize(1366, 768);
  QVERIFY(QTest::qWaitForWindowExposed(&f));
  QApplication::processEvents();
  const struct {
    QToolButton* button;
    QMenu* menu;
    const char* name;
  } menus[] = {{f.ToolButton_Load_Save_Drive, f.PopupMenu_Load_Save_Drive, "commands_device_memory_menu_1366x768"},
               {f.ToolButton_Layout, f.PopupMenu_Layout, "commands_layout_menu_1366x768"}};
  for (const auto& m : menus) {
    m.menu->popup(m.button->mapToGlobal(QPoint(0, m.button->height())));
    QVERIFY(QTest::qWaitForWindowExposed(m.menu));
    QApplication::processEvents();
    // The window with the menu drawn under its button (the offscreen
    // screen is smaller than the window, so the menu's own place is not).
    QPixmap shot = f.grab();
    QCOMPARE(shot.size(), QSize(1366, 768));
    const QPixmap menu = m.menu->grab();
    QPoint at = m.button->mapTo(&f, QPoint(0, m.button->height()));
    at.setX(std::min(at.x(), shot.width() - menu.width()));
    QPainter painter(&shot);
    painter.drawPixmap(at, menu);
    painter.end();
    QDir().mkpath(QStringLiteral(KRV_SCREENSHOT_DIR));
    QVERIFY(shot.save(QStringLiteral(KRV_SCREENSHOT_DIR "/") + QLatin1String(m.name) + QStringLiteral(".png")));
    m.menu->hide();
  }
}

QTEST_MAIN(tst_commands)
#include "tst_commands.moc"
