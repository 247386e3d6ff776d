// The whole program end to end against two simulated drives, as a user
// works with it: scan, connect, edit a value in the grid, monitor values,
// record with the oscilloscope, save a layout by hand, disconnect and close
// (the automatic layout written); then the program started again in the
// same folder with the automatic flags on finds its window, and at the
// connection its panels, monitored values, oscilloscope channels and
// user-program file, as they were.
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "Def_Params.h"
#include "Ini_Document.h"
#include "INI_Parametry.h"
#include "Layout_Forms.h"
#include "Live_Program.h"
#include "Monitor_Func.h"
#include "Osc_Channel_Func.h"
#include "Osc_Control_Func.h"
#include "Osc_Func.h"
#include "Param_Func.h"
#include "Parameter_Page.h"
#include "Param_Grid.h"
#include "Param_Grid_Editing.h"
#include "Qt_Test_Sanitizers.h"
#include "Sim_Oscilloscope.h"
#include "Vcl_Controls.h"

using namespace krv_sim;

namespace {

const char* const Auto_Items[4] = {"MenuItem_AutoLoadSave_Layout_Okna", "MenuItem_AutoLoadSave_Layout_Minitor",
                                   "MenuItem_AutoLoadSave_Layout_Osc", "MenuItem_AutoLoadSave_Layout_User_Prog"};

int Param_Row(const char* name) {
  const T_Param_Table& t = Param_Table();
  for (int r = 0; r < t.Count(); ++r)
    if (t.T_Pole_Param[size_t(r)].Name == QLatin1String(name)) return r;
  return -1;
}

// A writable per-axis integer parameter with room for another value.
int Editable_Param() {
  const T_Param_Table& t = Param_Table();
  for (int r = 0; r < t.Count(); ++r) {
    const T_Def_Param& p = t.T_Pole_Param[size_t(r)];
    if (p.Unit_Type != Unit_Type_Code::Int32 || p.RW_Type != 1 || p.Device_RO_Type || p.Combine || p.Monitoring_Type)
      continue;
    if (!Param_Value_Valid(t, r, 0) || int64_t(p.Range_Max) - int64_t(p.Range_Min) < 4) continue;
    return r;
  }
  return -1;
}

// Parameters of the monitor lists whose address on the axis leads back to them.
std::vector<int> Monitorable(int axis, int n) {
  std::vector<int> rows;
  const T_Param_Table& t = Param_Table();
  for (int r = 0; r < t.Count() && int(rows.size()) < n; ++r) {
    const T_Def_Param& p = t.T_Pole_Param[size_t(r)];
    int row = -1, found = -1;
    if (Find_Param_By_Address(p.Axis_Param[size_t(axis)].Adr_Group, p.Axis_Param[size_t(axis)].Adr_Item, p.Unit_Type,
                              row, found) &&
        row == r && found == axis)
      rows.push_back(r);
  }
  return rows;
}

}  // namespace

class tst_Program_End_To_End : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    TLayout_Forms::File_Dialog_Runner() = [this](bool, const QString&, const QString&, const QString&) {
      if (files_.empty()) return QString();
      const QString f = files_.front();
      files_.pop_front();
      return f;
    };
  }
  void cleanup() {
    TLayout_Forms::File_Dialog_Runner() = nullptr;
    files_.clear();
  }

  void Layout_Survives_A_Restart();

 private:
  std::deque<QString> files_;
};

void tst_Program_End_To_End::Layout_Survives_A_Restart() {
  TLive_Program live;
  QVERIFY(live.Start());
  Monitor_Lists().A1.Clear();
  Monitor_Lists().A2.Clear();
  Osc_Channels().Delete_All();
  auto osc = std::make_unique<Sim_Oscilloscope>(live.Drive(1));
  osc->set_signal(19, 18, Osc_Signal::ramp(-3000, 3000, 200000));
  TForm1* f = &live.F();
  // The four automatic flags on, from the layout menu: kept in the settings.
  for (const char* item : Auto_Items) f->findChild<QAction*>(QString::fromLatin1(item))->trigger();
  {
    TIni_Document settings;
    QCOMPARE(settings.Load_From_File(live.folder->Path(QStringLiteral("Parameters.ini"))), 0);
    for (const char* key : {"Auto_Load_Save_Forms", "Auto_Load_Save_Monitors", "Auto_Load_Save_Osc",
                            "Auto_Load_Save_User_Prog"})
      QCOMPARE(settings.Read_Integer(QStringLiteral("Layout"), QString::fromLatin1(key), 0), -1);
  }

  // Scan and connect: the first connection looks for the automatic layout (none yet).
  QVERIFY2(live.Connect(1), qPrintable(live.boxes.Texts().join(QLatin1Char('\n'))));
  QVERIFY(live.program->Layout_Forms->Auto_Load_Done());
  QApplication::setActiveWindow(f);
  QVERIFY(QTest::qWaitForWindowActive(f));

  // Edit a value in the parameter grid: it reaches the drive.
  const int p = Editable_Param();
  QVERIFY(p >= 0);
  {
    TParam_Grid* grid = f->Parameter_Page->StringGrid_Param_Hl;
    TParam_Grid_Model& model = *grid->Model();
    const int row = model.Row_Of_Param(p);
    QVERIFY(row >= 0);
    auto click = [&] {
      const QModelIndex index = model.index(row, 1);
      grid->scrollTo(index);
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    };
    click();
    click();
    QLineEdit* edit = f->Parameter_Page->Param_Editing->Edit();
    QVERIFY(edit->isVisible());
    const T_Def_Param& d = Param_Table().T_Pole_Param[size_t(p)];
    const int32_t v = Param_Table().Value(p, 0) == d.Range_Min + 1 ? d.Range_Min + 2 : d.Range_Min + 1;
    edit->selectAll();
    QTest::keyClicks(edit, QString::number(v));
    QTest::keyClick(edit, Qt::Key_Return);
    const T_Param_Axis& a = d.Axis_Param[0];
    QCOMPARE(int32_t(live.Drive(1).value(a.Adr_Group, a.Adr_Item).value_or(0)), v);
  }

  // Monitored values: two on the first axis, one on the second.
  const std::vector<int> first = Monitorable(0, 2), second = Monitorable(1, 1);
  QCOMPARE(int(first.size()), 2);
  QCOMPARE(int(second.size()), 1);
  for (int r : first) QVERIFY(!Add_Monitor_Param(r, 0));
  QVERIFY(!Add_Monitor_Param(second[0], 1));
  QVERIFY(Serve_Events_Until([&] { return Param_Value_Valid(Param_Table(), first[0], 0); }));

  // Panels: the message panel open, the monitor panel wider.
  f->ToolButton_Messages->click();
  QVERIFY(f->ToolButton_Messages->isChecked());
  f->Parameter_Page->Panel_Pravy->setFixedWidth(360);

  // The oscilloscope records the speed once, without trigger.
  const int speed = Param_Row("Actual speed");
  QVERIFY(speed >= 0);
  QVERIFY(Serve_Events_Until([] { return Osc_Recorder().Status_Tag() == Osc_Status_Tag::Ready; }));
  QCOMPARE(Add_Osc_Channel(speed, 0, true), 0);
  f->IceTabSet_Hl->setCurrentIndex(2);
  f->Panel_Podklad_Osc->findChild<QPushButton*>(QStringLiteral("BitBtn_Osc_Start_Record"))->click();
  QVERIFY2(live.boxes.boxes.empty(), qPrintable(live.boxes.Texts().join(QLatin1Char('\n'))));
  {
    QElapsedTimer t;
    t.start();
    while (!(Osc_Recorder().Record_Valid() && Osc_Recorder().State() == Osc_Record_State::Idle) &&
           t.elapsed() < 20000) {
      live.Drive(1).advance_clock(100);
      QTest::qWait(30);
    }
  }
  QVERIFY(Osc_Recorder().Record_Valid());
  QVERIFY(Osc_Series().Value_Point_Count() > 0);

  // The user program's file.
  auto* user_file = f->Panel_Podklad_User_Program->findChild<QLineEdit*>(QStringLiteral("Edit_User_Prog_File"));
  user_file->setText(QStringLiteral("/programs/Axis demo.krvu"));

  // A layout saved by hand.
  files_.push_back(live.folder->Path(QStringLiteral("work")));
  f->findChild<QAction*>(QStringLiteral("MenuItem_Save_Layout"))->trigger();
  const QString manual = live.folder->Path(QStringLiteral("work.layout"));
  QVERIFY(QFileInfo::exists(manual));
  {
    TIni_Document ini;
    QCOMPARE(ini.Load_From_File(manual), 0);
    QCOMPARE(ini.Read_Integer(QStringLiteral("Monitor_1"), QStringLiteral("Count"), -1), 2);
    QCOMPARE(ini.Read_Integer(QStringLiteral("Monitor_2"), QStringLiteral("Count"), -1), 1);
    QVERIFY(ini.Value_Exists(QStringLiteral("Oscilloscope"), QStringLiteral("Channels_Row_001")));
  }
  const QSize window_size = f->size();

  // Disconnect and close: the automatic layout is written.
  QVERIFY(live.Disconnect());
  QVERIFY(f->close());
  const QString auto_file = live.folder->Path(QStringLiteral("AutoSave.layout"));
  QVERIFY(QFileInfo::exists(auto_file));
  {
    QFile file(auto_file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("\xFF\xFE"));  // UTF-16 with its mark
  }
  // What a new process starts with: no lists, no record.
  Osc_Recorder().Drop_Record();
  Osc_Channels().Delete_All();
  Clear_Monitor_Grids(Monitor_Lists());
  live.program.reset();

  // The second run, in the same folder.
  live.program = std::make_unique<TProgram>();
  f = live.program->Form1;
  f->show();
  QCOMPARE(live.program->Form_Show({}), int(Exit_Running));
  QVERIFY(QTest::qWaitForWindowExposed(f));
  QApplication::setActiveWindow(f);
  // At start-up: the flags and the main window's size.
  QVERIFY(Global_Parameters().Auto_Load_Save_Forms && Global_Parameters().Auto_Load_Save_Monitors &&
          Global_Parameters().Auto_Load_Save_Osc && Global_Parameters().Auto_Load_Save_User_Prog);
  for (const char* item : Auto_Items) QVERIFY(f->findChild<QAction*>(QString::fromLatin1(item))->isChecked());
  QCOMPARE(f->size(), window_size);
  QCOMPARE(Monitor_Lists().A1.Count(), 0);
  QCOMPARE(Osc_Channels().Count(), 0);

  // The first connection restores the rest.
  QVERIFY2(live.Connect(1), qPrintable(live.boxes.Texts().join(QLatin1Char('\n'))));
  QVERIFY2(live.boxes.boxes.empty(), qPrintable(live.boxes.Texts().join(QLatin1Char('\n'))));
  QCOMPARE(Monitor_Lists().A1.Params(), first);
  QCOMPARE(Monitor_Lists().A2.Params(), second);
  QVERIFY(f->ToolButton_Messages->isChecked());
  QVERIFY(!f->Panel_Dolni_1->isHidden());
  QCOMPARE(f->Parameter_Page->Panel_Pravy->width(), 360);
  QCOMPARE(Osc_Channels().Count(), 1);
  QCOMPARE(Osc_Channels().Channel(1).Par_Array_Index, speed);
  user_file = f->Panel_Podklad_User_Program->findChild<QLineEdit*>(QStringLiteral("Edit_User_Prog_File"));
  QCOMPARE(user_file->text(), QStringLiteral("/programs/Axis demo.krvu"));
  // The monitored values are polled again.
  QVERIFY(Serve_Events_Until([&] { return Param_Value_Valid(Param_Table(), first[1], 0); }));
  QApplication::processEvents();
  QCOMPARE(f->Parameter_Page->Panel_Pravy->geometry().right(), f->TabSheet_Hl_Parametry->width() - 1);
  Save_Screenshot(f, QStringLiteral("layout_restored_1366x768"));
  QVERIFY(live.Disconnect());
  Osc_Channels().Delete_All();
  Clear_Monitor_Grids(Monitor_Lists());
}

QTEST_MAIN(tst_Program_End_To_End)
#include "tst_program_end_to_end.moc"
