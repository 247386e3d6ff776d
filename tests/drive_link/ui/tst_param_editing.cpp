// Parameters at work, end to end: the real program against two simulated
// drives. A value edited in the grid reaches the drive; a refusal shows "?"
// in red with the editor kept and Esc reads the value again; the value list
// writes its choice; the context menu adds a parameter to a monitor grid
// (whose value then follows the drive) and to the oscilloscope; the
// register picker inserts until the grid is full, with one message; grids
// kept across a reconnect are polled again; the status panels follow the
// drive's status registers and the error bubble lists the drive's errors; a
// drive value outside its list is kept through Enter and Esc in the list,
// through the late release of the press that opened the list, through the
// keys and the wheel on the closed list, through a right or middle click on
// an entry of the open list, and when the page is left with an editor open
// or hidden by a lost connection while the window is inactive; an open
// editor stays on its row while the grid scrolls, and writes its own
// parameter only; scrolling by the scroll bar, a column border, the wheel or
// the keys keeps what was typed; an editor hidden while its row is out of
// view, cut by the grid's edge or scrolled away while another window is
// active takes no key, never lies over the scroll bar, and outlasts a
// pop-up menu.
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>
#include <limits>

#include "Buff_Funkce.h"
#include "Cell_Editor_Follower.h"
#include "Choice_Gestures.h"
#include "Def_Params.h"
#include "Fixni_Monitor.h"
#include "Live_Program.h"
#include "Monitor_Func.h"
#include "Monitor_Grid.h"
#include "Monitor_Page.h"
#include "Monitoring_Funkce.h"
#include "Osc_Channel_Func.h"
#include "Osc_Control_Func.h"
#include "Param_ComboBox_Func.h"
#include "Param_Func.h"
#include "Parameter_Page.h"
#include "Param_Grid.h"
#include "Param_Grid_Editing.h"
#include "Params_Written.h"
#include "Qt_Test_Sanitizers.h"
#include "Sim_Faults.h"
#include "Sim_Status_Registers.h"
#include "Vcl_Controls.h"
#include "Vyber_Registru.h"

using namespace krv_sim;

namespace {

// A writable, per-axis parameter of the type that the drive has on both
// axes, not read in every cycle, whose limits leave room for two values.
int Find_Param(int type) {
  const T_Param_Table& t = Param_Table();
  for (int r = 0; r < t.Count(); ++r) {
    const T_Def_Param& p = t.T_Pole_Param[r];
    if (p.Unit_Type != type || p.RW_Type != 1 || p.Device_RO_Type || p.Combine || p.Monitoring_Type) continue;
    if (!Param_Value_Valid(t, r, 0) || !Param_Value_Valid(t, r, 1)) continue;
    if (int64_t(p.Range_Max) - int64_t(p.Range_Min) < 4) continue;
    if (type == Unit_Type_Code::Enum && t.T_Pole_ComboBoxu[p.Index_Do_Pom_Pole].Prvky.size() < 2) continue;
    return r;
  }
  return -1;
}

// The row of a parameter by its name.
int Param_Row(const char* name) {
  const T_Param_Table& t = Param_Table();
  for (int r = 0; r < t.Count(); ++r)
    if (t.T_Pole_Param[r].Name == QLatin1String(name)) return r;
  return -1;
}

// The parameters that the drive holds a value outside their lists for, on
// one axis each, with the text the grid shows for it.
struct TOutside_Value {
  const char* name;
  int axis;
  int32_t value;
  const char* text;
};
const TOutside_Value Outside_Values[] = {{"Motor type", 0, 9999, ">9 999<"},
                                         {"Encoder type", 1, std::numeric_limits<int32_t>::min(), ">-2 147 483 648<"}};

// The values written as a text for a failure message.
QString Listed(const std::vector<uint32_t>& v) {
  QStringList t;
  for (uint32_t x : v) t << QString::number(int32_t(x));
  return QStringLiteral("written: ") + t.join(QLatin1Char(' '));
}

// A value inside the limits other than the current one.
int32_t Other_Value(int row, int axis) {
  const T_Def_Param& p = Param_Table().T_Pole_Param[row];
  const int32_t now = Param_Table().Value(row, axis);
  return now == p.Range_Min + 1 ? p.Range_Min + 2 : p.Range_Min + 1;
}

}  // namespace

class tst_Param_Editing : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    live_ = std::make_unique<TLive_Program>();
    QVERIFY(live_->Start());
    Monitor_Lists().A1.Clear();
    Monitor_Lists().A2.Clear();
    QVERIFY2(live_->Connect(1), qPrintable(live_->boxes.Texts().join(QLatin1Char('\n'))));
    QCOMPARE(F().PageControlEx_Hl->currentWidget(), static_cast<QWidget*>(F().TabSheet_Hl_Parametry));
    // The progress window of the connect was the active one.
    QApplication::setActiveWindow(&F());
    QVERIFY(QTest::qWaitForWindowActive(&F()));
  }
  void cleanup() { live_.reset(); }

  // Two clicks open the edit box; Enter writes; a refusal keeps the editor
  // with "?" in red; Esc reads again.
  void Edit_A_Value_In_The_Grid() {
    const int p = Find_Param(Unit_Type_Code::Int32);
    QVERIFY(p >= 0);
    const T_Param_Axis& a = Param_Table().T_Pole_Param[p].Axis_Param[1];
    const int row = Model().Row_Of_Param(p);
    QVERIFY(row >= 0);
    QLineEdit* edit = Editing().Edit();
    // The first click selects, the second opens.
    Click_Cell(row, 2);
    QVERIFY(!edit->isVisible());
    Click_Cell(row, 2);
    QVERIFY(edit->isVisible());
    QVERIFY(edit->hasFocus());
    QCOMPARE(edit->palette().color(QPalette::Base), QColor(Qt::yellow));
    QCOMPARE(edit->text(), Model().Cell_Text(row, 2));
    const int32_t v = Other_Value(p, 1);
    edit->selectAll();
    QTest::keyClicks(edit, QString::number(v));
    Save_Screenshot(&F(), QStringLiteral("param_grid_editor_open_1366x768"));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!edit->isVisible());
    QCOMPARE(int32_t(live_->Drive(1).value(a.Adr_Group, a.Adr_Item).value_or(0)), v);
    QCOMPARE(Model().Cell_Text(row, 2), Value_To_Str_Grouped(v, 0, 0));
    QVERIFY(live_->boxes.boxes.empty());

    // Out of range: the message, nothing sent, the editor stays.
    live_->Drive(1).clear_write_log();
    Click_Cell(row, 2);
    QVERIFY(edit->isVisible());
    edit->setText(QString::number(int64_t(Param_Table().T_Pole_Param[p].Range_Max) + 1));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(live_->boxes.boxes.size(), size_t(1));
    QVERIFY(live_->boxes.boxes[0].text.contains(QStringLiteral(" is over range (")));
    QVERIFY(edit->isVisible());
    QVERIFY(live_->Drive(1).write_log().empty());

    // The drive refuses: "?" in red, the editor kept, no message.
    const int fault = live_->Drive(1).add_fault(status_on(a.Adr_Group, a.Adr_Item, St_Write_Refused, Cmd_Write));
    edit->setText(QString::number(v + 1));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(edit->isVisible());
    QCOMPARE(live_->boxes.boxes.size(), size_t(1));
    QCOMPARE(Model().Cell_Text(row, 2), QStringLiteral("?"));
    QCOMPARE(Param_Cell_Look(Param_Table(), p, 1), TParam_Cell_Look::Invalid);
    QCOMPARE(int32_t(live_->Drive(1).value(a.Adr_Group, a.Adr_Item).value_or(0)), v);
    QVERIFY(Link_State().Comm_Online);
    Save_Screenshot(&F(), QStringLiteral("param_grid_refused_1366x768"));
    live_->Drive(1).remove_fault(fault);
    // Esc closes the editor and reads the value again.
    QTest::keyClick(edit, Qt::Key_Escape);
    QVERIFY(!edit->isVisible());
    QVERIFY(Param_Value_Valid(Param_Table(), p, 1));
    QCOMPARE(Param_Table().Value(p, 1), v);
  }

  // A value list opens as a drop-down; a choice is written.
  void Choose_From_A_Value_List() {
    const int p = Find_Param(Unit_Type_Code::Enum);
    QVERIFY(p >= 0);
    const T_Def_Param& d = Param_Table().T_Pole_Param[p];
    const int row = Model().Row_Of_Param(p);
    // A double click: its first click selects the cell, the second opens.
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Cell_Center(row, 1));
    QComboBox* combo = Editing().Combo();
    QVERIFY(combo->isVisible());
    QVERIFY(!Editing().Edit()->isVisible());
    const auto& entries = Param_Table().T_Pole_ComboBoxu[d.Index_Do_Pom_Pole].Prvky;
    QCOMPARE(combo->count(), int(entries.size()));
    const int choice = combo->currentIndex() == 1 ? 0 : 1;
    combo->hidePopup();
    combo->setCurrentIndex(choice);
    QTest::keyClick(combo, Qt::Key_Return);
    QVERIFY(!combo->isVisible());
    const T_Param_Axis& a = d.Axis_Param[0];
    QCOMPARE(int32_t(live_->Drive(1).value(a.Adr_Group, a.Adr_Item).value_or(-1)), entries[choice].Value);
    QCOMPARE(Model().Cell_Text(row, 1), Get_ComboBox_List_Text(Param_Table(), d.Index_Do_Pom_Pole, entries[choice].Value));
  }

  // A drive value that is not in the parameter's list shows between ">" and
  // "<"; the opened list highlights nothing, and Enter closes it with nothing
  // written; Esc writes nothing either; the entry highlighted with the keys
  // is written. Both axes, with the two parameters the drive has such values
  // for.
  void A_Value_Outside_The_List_Is_Not_Replaced() {
    Set_Outside_Values();
    if (QTest::currentTestFailed()) return;
    DriveSim& drive = live_->Drive(1);
    for (const TOutside_Value& c : Outside_Values) {
      const int p = Param_Row(c.name);
      const T_Def_Param& d = Param_Table().T_Pole_Param[p];
      const T_Param_Axis& a = d.Axis_Param[c.axis];
      const int row = Model().Row_Of_Param(p);
      const int column = c.axis + 1;
      QVERIFY2(row >= 0, c.name);
      QCOMPARE(Model().Cell_Text(row, column), QString::fromUtf8(c.text));
      auto drive_value = [&] { return int32_t(drive.value(a.Adr_Group, a.Adr_Item).value_or(0)); };
      auto writes = [&] { return Writes(a); };
      QComboBox* combo = Editing().Combo();
      auto open = [&] {
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Cell_Center(row, column));
        QVERIFY2(combo->isVisible() && combo->view()->isVisible(), c.name);
        QCOMPARE(combo->currentIndex(), -1);
        QVERIFY(combo->view()->selectionModel()->selectedIndexes().isEmpty());  // nothing highlighted
      };
      drive.clear_write_log();

      // Enter with nothing highlighted: closed, nothing written.
      open();
      if (QTest::currentTestFailed()) return;
      Save_Screenshot(&F(), QStringLiteral("param_grid_value_outside_list_open_1366x768"));
      QTest::keyClick(combo->view(), Qt::Key_Return);
      QVERIFY2(!combo->isVisible(), c.name);
      QVERIFY2(writes().empty(), qPrintable(Listed(writes())));
      QCOMPARE(drive_value(), c.value);
      QCOMPARE(Param_Table().Value(p, c.axis), c.value);
      QCOMPARE(Model().Cell_Text(row, column), QString::fromUtf8(c.text));
      Save_Screenshot(&F(), QStringLiteral("param_grid_value_outside_list_after_enter_1366x768"));

      // Esc closes the list, a second Esc the editor: nothing written.
      open();
      if (QTest::currentTestFailed()) return;
      QTest::keyClick(combo->view(), Qt::Key_Escape);
      if (combo->isVisible()) QTest::keyClick(combo, Qt::Key_Escape);
      QVERIFY2(!combo->isVisible(), c.name);
      QVERIFY2(writes().empty(), qPrintable(Listed(writes())));
      QCOMPARE(drive_value(), c.value);
      QCOMPARE(Model().Cell_Text(row, column), QString::fromUtf8(c.text));

      // An entry highlighted with the keys is written.
      open();
      if (QTest::currentTestFailed()) return;
      QTest::keyClick(combo->view(), Qt::Key_Down);
      const QModelIndexList highlighted = combo->view()->selectionModel()->selectedIndexes();
      QCOMPARE(highlighted.size(), 1);
      const auto& entries = Param_Table().T_Pole_ComboBoxu[d.Index_Do_Pom_Pole].Prvky;
      const int32_t chosen = entries[size_t(highlighted[0].row())].Value;
      QTest::keyClick(combo->view(), Qt::Key_Return);
      QVERIFY2(!combo->isVisible(), c.name);
      QCOMPARE(drive_value(), chosen);
      QCOMPARE(Model().Cell_Text(row, column), Get_ComboBox_List_Text(Param_Table(), d.Index_Do_Pom_Pole, chosen));
      QVERIFY2(writes() == std::vector<uint32_t>{uint32_t(chosen)}, qPrintable(Listed(writes())));
      QVERIFY(live_->boxes.boxes.empty());
    }
  }

  // The release of the press that opened the list is no choice, however
  // late it comes: a press on the selected cell held past the double-click
  // interval, a double click whose second press is held, and a held press on
  // the box whose list was closed leave the list open with nothing
  // highlighted and nothing written. A click on an entry of the open list
  // then writes that entry.
  void The_Press_That_Opens_The_List_Chooses_Nothing() {
    Set_Outside_Values();
    if (QTest::currentTestFailed()) return;
    const int hold = QApplication::doubleClickInterval() + 300;
    enum class TGesture { Held_Press, Double_Click, Held_Press_On_Box };
    const struct {
      const char* name;
      TGesture gesture;
    } gestures[] = {{"held press on the selected cell", TGesture::Held_Press},
                    {"double click with its second press held", TGesture::Double_Click},
                    {"held press on the box with its list closed", TGesture::Held_Press_On_Box}};
    QComboBox* combo = Editing().Combo();
    QAbstractItemView* list = combo->view();
    for (const TOutside_Value& c : Outside_Values) {
      const int p = Param_Row(c.name);
      const int row = Model().Row_Of_Param(p);
      const int column = c.axis + 1;
      QVERIFY2(row >= 0, c.name);
      // The row at the top: the list opens over the box, within the screen.
      Grid()->scrollTo(Model().index(row, column), QAbstractItemView::PositionAtTop);
      live_->Drive(1).clear_write_log();
      for (const auto& g : gestures) {
        const QString what = QString::fromLatin1(c.name) + QStringLiteral(", ") + QLatin1String(g.name);
        Click_Cell(row, 0);
        const QPoint at = In_Window(row, column);
        switch (g.gesture) {
          case TGesture::Held_Press:
            Click_Cell(row, column);
            Window_Mouse(QEvent::MouseButtonPress, at, 1000);
            break;
          case TGesture::Double_Click:
            Window_Mouse(QEvent::MouseButtonPress, at, 1000);
            Window_Mouse(QEvent::MouseButtonRelease, at, 1);
            Window_Mouse(QEvent::MouseButtonPress, at, 1);
            break;
          case TGesture::Held_Press_On_Box:
            QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Cell_Center(row, column));
            Close_List(list);
            QVERIFY2(combo->isVisible() && !list->isVisible(), qPrintable(what));
            QCOMPARE(F().childAt(at), static_cast<QWidget*>(combo));
            Window_Mouse(QEvent::MouseButtonPress, at, 1000);
            break;
        }
        QVERIFY2(list->isVisible(), qPrintable(what));
        // The list lies under the pointer, with its first entry current but
        // not highlighted.
        QVERIFY2(list->rect().contains(list->mapFromGlobal(F().mapToGlobal(at))), qPrintable(what));
        QTest::qWait(hold);
        Window_Mouse(QEvent::MouseButtonRelease, at, hold);
        QString changed = Changed(c);
        QVERIFY2(changed.isEmpty(), qPrintable(what + QStringLiteral(": ") + changed));
        QVERIFY2(list->isVisible(), qPrintable(what));
        QVERIFY2(list->selectionModel()->selectedIndexes().isEmpty(), qPrintable(what));
        if (g.gesture == TGesture::Held_Press && c.axis == 0) {
          Save_Screenshot(&F(), QStringLiteral("param_grid_list_after_held_press_1366x768"));
          Save_Screenshot(list->window(), QStringLiteral("param_grid_list_after_held_press_list"));
        }
        // Esc closes the list, a second Esc the editor.
        QTest::keyClick(list, Qt::Key_Escape);
        if (combo->isVisible()) QTest::keyClick(combo, Qt::Key_Escape);
        QVERIFY2(!combo->isVisible(), qPrintable(what));
        changed = Changed(c);
        QVERIFY2(changed.isEmpty(), qPrintable(what + QStringLiteral(": ") + changed));
      }
      // A click on the selected cell opens the list; a click on an entry
      // chooses it.
      const QPoint at = In_Window(row, column);
      Window_Mouse(QEvent::MouseButtonPress, at, 1000);
      Window_Mouse(QEvent::MouseButtonRelease, at, 1);
      QVERIFY2(list->isVisible(), c.name);
      QWidget* popup = list->window();
      QTest::lastMouseTimestamp += 1000;
      const QModelIndex entry = list->model()->index(1, 0);
      QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {},
                        list->viewport()->mapTo(popup, list->visualRect(entry).center()));
      QVERIFY2(!combo->isVisible(), c.name);
      const T_Def_Param& d = Param_Table().T_Pole_Param[p];
      const int32_t chosen = Param_Table().T_Pole_ComboBoxu[d.Index_Do_Pom_Pole].Prvky[1].Value;
      const std::vector<uint32_t> written = Writes(d.Axis_Param[c.axis]);
      QVERIFY2(written == std::vector<uint32_t>{uint32_t(chosen)}, qPrintable(Listed(written)));
      QCOMPARE(Model().Cell_Text(row, column), Get_ComboBox_List_Text(Param_Table(), d.Index_Do_Pom_Pole, chosen));
    }
    QVERIFY(live_->boxes.boxes.empty());
  }

  // Only a left click on an entry of the open list chooses it. A right or a
  // middle click, on another entry or on the entry under the pointer where
  // the list dropped down (the button pressed without moving the mouse),
  // leaves the list open and writes nothing: for a value in its list and for
  // the values outside their lists. A left click then writes its entry.
  void Only_A_Left_Click_On_An_Entry_Chooses() {
    const int listed = Find_Param(Unit_Type_Code::Enum);
    QVERIFY(listed >= 0);
    Set_Outside_Values();
    if (QTest::currentTestFailed()) return;
    const QByteArray listed_name = Param_Table().T_Pole_Param[listed].Name.toLatin1();
    const int listed_row = Model().Row_Of_Param(listed);
    const QByteArray listed_text = Model().Cell_Text(listed_row, 1).toUtf8();
    const TOutside_Value values[] = {
        {listed_name.constData(), 0, Param_Table().Value(listed, 0), listed_text.constData()},
        Outside_Values[0], Outside_Values[1]};
    const struct {
      const char* name;
      Qt::MouseButton button;
    } buttons[] = {{"right", Qt::RightButton}, {"middle", Qt::MiddleButton}};
    const struct {
      const char* name;
      bool under_pointer;
    } entries[] = {{"another entry", false}, {"the entry under the pointer", true}};
    QComboBox* combo = Editing().Combo();
    QAbstractItemView* list = combo->view();
    for (const TOutside_Value& c : values) {
      const int p = Param_Row(c.name);
      const T_Def_Param& d = Param_Table().T_Pole_Param[p];
      const int row = Model().Row_Of_Param(p);
      const int column = c.axis + 1;
      QVERIFY2(row >= 0, c.name);
      // The row at the top: the list opens over the box, within the screen.
      Grid()->scrollTo(Model().index(row, column), QAbstractItemView::PositionAtTop);
      live_->Drive(1).clear_write_log();
      for (const auto& b : buttons)
        for (const auto& e : entries) {
          const QString what = QString::fromLatin1(c.name) + QStringLiteral(", ") + QLatin1String(b.name) +
                               QStringLiteral(" click on ") + QLatin1String(e.name);
          Click_Cell(row, 0);
          const QPoint at = In_Window(row, column);
          // A click selects the cell, a second opens the list under the
          // pointer; through the window, so that the second release goes to
          // the list, as the window system sends it.
          Open_List_By_Clicks(at);
          QVERIFY2(list->isVisible(), qPrintable(what));
          QWidget* popup = list->window();
          QPoint on_entry = popup->mapFromGlobal(F().mapToGlobal(at));
          if (!e.under_pointer) {
            const int other = combo->currentIndex() == 1 ? 0 : 1;
            on_entry = list->viewport()->mapTo(popup, list->visualRect(list->model()->index(other, 0)).center());
          }
          QVERIFY2(list->indexAt(list->viewport()->mapFrom(popup, on_entry)).isValid(), qPrintable(what));
          Look_At_List();
          QVERIFY2(list->isVisible(), qPrintable(what));
          QTest::lastMouseTimestamp += 1000;
          QTest::mouseMove(popup->windowHandle(), on_entry);
          QTest::mouseClick(popup->windowHandle(), b.button, {}, on_entry);
          QString changed = Changed(c);
          QVERIFY2(changed.isEmpty(), qPrintable(what + QStringLiteral(": ") + changed));
          QVERIFY2(combo->isVisible() && list->isVisible(), qPrintable(what));
          if (b.button == Qt::RightButton && !e.under_pointer && p == listed) {
            Save_Screenshot(&F(), QStringLiteral("param_grid_list_after_right_click_1366x768"));
            Save_Screenshot(popup, QStringLiteral("param_grid_list_after_right_click_list"));
          }
          // Esc closes the list, a second Esc the editor.
          Close_List(list);
          if (combo->isVisible()) QTest::keyClick(combo, Qt::Key_Escape);
          QVERIFY2(!combo->isVisible(), qPrintable(what));
          changed = Changed(c);
          QVERIFY2(changed.isEmpty(), qPrintable(what + QStringLiteral(": ") + changed));
        }
      // A left click on an entry writes it.
      Click_Cell(row, 0);
      Open_List_By_Clicks(In_Window(row, column));
      QVERIFY2(list->isVisible(), c.name);
      QWidget* popup = list->window();
      const int chosen_entry = combo->currentIndex() == 1 ? 0 : 1;
      const QPoint on_entry =
          list->viewport()->mapTo(popup, list->visualRect(list->model()->index(chosen_entry, 0)).center());
      Look_At_List();
      QTest::lastMouseTimestamp += 1000;
      QTest::mouseMove(popup->windowHandle(), on_entry);
      QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, on_entry);
      QVERIFY2(!combo->isVisible(), c.name);
      const int32_t chosen = Param_Table().T_Pole_ComboBoxu[d.Index_Do_Pom_Pole].Prvky[size_t(chosen_entry)].Value;
      const std::vector<uint32_t> written = Writes(d.Axis_Param[c.axis]);
      QVERIFY2(written == std::vector<uint32_t>{uint32_t(chosen)}, qPrintable(Listed(written)));
      QCOMPARE(Model().Cell_Text(row, column), Get_ComboBox_List_Text(Param_Table(), d.Index_Do_Pom_Pole, chosen));
      if (QApplication::activeWindow() != &F()) QApplication::setActiveWindow(&F());
    }
    QVERIFY(live_->boxes.boxes.empty());
  }

  // While the list is closed, no key and no wheel notch chooses an entry:
  // the keys that would move to another entry open the list, the wheel goes
  // to the grid; nothing is written.
  void Keys_And_Wheel_On_A_Closed_List_Write_Nothing() {
    Set_Outside_Values();
    if (QTest::currentTestFailed()) return;
    const struct {
      const char* name;
      Qt::Key key;   // Qt::Key_unknown: typed or wheel
      bool typed;    // the first letter of the second entry
      int wheel;     // a notch up (120) or down (-120)
    } inputs[] = {{"Home", Qt::Key_Home, false, 0},        {"End", Qt::Key_End, false, 0},
                  {"Page Up", Qt::Key_PageUp, false, 0},   {"Page Down", Qt::Key_PageDown, false, 0},
                  {"Up", Qt::Key_Up, false, 0},            {"Down", Qt::Key_Down, false, 0},
                  {"letter", Qt::Key_unknown, true, 0},    {"wheel up", Qt::Key_unknown, false, 120},
                  {"wheel down", Qt::Key_unknown, false, -120}};
    QComboBox* combo = Editing().Combo();
    QAbstractItemView* list = combo->view();
    for (const TOutside_Value& c : Outside_Values) {
      const int p = Param_Row(c.name);
      const T_Def_Param& d = Param_Table().T_Pole_Param[p];
      const int row = Model().Row_Of_Param(p);
      const int column = c.axis + 1;
      QVERIFY2(row >= 0, c.name);
      const QString letter = Param_Table().T_Pole_ComboBoxu[d.Index_Do_Pom_Pole].Prvky[1].Text.left(1).toLower();
      QVERIFY(!letter.isEmpty());
      live_->Drive(1).clear_write_log();
      for (const auto& in : inputs) {
        const QString what = QString::fromLatin1(c.name) + QStringLiteral(", ") + QLatin1String(in.name);
        // Opened, then the list closed with Esc: the box keeps the focus.
        QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Cell_Center(row, column));
        QVERIFY2(list->isVisible(), qPrintable(what));
        Close_List(list);
        QVERIFY2(combo->isVisible() && !list->isVisible() && combo->hasFocus(), qPrintable(what));
        if (in.wheel) {
          QScrollBar* bar = Grid()->verticalScrollBar();
          const int scrolled = bar->value();
          Wheel_At(In_Window(row, column), in.wheel);
          const QString changed = Changed(c);
          QVERIFY2(changed.isEmpty(), qPrintable(what + QStringLiteral(": ") + changed));
          QVERIFY2(!list->isVisible(), qPrintable(what));
          // The grid took the notch; the box stays on its row.
          if (in.wheel < 0 && scrolled < bar->maximum()) QVERIFY2(bar->value() > scrolled, qPrintable(what));
          QVERIFY2(combo->isVisible() == Row_In_View(row) && (!combo->isVisible() || Over_Cell(combo, row, column)),
                   qPrintable(what));
          bar->setValue(scrolled);
          QVERIFY2(combo->isVisible() && Over_Cell(combo, row, column) && combo->hasFocus(), qPrintable(what));
        } else {
          if (in.typed)
            QTest::keyClicks(combo, letter);
          else
            QTest::keyClick(combo, in.key);
          const QString changed = Changed(c);
          QVERIFY2(changed.isEmpty(), qPrintable(what + QStringLiteral(": ") + changed));
          QVERIFY2(list->isVisible(), qPrintable(what));
          QVERIFY2(list->selectionModel()->selectedIndexes().isEmpty(), qPrintable(what));
          if (in.key == Qt::Key_End && c.axis == 0)
            Save_Screenshot(list->window(), QStringLiteral("param_grid_list_opened_by_end"));
          Close_List(list);
        }
        QCOMPARE(combo->currentIndex(), -1);
        QString changed = Changed(c);
        QVERIFY2(changed.isEmpty(), qPrintable(what + QStringLiteral(": ") + changed));
        QTest::keyClick(combo, Qt::Key_Escape);
        QVERIFY2(!combo->isVisible(), qPrintable(what));
        changed = Changed(c);
        QVERIFY2(changed.isEmpty(), qPrintable(what + QStringLiteral(": ") + changed));
      }
    }
    QVERIFY(live_->boxes.boxes.empty());
  }

  // Leaving the page closes the editor unwritten: the value list with its
  // list open or closed, and the edit box (Ctrl) over the same cell. Back
  // from the oscilloscope page no editor lies over the cell, and a wheel
  // notch over the cell writes nothing.
  void Leaving_The_Page_Closes_The_Editor() {
    Set_Outside_Values();
    if (QTest::currentTestFailed()) return;
    enum class TOpen { List, Closed_List, Edit_Box };
    const struct {
      const char* name;
      TOpen open;
    } states[] = {{"list open", TOpen::List}, {"list closed", TOpen::Closed_List}, {"edit box", TOpen::Edit_Box}};
    QComboBox* combo = Editing().Combo();
    QAbstractItemView* list = combo->view();
    QLineEdit* edit = Editing().Edit();
    for (const TOutside_Value& c : Outside_Values) {
      const int p = Param_Row(c.name);
      const int row = Model().Row_Of_Param(p);
      const int column = c.axis + 1;
      QVERIFY2(row >= 0, c.name);
      live_->Drive(1).clear_write_log();
      for (const auto& s : states) {
        const QString what = QString::fromLatin1(c.name) + QStringLiteral(", ") + QLatin1String(s.name);
        if (s.open == TOpen::Edit_Box) {
          QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, Qt::ControlModifier, Cell_Center(row, column));
          QVERIFY2(edit->isVisible() && edit->hasFocus() && !combo->isVisible(), qPrintable(what));
        } else {
          QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Cell_Center(row, column));
          QVERIFY2(list->isVisible(), qPrintable(what));
          if (s.open == TOpen::Closed_List) Close_List(list);
          QVERIFY2(combo->isVisible() && list->isVisible() == (s.open == TOpen::List), qPrintable(what));
        }
        Click_Tab(2);
        QCOMPARE(F().PageControlEx_Hl->currentWidget(), static_cast<QWidget*>(F().TabSheet_Hl_Osciloskop));
        Click_Tab(1);
        QCOMPARE(F().PageControlEx_Hl->currentWidget(), static_cast<QWidget*>(F().TabSheet_Hl_Parametry));
        if (c.axis == 0 && s.open == TOpen::List)
          Save_Screenshot(&F(), QStringLiteral("param_grid_back_from_oscilloscope_1366x768"));
        QVERIFY2(!combo->isVisible() && !list->isVisible() && !edit->isVisible(), qPrintable(what));
        QString changed = Changed(c);
        QVERIFY2(changed.isEmpty(), qPrintable(what + QStringLiteral(": ") + changed));
        Wheel_At(In_Window(row, column), -120);
        Wheel_At(In_Window(row, column), 120);
        changed = Changed(c);
        QVERIFY2(changed.isEmpty(), qPrintable(what + QStringLiteral(": ") + changed));
      }
    }
    QVERIFY(live_->boxes.boxes.empty());
  }

  // Scrolling the grid while an editor is open keeps the editor on its own
  // row, for the value list of Reference source Ax.1 (its list closed with
  // Esc, the wheel over the box) and for the edit box (the wheel over the
  // grid beside it). Three notches take the row out of view: the editor
  // hides, and only the grid lies where it was; three back bring it back
  // over its cell with the focus, and what it writes goes to its own
  // parameter. One notch moves it with its row, and what it writes goes to
  // its own parameter, not to the one now where it was. A click where the
  // hidden editor was only selects that cell and closes the editor; leaving
  // the page while it is hidden closes it too. The drive's write record
  // holds no write to any other parameter.
  void The_Editor_Stays_On_Its_Row_When_The_Grid_Scrolls() {
    enum class TAfter { Write, Click_Where_It_Was, Leave_The_Page };
    const struct {
      const char* name;
      int notches;  // down; the row at the top for 3, in the middle for 1
      TAfter after;
    } scrolls[] = {{"three notches and back, then a write", 3, TAfter::Write},
                   {"one notch, then a write", 1, TAfter::Write},
                   {"three notches, then a click where it was", 3, TAfter::Click_Where_It_Was},
                   {"three notches, then the page left and back", 3, TAfter::Leave_The_Page}};
    const struct {
      const char* name;
      int param;
      int axis;
      bool list;
    } editors[] = {{"Reference source Ax.1", Param_Row("Reference source"), 0, true},
                   {"an edit box", Find_Param(Unit_Type_Code::Int32), 1, false}};
    QComboBox* combo = Editing().Combo();
    QLineEdit* edit = Editing().Edit();
    QScrollBar* bar = Grid()->verticalScrollBar();
    for (const auto& e : editors)
      for (const auto& sc : scrolls) {
        const QString what = QLatin1String(e.name) + QStringLiteral(", ") + QLatin1String(sc.name);
        QVERIFY2(e.param >= 0, qPrintable(what));
        const T_Def_Param& d = Param_Table().T_Pole_Param[e.param];
        const int row = Model().Row_Of_Param(e.param);
        const int column = e.axis + 1;
        QVERIFY2(row >= 0 && Param_Value_Valid(Param_Table(), e.param, e.axis), qPrintable(what));
        QWidget* box = e.list ? static_cast<QWidget*>(combo) : edit;
        Grid()->scrollTo(Model().index(row, column),
                         sc.notches == 3 ? QAbstractItemView::PositionAtTop : QAbstractItemView::PositionAtCenter);
        QApplication::processEvents();
        if (e.list) {
          QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Cell_Center(row, column));
          QVERIFY2(combo->view()->isVisible(), qPrintable(what));
          Close_List(combo->view());
        } else {
          QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Cell_Center(row, column));
        }
        QVERIFY2(box->isVisible() && box->hasFocus() && Over_Cell(box, row, column), qPrintable(what));
        live_->Drive(1).clear_write_log();
        // The notches: over the box, or over the name beside it.
        const QPoint at = e.list ? box->mapTo(&F(), box->rect().center())
                                 : Grid()->viewport()->mapTo(&F(), Grid()->visualRect(Model().index(row, 0)).center());
        const QPoint was = box->mapTo(&F(), box->rect().center());
        const int top = bar->value();
        for (int n = 0; n < sc.notches; ++n) Wheel_At(at, -120);
        QCOMPARE(bar->value(), top + sc.notches * QApplication::wheelScrollLines());
        // What lies where the box was now: another parameter's row.
        const QModelIndex under = Grid()->indexAt(Grid()->viewport()->mapFrom(&F(), was));
        QVERIFY2(under.isValid() && under.row() != row, qPrintable(what));
        if (sc.notches == 3) {
          QVERIFY2(!Row_In_View(row) && !box->isVisible(), qPrintable(what));
          QVERIFY2(Grid()->viewport()->isAncestorOf(F().childAt(was)) || F().childAt(was) == Grid()->viewport(),
                   qPrintable(what));
          if (e.list) Save_Screenshot(&F(), QStringLiteral("param_grid_list_box_row_scrolled_out_1366x768"));
        } else {
          QVERIFY2(box->isVisible() && box->hasFocus() && Over_Cell(box, row, column), qPrintable(what));
          if (e.list) Save_Screenshot(&F(), QStringLiteral("param_grid_list_box_moved_with_its_row_1366x768"));
        }
        switch (sc.after) {
          case TAfter::Write: {
            if (sc.notches == 3) {
              for (int n = 0; n < sc.notches; ++n) Wheel_At(at, 120);
              QCOMPARE(bar->value(), top);
              QVERIFY2(box->isVisible() && box->hasFocus() && Over_Cell(box, row, column), qPrintable(what));
            }
            int32_t value = 0;
            if (e.list) {
              // A click on the box where it is now opens its list; an entry chosen.
              const int entry = (combo->currentIndex() + 1) % combo->count();
              value = Param_Table().T_Pole_ComboBoxu[d.Index_Do_Pom_Pole].Prvky[size_t(entry)].Value;
              QTest::lastMouseTimestamp += 1000;
              QTest::mouseClick(F().windowHandle(), Qt::LeftButton, {}, box->mapTo(&F(), box->rect().center()));
              QVERIFY2(combo->view()->isVisible(), qPrintable(what));
              Click_Entry(combo, Qt::LeftButton);
            } else {
              value = Other_Value(e.param, e.axis);
              edit->selectAll();
              QTest::keyClicks(edit, QString::number(value));
              QTest::keyClick(edit, Qt::Key_Return);
            }
            QVERIFY2(!box->isVisible(), qPrintable(what));
            const std::vector<uint32_t> written = Writes(d.Axis_Param[e.axis]);
            QVERIFY2(written == std::vector<uint32_t>{uint32_t(value)}, qPrintable(what + QLatin1Char(' ') + Listed(written)));
            break;
          }
          case TAfter::Click_Where_It_Was:
            // The first click on another cell: it is selected, the editor closes.
            QTest::lastMouseTimestamp += 1000;
            QTest::mouseClick(F().windowHandle(), Qt::LeftButton, {}, was);
            QCOMPARE(Grid()->currentIndex().row(), under.row());
            break;
          case TAfter::Leave_The_Page:
            Click_Tab(2);
            QCOMPARE(F().PageControlEx_Hl->currentWidget(), static_cast<QWidget*>(F().TabSheet_Hl_Osciloskop));
            Click_Tab(1);
            QCOMPARE(F().PageControlEx_Hl->currentWidget(), static_cast<QWidget*>(F().TabSheet_Hl_Parametry));
            break;
        }
        if (sc.after != TAfter::Write) {
          bar->setValue(top);
          QVERIFY2(!combo->isVisible() && !edit->isVisible(), qPrintable(what));
          QVERIFY2(Writes(d.Axis_Param[e.axis]).empty(), qPrintable(what));
        }
        // No other parameter was written.
        QStringList others = Params_Written(live_->Drive(1));
        others.removeAll(d.Name + QStringLiteral(" Ax.%1").arg(e.axis + 1));
        QVERIFY2(others.isEmpty(), qPrintable(what + QStringLiteral(": written ") + others.join(QStringLiteral(", "))));
        if (QApplication::activeWindow() != &F()) QApplication::setActiveWindow(&F());
      }
    QVERIFY(live_->boxes.boxes.empty());
  }

  // A hidden editor takes no key. The edit box of Pole pairs Ax.1 with a
  // value typed and the value list of Motor type Ax.1 (its list closed with
  // Esc) are scrolled out of view while another window is active: by three
  // wheel notches over the grid, or by the main window made smaller. Back in
  // the main window, the grid has the focus and the keys: a digit and Enter
  // write nothing, Down drops no list down. Scrolled back (the window made
  // larger again while the other window is active), the editor is over its
  // cell again with what was typed and the focus, and Esc closes it. Nothing
  // is written.
  void A_Hidden_Editor_Takes_No_Key() {
    enum class TAway { Wheel, Smaller_Window };
    const struct {
      const char* name;
      const char* param;
      bool list;
      TAway away;
    } cases[] = {{"Pole pairs Ax.1, the wheel", "Pole pairs", false, TAway::Wheel},
                 {"Pole pairs Ax.1, the window made smaller", "Pole pairs", false, TAway::Smaller_Window},
                 {"Motor type Ax.1, the wheel", "Motor type", true, TAway::Wheel},
                 {"Motor type Ax.1, the window made smaller", "Motor type", true, TAway::Smaller_Window}};
    QComboBox* combo = Editing().Combo();
    QAbstractItemView* list = combo->view();
    QLineEdit* edit = Editing().Edit();
    QScrollBar* bar = Grid()->verticalScrollBar();
    const QSize size = F().size();
    for (const auto& c : cases) {
      const QString what = QLatin1String(c.name);
      const int p = Param_Row(c.param);
      const int row = Model().Row_Of_Param(p);
      QVERIFY2(p >= 0 && row >= 0, qPrintable(what));
      QWidget* box = c.list ? static_cast<QWidget*>(combo) : edit;
      // The window made smaller takes the rows at the bottom out of view.
      Grid()->scrollTo(Model().index(row, 1), c.away == TAway::Wheel ? QAbstractItemView::PositionAtTop
                                                                      : QAbstractItemView::PositionAtBottom);
      QApplication::processEvents();
      QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->visualRect(Model().index(row, 1)).center());
      if (c.list) {
        QVERIFY2(list->isVisible(), qPrintable(what));
        Close_List(list);
      }
      QVERIFY2(box->isVisible() && box->hasFocus() && Over_Cell(box, row, 1), qPrintable(what));
      const QString typed = QString::number(Other_Value(p, 0));
      if (!c.list) {
        edit->selectAll();
        QTest::keyClicks(edit, typed);
      }
      const int entry = combo->currentIndex();
      live_->Drive(1).clear_write_log();
      const QPoint name = Grid()->viewport()->mapTo(&F(), Grid()->visualRect(Model().index(row, 0)).center());
      const int top = bar->value();
      {
        QWidget other;
        other.setObjectName(QStringLiteral("Other_Program"));
        Activate_Other(other);
        if (c.away == TAway::Wheel) {
          for (int n = 0; n < 3; ++n) Wheel_At(name, -120);
        } else {
          F().resize(size.width(), size.height() - 300);
          QApplication::processEvents();
        }
        QVERIFY2(!Row_In_View(row) && !box->isVisible(), qPrintable(what));
      }
      Activate_Main();
      // The grid has the window's focus, not the hidden editor nor a button.
      QVERIFY2(F().focusWidget() == Grid(), qPrintable(what + QStringLiteral(": the focus on ") +
                                                      (F().focusWidget() ? F().focusWidget()->objectName() : QString())));
      if (c.list) {
        Window_Key(Qt::Key_Down);
      } else {
        QTest::keyClick(F().windowHandle(), '5');
        QApplication::processEvents();
      }
      if (c.list && c.away == TAway::Wheel)
        Save_Screenshot(&F(), QStringLiteral("param_grid_hidden_list_box_after_down_1366x768"));
      Window_Key(Qt::Key_Return);
      QVERIFY2(!box->isVisible() && !list->isVisible(), qPrintable(what));
      QStringList written = Params_Written(live_->Drive(1));
      QVERIFY2(written.isEmpty(), qPrintable(what + QStringLiteral(": written ") + written.join(QStringLiteral(", "))));
      // Scrolled back (the window made larger again while the other window is
      // active): the editor as it was, with the focus.
      if (c.away == TAway::Smaller_Window) {
        QWidget other;
        Activate_Other(other);
        F().resize(size);
        QApplication::processEvents();
        bar->setValue(top);
        QApplication::processEvents();
        QVERIFY2(box->isVisible(), qPrintable(what));
      }
      Activate_Main();
      F().resize(size);
      QApplication::processEvents();
      bar->setValue(top);
      QApplication::processEvents();
      QVERIFY2(box->isVisible() && box->hasFocus() && Over_Cell(box, row, 1), qPrintable(what));
      if (c.list)
        QCOMPARE(combo->currentIndex(), entry);
      else
        QCOMPARE(edit->text(), typed);
      if (!c.list && c.away == TAway::Wheel)
        Save_Screenshot(&F(), QStringLiteral("param_grid_edit_box_scrolled_back_1366x768"));
      Window_Key(Qt::Key_Escape);
      if (list->isVisible()) Close_List(list);
      QVERIFY2(!box->isVisible(), qPrintable(what));
      written = Params_Written(live_->Drive(1));
      QVERIFY2(written.isEmpty(), qPrintable(what + QStringLiteral(": written ") + written.join(QStringLiteral(", "))));
    }
    QVERIFY(live_->boxes.boxes.empty());
  }

  // No editor lies over the grid's vertical scroll bar or takes keys while
  // its cell is cut by the grid's right edge. Value Ax.2 narrowed and the
  // Name column widened until Value Ax.2 ends just inside the view: the
  // value list of Motor type Ax.2, wider than its cell, is cut at the view's
  // edge; the grid scrolled by a row while its list is open moves the box
  // with its row and closes the list. The Name column widened until Value Ax.2 sticks out: the edit box
  // of Pole pairs Ax.2, opened with its cell scrolled into view and a value
  // typed, hides when the grid is scrolled back to the left, and the keys
  // typed go to the grid; scrolled right again, it shows with what was typed
  // and the focus, and Enter writes that value.
  void No_Editor_Lies_Over_The_Scroll_Bar() {
    QScrollBar* across = Grid()->horizontalScrollBar();
    QComboBox* combo = Editing().Combo();
    QLineEdit* edit = Editing().Edit();
    const std::vector<int> widths = {Grid()->columnWidth(0), Grid()->columnWidth(1), Grid()->columnWidth(2)};
    // The width of the view once the Name column is wide (with the
    // horizontal scroll bar).
    Grid()->setColumnWidth(0, 2000);
    QApplication::processEvents();
    const int view = Grid()->viewport()->width();

    const int motor = Model().Row_Of_Param(Param_Row("Motor type"));
    QVERIFY(motor >= 0);
    Grid()->scrollTo(Model().index(motor, 0));
    Grid()->setColumnWidth(2, 60);
    Grid()->setColumnWidth(0, view - widths[1] - 60 - 2);
    across->setValue(0);
    QApplication::processEvents();
    QCOMPARE(Grid()->viewport()->width(), view);
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Cell_Center(motor, 2));
    QVERIFY(combo->isVisible() && combo->view()->isVisible());
    QCOMPARE(across->value(), 0);
    // The box sizes itself to its contents a moment after its list was
    // filled (Qt's timer, which a slow machine lets run before the next
    // step): it stays cut to the view.
    QTest::qWait(50);
    combo->adjustSize();
    QApplication::processEvents();
    QVERIFY2(In_View(combo), qPrintable(QStringLiteral("the box %1 wide once sized to its contents").arg(combo->width())));
    // The grid scrolled by a row while the list is open (as a change of the
    // rows does): the box moves with its row, its list closes.
    QScrollBar* down = Grid()->verticalScrollBar();
    down->setValue(down->value() + 1);
    QApplication::processEvents();
    QVERIFY(combo->isVisible() && Over_Cell(combo, motor, 2));
    QVERIFY2(!combo->view()->isVisible(), "the list lies where its box was");
    if (QApplication::activeWindow() != &F()) Activate_Main();
    QVERIFY(combo->isVisible() && combo->hasFocus());
    QVERIFY2(In_View(combo), qPrintable(QStringLiteral("the box at %1, %2 wide; the view %3 wide")
                                            .arg(Grid()->viewport()->mapFrom(combo->parentWidget(), combo->pos()).x())
                                            .arg(combo->width())
                                            .arg(view)));
    Save_Screenshot(&F(), QStringLiteral("param_grid_list_box_at_the_right_edge_1366x768"));
    QTest::keyClick(combo, Qt::Key_Escape);
    QVERIFY(!combo->isVisible());

    const int p = Param_Row("Pole pairs");
    const int row = Model().Row_Of_Param(p);
    QVERIFY(row >= 0);
    Grid()->setColumnWidth(2, widths[2]);
    Grid()->setColumnWidth(0, view - widths[1] - widths[2] / 2);
    across->setValue(0);
    QApplication::processEvents();
    QVERIFY(Grid()->visualRect(Model().index(row, 2)).right() >= view);
    live_->Drive(1).clear_write_log();
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Cell_Center(row, 2));
    const int shown = across->value();
    QVERIFY(shown > 0);
    QVERIFY(edit->isVisible() && edit->hasFocus() && Over_Cell(edit, row, 2) && In_View(edit));
    const int32_t v = Other_Value(p, 1);
    edit->selectAll();
    QTest::keyClicks(edit, QString::number(v));
    across->setValue(0);
    QApplication::processEvents();
    Save_Screenshot(&F(), QStringLiteral("param_grid_edit_box_cut_by_the_right_edge_1366x768"));
    QVERIFY2(!edit->isVisible(), "the box of the cell cut by the grid's right edge is hidden");
    QTest::keyClick(F().windowHandle(), '5');
    QApplication::processEvents();
    QCOMPARE(edit->text(), QString::number(v));
    across->setValue(shown);
    QApplication::processEvents();
    QVERIFY(edit->isVisible() && edit->hasFocus() && Over_Cell(edit, row, 2) && In_View(edit));
    Window_Key(Qt::Key_Return);
    QVERIFY(!edit->isVisible());
    const std::vector<uint32_t> written = Writes(Param_Table().T_Pole_Param[p].Axis_Param[1]);
    QVERIFY2(written == std::vector<uint32_t>{uint32_t(v)}, qPrintable(Listed(written)));
    for (int column = 0; column < 3; ++column) Grid()->setColumnWidth(column, widths[size_t(column)]);
    QVERIFY(live_->boxes.boxes.empty());
  }

  // Scrolling by any means keeps the open edit box of Pole pairs Ax.1 with
  // what was typed: a click on the scroll bar's down arrow (the row stays in
  // view), a click on its track (a page down, the row out of view, then
  // back), a drag of the Name column's border, three wheel notches and Page
  // Up on the grid (whose keys scroll it while the editor is hidden). The
  // editor is then over its cell with the focus, and Enter through the
  // window writes what was typed, to Pole pairs Ax.1 only.
  void Scrolling_Keeps_What_Was_Typed() {
    enum class TScroll { Arrow, Track, Column_Border, Wheel_And_Page_Up };
    const struct {
      const char* name;
      TScroll scroll;
    } cases[] = {{"a click on the scroll bar's down arrow", TScroll::Arrow},
                 {"a click on the scroll bar's track", TScroll::Track},
                 {"a drag of the Name column's border", TScroll::Column_Border},
                 {"three wheel notches, then Page Up", TScroll::Wheel_And_Page_Up}};
    const int p = Param_Row("Pole pairs");
    const int row = Model().Row_Of_Param(p);
    QVERIFY(row >= 0);
    const T_Def_Param& d = Param_Table().T_Pole_Param[p];
    QLineEdit* edit = Editing().Edit();
    QScrollBar* bar = Grid()->verticalScrollBar();
    QHeaderView* header = Grid()->horizontalHeader();
    const int name_width = Grid()->columnWidth(0);
    for (const auto& c : cases) {
      const QString what = QLatin1String(c.name);
      Grid()->scrollTo(Model().index(row, 1), c.scroll == TScroll::Wheel_And_Page_Up
                                                  ? QAbstractItemView::PositionAtTop
                                                  : QAbstractItemView::PositionAtCenter);
      QApplication::processEvents();
      QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->visualRect(Model().index(row, 1)).center());
      QVERIFY2(edit->isVisible() && edit->hasFocus(), qPrintable(what));
      const int32_t v = Other_Value(p, 0);
      edit->selectAll();
      QTest::keyClicks(edit, QString::number(v));
      live_->Drive(1).clear_write_log();
      const int top = bar->value();
      switch (c.scroll) {
        case TScroll::Arrow:
          Spontaneous_Mouse_Click(bar, QPoint(bar->width() / 2, bar->height() - bar->width() / 2));
          QVERIFY2(bar->value() == top + 1 && Row_In_View(row), qPrintable(what));
          break;
        case TScroll::Track:
          Spontaneous_Mouse_Click(bar, QPoint(bar->width() / 2, bar->height() - bar->width() - 4));
          QVERIFY2(bar->value() > top && !Row_In_View(row) && !edit->isVisible(), qPrintable(what));
          bar->setValue(top);
          break;
        case TScroll::Column_Border: {
          const QPoint border(header->sectionViewportPosition(0) + header->sectionSize(0) - 1, header->height() / 2);
          Spontaneous_Mouse(header->viewport(), QEvent::MouseButtonPress, border, Qt::LeftButton);
          Spontaneous_Mouse(header->viewport(), QEvent::MouseMove, border + QPoint(40, 0), Qt::LeftButton);
          Spontaneous_Mouse(header->viewport(), QEvent::MouseButtonRelease, border + QPoint(40, 0), Qt::NoButton);
          QVERIFY2(Grid()->columnWidth(0) == name_width + 40, qPrintable(what));
          break;
        }
        case TScroll::Wheel_And_Page_Up: {
          const QPoint name = Grid()->viewport()->mapTo(&F(), Grid()->visualRect(Model().index(row, 0)).center());
          for (int n = 0; n < 3; ++n) Wheel_At(name, -120);
          QVERIFY2(!Row_In_View(row) && !edit->isVisible() && Grid()->hasFocus(), qPrintable(what));
          Window_Key(Qt::Key_PageUp);
          QVERIFY2(bar->value() < top + 3 * QApplication::wheelScrollLines(), qPrintable(what));
          break;
        }
      }
      QApplication::processEvents();
      QVERIFY2(edit->isVisible() && edit->hasFocus() && Over_Cell(edit, row, 1), qPrintable(what));
      QCOMPARE(edit->text(), QString::number(v));
      if (c.scroll == TScroll::Column_Border)
        Save_Screenshot(&F(), QStringLiteral("param_grid_edit_box_after_a_column_border_drag_1366x768"));
      Window_Key(Qt::Key_Return);
      QVERIFY2(!edit->isVisible(), qPrintable(what));
      const std::vector<uint32_t> written = Writes(d.Axis_Param[0]);
      QVERIFY2(written == std::vector<uint32_t>{uint32_t(v)}, qPrintable(what + QLatin1Char(' ') + Listed(written)));
      QStringList others = Params_Written(live_->Drive(1));
      others.removeAll(d.Name + QStringLiteral(" Ax.1"));
      QVERIFY2(others.isEmpty(), qPrintable(what + QStringLiteral(": written ") + others.join(QStringLiteral(", "))));
      Grid()->setColumnWidth(0, name_width);
    }
    QVERIFY(live_->boxes.boxes.empty());
  }

  // The editor of the last row, cut by the grid's bottom edge, is hidden and
  // takes no key; the grid scrolled by a row shows it whole, with what was
  // typed and the focus. A pop-up opening while the row is scrolled away
  // (the grid's context menu, the main window's layout menu) leaves the
  // editor and what was typed: scrolled back, it is there with the focus.
  void A_Cut_Row_Hides_Its_Editor_And_A_Pop_Up_Keeps_It() {
    const int p = Param_Row("Pole pairs");
    const int row = Model().Row_Of_Param(p);
    QVERIFY(row >= 0);
    QLineEdit* edit = Editing().Edit();
    QScrollBar* bar = Grid()->verticalScrollBar();
    const QSize size = F().size();
    // A window height at which a scroll position cuts the row at the bottom.
    int cut_at = -1;
    for (int less = 0; less < 2 * Grid()->rowHeight(row) && cut_at < 0; ++less) {
      F().resize(size.width(), size.height() - less);
      QApplication::processEvents();
      for (int v = bar->minimum(); v <= bar->maximum() && cut_at < 0; ++v) {
        bar->setValue(v);
        const QRect r = Grid()->visualRect(Model().index(row, 1));
        if (r.top() < Grid()->viewport()->height() && r.bottom() >= Grid()->viewport()->height()) cut_at = v;
      }
    }
    QVERIFY(cut_at > bar->minimum());
    bar->setValue(cut_at + 1);
    QApplication::processEvents();
    QVERIFY(Row_In_View(row));
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->visualRect(Model().index(row, 1)).center());
    QVERIFY(edit->isVisible() && edit->hasFocus());
    const QString typed = QString::number(Other_Value(p, 0));
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    live_->Drive(1).clear_write_log();
    bar->setValue(cut_at);
    QApplication::processEvents();
    Save_Screenshot(&F(), QStringLiteral("param_grid_edit_box_of_a_cut_row_1366x768"));
    QVERIFY2(!edit->isVisible(), "the editor of the row cut by the bottom edge is hidden");
    QTest::keyClick(F().windowHandle(), '5');
    QApplication::processEvents();
    QCOMPARE(edit->text(), typed);
    bar->setValue(cut_at + 1);
    QApplication::processEvents();
    QVERIFY(edit->isVisible() && edit->hasFocus() && Over_Cell(edit, row, 1));

    QMenu* menus[] = {F().Parameter_Page->PopupMenu_Parametry, F().PopupMenu_Layout};
    for (QMenu* menu : menus) {
      const QString what = menu->objectName();
      bar->setValue(cut_at);
      QApplication::processEvents();
      QVERIFY2(!edit->isVisible() && Grid()->hasFocus(), qPrintable(what));
      menu->popup(Grid()->viewport()->mapToGlobal(QPoint(20, 20)));
      QVERIFY2(QTest::qWaitForWindowExposed(menu), qPrintable(what));
      QTest::keyClick(menu, Qt::Key_Escape);
      QApplication::processEvents();
      QVERIFY2(!menu->isVisible(), qPrintable(what));
      Activate_Main();
      bar->setValue(cut_at + 1);
      QApplication::processEvents();
      QVERIFY2(edit->isVisible() && edit->hasFocus() && Over_Cell(edit, row, 1), qPrintable(what));
      QCOMPARE(edit->text(), typed);
    }
    Window_Key(Qt::Key_Escape);
    QVERIFY(!edit->isVisible());
    const QStringList written = Params_Written(live_->Drive(1));
    QVERIFY2(written.isEmpty(), qPrintable(written.join(QStringLiteral(", "))));
    F().resize(size);
    QVERIFY(live_->boxes.boxes.empty());
  }

  // The program hides the page while the main window is inactive (a lost
  // connection shows the connection page): no focus-out reaches the open
  // edit box, and it closes with its page, unwritten. Back online, no editor
  // lies over the cell and nothing was written.
  void Hiding_The_Page_Closes_The_Editor_Of_An_Inactive_Window() {
    const int p = Find_Param(Unit_Type_Code::Int32);
    QVERIFY(p >= 0);
    const T_Param_Axis& a = Param_Table().T_Pole_Param[p].Axis_Param[0];
    const int row = Model().Row_Of_Param(p);
    const int32_t held = Param_Table().Value(p, 0);
    QLineEdit* edit = Editing().Edit();
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Cell_Center(row, 1));
    QVERIFY(edit->isVisible() && edit->hasFocus());
    edit->selectAll();
    QTest::keyClicks(edit, QString::number(Other_Value(p, 0)));
    // Another window of the desktop becomes the active one.
    QWidget other;
    other.setObjectName(QStringLiteral("Other_Program"));
    other.resize(200, 100);
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!F().isActiveWindow());
    QVERIFY(edit->isVisible());
    // The drive falls silent: the connection ends and its page is shown.
    QVERIFY(Serve_Events_Until([] { return Osc_Recorder().Status_Tag() == Osc_Status_Tag::Ready; }));
    live_->Drive(1).clear_write_log();
    live_->Drive(1).set_silent(true);
    QVERIFY(Serve_Events_Until([] { return !Link_State().Comm_Online; }));
    QCOMPARE(F().PageControlEx_Hl->currentWidget(), static_cast<QWidget*>(F().TabSheet_Hl_Pripojeni));
    QVERIFY(!F().isActiveWindow());
    QVERIFY2(edit->isHidden(), "the edit box closed with its page");
    // Online again: the page shows no editor, and nothing was written.
    live_->Drive(1).set_silent(false);
    live_->boxes.boxes.clear();
    QVERIFY(Serve_Events_Until([] { return !Monitoring_Failure_Timer_Active(); }));
    QVERIFY2(live_->Connect(1), qPrintable(live_->boxes.Texts().join(QLatin1Char('\n'))));
    QApplication::setActiveWindow(&F());
    QVERIFY(QTest::qWaitForWindowActive(&F()));
    QCOMPARE(F().PageControlEx_Hl->currentWidget(), static_cast<QWidget*>(F().TabSheet_Hl_Parametry));
    QVERIFY(!edit->isVisible());
    Save_Screenshot(&F(), QStringLiteral("param_grid_back_online_after_lost_connection_1366x768"));
    QVERIFY2(Writes(a).empty(), qPrintable(Listed(Writes(a))));
    QCOMPARE(int32_t(live_->Drive(1).value(a.Adr_Group, a.Adr_Item).value_or(0)), held);
  }

  // The context menu adds the parameter to the monitor grid of the column's
  // axis, whose value then follows the drive, and to the oscilloscope.
  void Context_Menu_Adds_To_Monitor_And_Oscilloscope() {
    const int p = Find_Param(Unit_Type_Code::Int32);
    const int row = Model().Row_Of_Param(p);
    QMenu* menu = F().Parameter_Page->PopupMenu_Parametry;
    // The name column shows the bubble, no menu.
    Context_Click(row, 0);
    QVERIFY(!menu->isVisible());
    QVERIFY(live_->program->Form_BubbleInfo->isVisible());
    QVERIFY(live_->program->Form_BubbleInfo->Label_Info_Text->text().contains(Param_Table().T_Pole_Param[p].Name));
    // Names and descriptions come from a file: shown as plain text.
    QCOMPARE(live_->program->Form_BubbleInfo->Label_Info_Text->textFormat(), Qt::PlainText);
    live_->program->Form_BubbleInfo->Hide_Info();
    // A value cell opens the menu with the grid's items only.
    Context_Click(row, 2);
    QVERIFY(menu->isVisible());
    QVERIFY(Action("MenuItem_Param_Add_Monitoring")->isVisible());
    QVERIFY(!Action("MenuItem_Monitor_Add_Osc_Channel")->isVisible());
    Action("MenuItem_Param_Add_Monitoring")->trigger();
    menu->hide();
    TMonitor_Grid* grid_2 = F().Parameter_Page->StringGrid_Monitor_A2;
    QCOMPARE(grid_2->model()->rowCount(), 1);
    QCOMPARE(F().Parameter_Page->StringGrid_Monitor_A1->model()->rowCount(), 0);
    QCOMPARE(Monitor_User_Count(), 1);
    // The drive's value changes: the monitor grid shows it.
    const T_Param_Axis& a = Param_Table().T_Pole_Param[p].Axis_Param[1];
    const int32_t v = Other_Value(p, 1);
    live_->Drive(1).set_value(a.Adr_Group, a.Adr_Item, uint32_t(v));
    QVERIFY(Serve_Events_Until([&] { return grid_2->List().Cell(1, 1) == Value_To_Str_Grouped(v, 0, 0); }));
    // Osc.Channel.
    const int channels = Osc_Channels().Count();
    Context_Click(row, 2);
    Action("MenuItem_Param_Add_Osc_Channel")->trigger();
    menu->hide();
    QCOMPARE(Osc_Channels().Count(), channels + 1);
    // The monitor grid's own menu offers the oscilloscope items.
    QContextMenuEvent e(QContextMenuEvent::Mouse, grid_2->visualRect(grid_2->model()->index(0, 1)).center());
    QApplication::sendEvent(grid_2->viewport(), &e);
    QVERIFY(menu->isVisible());
    QVERIFY(Action("MenuItem_Monitor_Add_Osc_Trigger")->isVisible());
    QVERIFY(!Action("MenuItem_Param_Add_Monitoring")->isVisible());
    menu->hide();
  }

  // The picker inserts the selected parameters until the grid is full: one
  // message, thirty rows; grids kept across a reconnect are polled again.
  void Picker_Fills_A_Grid_And_Reconnect_Polls_It() {
    TForm_Vyber_Registru* picker = live_->program->Form_Vyber_Registru;
    bool driven = false;
    QTimer::singleShot(0, [&] {
      QVERIFY(picker->isVisible());
      picker->Edit_Name_Mask->setFocus();
      QTest::keyClicks(picker->Edit_Name_Mask, QStringLiteral("current"));
      QVERIFY(picker->ListView_Parametry->topLevelItemCount() > 0);
      QVERIFY(picker->ListView_Parametry->topLevelItemCount() < 40);
      for (int i = 1; i < 4; ++i) picker->ListView_Parametry->topLevelItem(i)->setSelected(true);
      Save_Screenshot(picker, QStringLiteral("register_picker"));
      picker->Edit_Name_Mask->clear();
      QTest::keyClick(picker->Edit_Name_Mask, Qt::Key_Backspace);
      QVERIFY(picker->ListView_Parametry->topLevelItemCount() > 40);
      picker->ListView_Parametry->selectAll();
      picker->BitBtn_Vlozeni_Param_Osa_1->click();
      driven = true;
      picker->close();
    });
    F().findChild<QToolButton*>(QStringLiteral("ToolButton_Add_Param_A1"))->click();
    QVERIFY(driven);
    QCOMPARE(Monitor_Lists().A1.Count(), 30);
    QCOMPARE(live_->boxes.Texts(),
             QStringList{QStringLiteral("Additional parameter Can not be inserted into monitoring table.")});
    const int items = int(Monitor_Read_Items(Monitor_Lists()).size());
    QVERIFY(items > 0);
    QCOMPARE(Monitor_User_Count(), items);
    // Reconnect: the grids stay, job 1 builds their reads again.
    QVERIFY(live_->Disconnect());
    QCOMPARE(Monitor_User_Count(), 0);
    QVERIFY(live_->Connect(1));
    QCOMPARE(Monitor_Lists().A1.Count(), 30);
    QCOMPARE(Monitor_User_Count(), items);
  }

  // The status panels follow the drive's status registers; the error panel
  // opens the error bubble.
  void Status_Panels_Follow_The_Drive() {
    DriveSim& d = live_->Drive(1);
    // Some rows to watch.
    for (int axis = 0; axis < 2; ++axis)
      for (int k = 0, r = 0; k < 6 && r < Param_Table().Count(); ++r)
        if (!Is_Second_Row_Type(Param_Table().T_Pole_Param[r].Unit_Type) && r % 7 == axis) {
          Add_Monitor_Param(r, axis);
          ++k;
        }
    set_hw_enable(d, true);
    set_sw_enable(d, 0, true);
    set_operating_mode(d, 0, 7);
    set_position(d, 0, (int64_t(5) << 32) + 7);
    set_speed(d, 0, 1500);
    set_current(d, 0, -250);
    set_digital_inputs(d, 0, 0x5);
    set_digital_outputs(d, 0, 0x2);
    set_analog_input(d, 0, 123456);
    std::array<uint32_t, 8> details{};
    set_error_detail(details, 1, 3);
    set_errors(d, 1, 0x22, details);
    set_operating_mode(d, 1, 4);
    TFix_Monitor_Block* b0 = Page().Block(0);
    TFix_Monitor_Block* b1 = Page().Block(1);
    QVERIFY(Serve_Events_Until([&] { return b0->Label_Monitor_Mode->text() == QStringLiteral("7: Position - Profile Generator"); }));
    QVERIFY(Serve_Events_Until([&] { return b1->Panel_Fix_Monitor_Status->Caption() == QStringLiteral("Error - bit1"); }));
    QCOMPARE(b1->Label_Monitor_Mode->text(), QStringLiteral("4: ---"));
    QVERIFY(b1->Image_Fix_Monitor_Status->isVisible());
    QCOMPARE(b0->Panel_Fix_Monitor_Status->Caption(), QStringLiteral("Ready - Enabled"));
    QVERIFY(!b0->Image_Fix_Monitor_Status->isVisible());
    QCOMPARE(b0->Label_Fix_Monitor_Poloha->text(), QStringLiteral("21 474 836 487"));
    QCOMPARE(b0->Label_Fix_Monitor_Rychlost->text(), QStringLiteral("1 500"));
    QCOMPARE(b0->Label_Fix_Monitor_Proud->text(), QStringLiteral("-250"));
    QCOMPARE(b0->Label_Fix_Monitor_AI1->text(), QStringLiteral("1 234.56"));
    QCOMPARE(b0->Label_Fix_Monitor_DI[0]->property("Tag").toInt(), 1);
    QCOMPARE(b0->Label_Fix_Monitor_DI[1]->property("Tag").toInt(), -1);
    QCOMPARE(b0->Label_Fix_Monitor_DO[1]->property("Tag").toInt(), 1);
    auto* fault_1 = F().findChild<TPanel*>(QStringLiteral("Panel_Status_Fault_A1"));
    auto* fault_0 = F().findChild<TPanel*>(QStringLiteral("Panel_Status_Fault_A0"));
    QCOMPARE(fault_1->Caption(), QStringLiteral("Fault"));
    QCOMPARE(fault_0->Caption(), QStringLiteral("No fault"));
    QCOMPARE(F().findChild<TPanel*>(QStringLiteral("Panel_Status_SW_Enable_A0"))->property("Tag").toInt(), 1);
    QCOMPARE(F().findChild<TPanel*>(QStringLiteral("Panel_Status_SW_Enable_A1"))->property("Tag").toInt(), 2);
    QCOMPARE(F().findChild<TPanel*>(QStringLiteral("Panel_Status_HW_Enable"))->property("Tag").toInt(), 1);
    // The error bubble on a left click.
    QTest::mouseClick(b1->Panel_Fix_Monitor_Status, Qt::LeftButton, {}, QPoint(40, 8));
    TForm_BubbleInfo* bubble = live_->program->Form_BubbleInfo;
    QVERIFY(bubble->isVisible());
    QCOMPARE(bubble->Label_Info_Text->text(),
             QStringLiteral("Error - bit1\n   - bit01- extbit03\nError - bit5"));
    Save_Screenshot(&F(), QStringLiteral("monitor_grids_status_panels_connected_1366x768"));
    Save_Screenshot(bubble, QStringLiteral("monitor_error_bubble"));
    bubble->Hide_Info();
    // The buttons write the control words, which the drive answers (once each).
    attach_drive_control(d);
    auto* reset_1 = b1->findChild<QPushButton*>(QStringLiteral("SpeedButton_Error_Reset_A1"));
    QTest::mousePress(reset_1, Qt::LeftButton);
    QVERIFY(Serve_Events_Until([&] { return b1->Panel_Fix_Monitor_Status->Caption() == QStringLiteral("Ready - No SW Enable"); }));
    QTest::mouseRelease(reset_1, Qt::LeftButton);
    QCOMPARE(fault_1->Caption(), QStringLiteral("No fault"));
    d.clear_write_log();
    F().findChild<QPushButton*>(QStringLiteral("SpeedButton_Status_Disable_A0"))->click();
    QVERIFY(Serve_Events_Until([&] { return b0->Panel_Fix_Monitor_Status->Caption() == QStringLiteral("Ready - No SW Enable"); }));
    int control_writes = 0;
    for (const Write_Datagram& w : d.write_log())
      for (const Write_Record& r : w.writes) control_writes += r.group == 17 && r.item == 0;
    QCOMPARE(control_writes, 1);
    F().findChild<QPushButton*>(QStringLiteral("SpeedButton_Status_Enable_A1"))->click();
    QVERIFY(Serve_Events_Until([&] { return b1->Panel_Fix_Monitor_Status->Caption() == QStringLiteral("Ready - Enabled"); }));
    QCOMPARE(live_->boxes.boxes.size(), size_t(0));
    // The monitored values are those of the drive.
    QVERIFY(Serve_Events_Until([&] {
      for (int axis = 0; axis < 2; ++axis) {
        const T_Monitor_List& l = Monitor_Lists().List(axis);
        for (int r = 1; r <= l.Count(); ++r)
          if (l.Cell(r, 1) != Param_Value_Text(Param_Table(), l.Param(r), axis)) return false;
      }
      return true;
    }));
  }

 private:
  TForm1& F() const { return live_->F(); }
  TParam_Grid* Grid() const { return F().Parameter_Page->StringGrid_Param_Hl; }
  TParam_Grid_Model& Model() const { return *Grid()->Model(); }
  TParam_Grid_Editing& Editing() const { return *F().Parameter_Page->Param_Editing; }
  TMonitor_Page& Page() const { return *F().Parameter_Page->Monitor_Page; }
  QAction* Action(const char* name) const { return F().Parameter_Page->PopupMenu_Parametry->findChild<QAction*>(QString::fromLatin1(name)); }

  QPoint Cell_Center(int row, int column) {
    const QModelIndex index = Model().index(row, column);
    Grid()->scrollTo(index);
    return Grid()->visualRect(index).center();
  }
  void Click_Cell(int row, int column) {
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, Cell_Center(row, column));
  }
  void Context_Click(int row, int column) {
    QContextMenuEvent e(QContextMenuEvent::Mouse, Cell_Center(row, column));
    QApplication::sendEvent(Grid()->viewport(), &e);
  }

  // The drive holds the values outside the lists; a connect reads them.
  void Set_Outside_Values() {
    DriveSim& drive = live_->Drive(1);
    for (const TOutside_Value& c : Outside_Values) {
      const int p = Param_Row(c.name);
      QVERIFY2(p >= 0, c.name);
      const T_Def_Param& d = Param_Table().T_Pole_Param[p];
      QCOMPARE(d.Unit_Type, Unit_Type_Code::Enum);
      const T_Param_Axis& a = d.Axis_Param[c.axis];
      QVERIFY(drive.set_value(uint8_t(a.Adr_Group), uint8_t(a.Adr_Item), uint32_t(c.value)));
    }
    QVERIFY(live_->Disconnect());
    QVERIFY(live_->Connect(1));
    QApplication::setActiveWindow(&F());
    QVERIFY(QTest::qWaitForWindowActive(&F()));
  }
  // The values written to a parameter's register since the drive's log was
  // cleared (the refresh timer writes registers of its own meanwhile).
  std::vector<uint32_t> Writes(const T_Param_Axis& a) const {
    std::vector<uint32_t> v;
    for (const Write_Datagram& w : live_->Drive(1).write_log())
      for (const Write_Record& r : w.writes)
        if (r.group == a.Adr_Group && r.item == a.Adr_Item) v.insert(v.end(), r.values.begin(), r.values.end());
    return v;
  }
  // Empty while nothing was written to the parameter of c and the drive and
  // the cell keep its value; else what changed.
  QString Changed(const TOutside_Value& c) const {
    const int p = Param_Row(c.name);
    const T_Param_Axis& a = Param_Table().T_Pole_Param[p].Axis_Param[c.axis];
    const std::vector<uint32_t> w = Writes(a);
    if (!w.empty()) return Listed(w);
    const int32_t v = int32_t(live_->Drive(1).value(a.Adr_Group, a.Adr_Item).value_or(0));
    if (v != c.value) return QStringLiteral("the drive holds %1").arg(v);
    const int32_t held = Param_Table().Value(p, c.axis);
    if (held != c.value) return QStringLiteral("the table holds %1").arg(held);
    const QString text = Model().Cell_Text(Model().Row_Of_Param(p), c.axis + 1);
    if (text != QString::fromUtf8(c.text)) return QStringLiteral("the cell shows ") + text;
    return {};
  }
  // Whether a row is wholly in the grid's view.
  bool Row_In_View(int row) const {
    const QRect r = Grid()->visualRect(Model().index(row, 0));
    return r.top() >= 0 && r.bottom() <= Grid()->viewport()->height();
  }
  // Whether an editor lies over its cell (as placed when it opened), the
  // grid not scrolled to it first.
  bool Over_Cell(const QWidget* editor, int row, int column) const {
    const QRect cell = TCell_Editor_Follower::Cell_Rect_In(Grid(), Model().index(row, column), editor->parentWidget());
    return editor->geometry().topLeft() == cell.topLeft() && editor->height() == cell.height();
  }
  // Whether an editor lies within the grid's view: not over its scroll bar,
  // its header or what is beside the grid.
  bool In_View(const QWidget* editor) const {
    const QWidget* v = Grid()->viewport();
    return QRect(v->mapTo(editor->parentWidget(), QPoint(0, 0)), v->size()).contains(editor->geometry());
  }
  // A key as the window system sends it: to the main window's focus widget.
  void Window_Key(Qt::Key key) {
    QTest::keyClick(F().windowHandle(), key);
    QApplication::processEvents();
  }
  // Another window of the desktop becomes the active one; then the main
  // window again.
  void Activate_Other(QWidget& other) {
    other.resize(200, 100);
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!F().isActiveWindow());
  }
  void Activate_Main() {
    QApplication::setActiveWindow(&F());
    QVERIFY(QTest::qWaitForWindowActive(&F()));
  }
  // A mouse event as the window system's, which moves the focus as a press
  // does, to a widget.
  static void Spontaneous_Mouse(QWidget* w, QEvent::Type type, const QPoint& at, Qt::MouseButtons held) {
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);
    QApplication::processEvents();
  }
  static void Spontaneous_Mouse_Click(QWidget* w, const QPoint& at) {
    QTest::lastMouseTimestamp += 1000;
    Spontaneous_Mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Spontaneous_Mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
  }
  // The centre of a cell in the main window.
  QPoint In_Window(int row, int column) { return Grid()->viewport()->mapTo(&F(), Cell_Center(row, column)); }
  // A mouse event as the window system sends it, `later` ms after the one
  // before: to the main window, which hands it to an open list while the
  // list holds the mouse.
  void Window_Mouse(QEvent::Type type, const QPoint& at, int later) {
    QWindow* w = F().windowHandle();
    QTest::lastMouseTimestamp += later;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    qt_handleMouseEvent(w, at, w->mapToGlobal(at), held, Qt::LeftButton, type, Qt::NoModifier,
                        QTest::lastMouseTimestamp);
    QApplication::processEvents();
  }
  // Two clicks at a point of the main window, as the window system sends
  // them: a release goes to the list that its press opened.
  void Open_List_By_Clicks(const QPoint& at) {
    for (int click = 0; click < 2; ++click) {
      QTest::lastMouseTimestamp += 1000;  // two clicks, no double click
      QTest::mouseClick(F().windowHandle(), Qt::LeftButton, {}, at);
      QApplication::processEvents();
    }
  }
  // A wheel notch at a point of the main window.
  void Wheel_At(const QPoint& at, int delta) { ::Wheel_At(&F(), at, delta); }
  // Esc closes the open list. The offscreen platform activates the list's
  // window when it opens and leaves it active once hidden: the main window
  // gets the activation back, as a window system gives it.
  void Close_List(QAbstractItemView* list) {
    QTest::keyClick(list, Qt::Key_Escape);
    QApplication::processEvents();
    if (QApplication::activeWindow() != &F()) QApplication::setActiveWindow(&F());
  }
  // A click on a tab of the main page control through the window; a second
  // one where the first only closed an open list (a platform that does not
  // pass on the press that closes a pop-up).
  void Click_Tab(int tab) {
    const QPoint at = F().IceTabSet_Hl->mapTo(&F(), F().IceTabSet_Hl->tabRect(tab).center());
    for (int click = 0; click < 2 && F().IceTabSet_Hl->currentIndex() != tab; ++click)
      QTest::mouseClick(F().windowHandle(), Qt::LeftButton, {}, at);
  }

  std::unique_ptr<TLive_Program> live_;
};

QTEST_MAIN(tst_Param_Editing)
#include "tst_param_editing.moc"
