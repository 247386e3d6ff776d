// Editing and measuring on the oscilloscope page, as a user does it with the
// mouse and keyboard in the real program, connected to a simulated drive
// that records signals on its clock: the channel grid (first click selects,
// second acts; the scale kept as typed and the record redrawn; the colour;
// a curve moved to the third Y axis), the trigger grid's exclusive enable,
// the Y-axis grid's Max entry, each grid's drop-down list opened and
// taking the keys at the grid's first second click or double click and
// changing nothing but by a choice (Esc cancels it; a right or middle click
// on an entry chooses nothing), an open editor kept on its row while the
// channel grid scrolls, the range function and the point style
// changed only by a choice, two
// measuring cursors snapped to a curve, dragged on the canvas, with their
// statistics; the line and point dialog with its pickers; the external oscilloscope window out and back, also at
// shut-down; the channel and trigger tool bars (each button on three rows,
// the register picker inserting, disabled while recording); the settings
// tabs, the time-base keys, the data-error acknowledgement and the zoom
// buttons. The check boxes drawn into the grids' cells and the dialog's
// colour panels as assistive technology reads them. Screenshots of the
// cursors, the open drop-down lists, the dialog, the external window and the
// two tool bars.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QtTest>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <memory>
#include <set>
#include <vector>

#include "Osc_Live_Test.h"
#include "Choice_Gestures.h"
#include "Def_Comm.h"
#include "Def_Params.h"
#include "DriveSim.h"
#include "KRV_Program.h"
#include "Konverzni_Funkce.h"
#include "Message_Box_Recorder.h"
#include "Fixni_Monitor.h"
#include "Osc_Axis_Func.h"
#include "Osc_Buffer_Func.h"
#include "Osc_Channel_Func.h"
#include "Osc_Chart.h"
#include "Osc_Colour_Dialog.h"
#include "Osc_Control_Func.h"
#include "Osc_Cross_View.h"
#include "Osc_Externi_Form.h"
#include "Osc_Func.h"
#include "Osc_Grid.h"
#include "Osc_Line_Point.h"
#include "Osc_Line_Point_Pickers.h"
#include "Osc_Page.h"
#include "Osc_Page_Panel.h"
#include "Osc_Setting_Grids.h"
#include "Osc_Trigger_Func.h"
#include "Params_Written.h"
#include "Param_Func.h"
#include "Parameter_Page.h"
#include "Qt_Test_Sanitizers.h"
#include "Scan_BUS_Funkce.h"
#include "Sim_Oscilloscope.h"
#include "Textove_Funkce.h"
#include "Vcl_Controls.h"
#include "Vyber_Registru.h"

using namespace krv_sim;

namespace {

void Send_Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
  QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// The objects and cells whose checked state changed, as assistive technology
// hears of it.
std::vector<QAccessibleInterface*>& Checked_Changes() {
  static std::vector<QAccessibleInterface*> changes;
  return changes;
}

void Record_Checked_Change(QAccessibleEvent* e) {
  if (e->type() == QAccessible::StateChanged && static_cast<QAccessibleStateChangeEvent*>(e)->changedStates().checked)
    Checked_Changes().push_back(e->accessibleInterface());
}

// Qt tells of changes only while assistive technology is on (the offscreen
// platform starts with it off); the changes are recorded meanwhile.
struct TAccessibility_On {
  QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
  QAccessible::UpdateHandler previous = nullptr;
  TAccessibility_On() {
    if (platform) platform->setActive(true);
    Checked_Changes().clear();
    previous = QAccessible::installUpdateHandler(&Record_Checked_Change);
  }
  ~TAccessibility_On() {
    QAccessible::installUpdateHandler(previous);
    if (platform) platform->setActive(false);
  }
};

// The accessible cell of a grid's data row (1-based) and column.
QAccessibleInterface* Accessible_Cell(TOsc_Grid* g, int row, int column) {
  QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(g);
  QAccessibleTableInterface* table = grid ? grid->tableInterface() : nullptr;
  return table ? table->cellAt(row - 1, column) : nullptr;
}

bool Announced(QAccessibleInterface* cell) {
  return std::find(Checked_Changes().begin(), Checked_Changes().end(), cell) != Checked_Changes().end();
}

}  // namespace

class tst_Osc_Editing : public TOsc_Live_Test {
  Q_OBJECT

 private slots:
  void init() {
    Start_Connected();
    if (QTest::currentTestFailed()) return;
    Add_Channels_And_A_Trigger();
  }

  void cleanup() {
    Osc_Colour_Dialog_Runner() = nullptr;
    Stop();
  }

  // The channel grid with the mouse and keys: a first click only selects; a
  // second opens the editor; the scale is kept as typed and the record is
  // redrawn with it; the colour from the dialog; the speed moved to the
  // third Y axis. The trigger's enable is exclusive; a Max fixes an axis.
  void Channel_Trigger_And_Axis_Grids() {
    TOsc_Chart* chart = program_->Osc_Page->Chart();
    Record_Once();
    TOsc_Grid* grid = Grid("StringGrid_Osc_Channels");
    T_Osc_Channel_List& channels = Osc_Channels();
    const std::vector<double> before = Osc_Series().Entry(1).Vector;
    QVERIFY(before.size() > 100);
    Show_Sheet(1);
    // A click on row 1's Enable box of an unselected cell only selects it.
    Click(grid, 1, Osc_Channel_Col::Scale);
    Click(grid, 1, Osc_Channel_Col::Enable);
    QVERIFY(channels.Channel(1).Enable);
    QVERIFY(grid->Edit()->isHidden());
    // Scale: two clicks open the edit box over the cell, yellow, with the text.
    Click(grid, 1, Osc_Channel_Col::Scale);
    QVERIFY(grid->Edit()->isHidden());
    Click(grid, 1, Osc_Channel_Col::Scale);
    QVERIFY(grid->Edit()->isVisible());
    QCOMPARE(grid->Edit()->text(), QStringLiteral("1.0"));
    QCOMPARE(grid->Edit()->palette().color(QPalette::Base), QColor(255, 255, 0));
    const QRect cell = grid->Cell_Rect_In_Parent(1, Osc_Channel_Col::Scale);
    QCOMPARE(grid->Edit()->geometry(), QRect(cell.left() + 1, cell.top() + 4, cell.width() + 2, cell.height() - 4));
    // Letters: the check's message, the box stays open with them.
    QTest::keyClicks(grid->Edit(), QStringLiteral("abc"));
    QTest::keyClick(grid->Edit(), Qt::Key_Return);
    QCOMPARE(boxes_.Texts(), QStringList{QStringLiteral("'abc' is not valid value.")});
    QVERIFY(grid->Edit()->isVisible());
    QCOMPARE(grid->Edit()->text(), QStringLiteral("abc"));
    boxes_.boxes.clear();
    grid->Edit()->selectAll();
    QTest::keyClicks(grid->Edit(), QStringLiteral("2.50"));
    QTest::keyClick(grid->Edit(), Qt::Key_Return);
    QVERIFY(grid->Edit()->isHidden());
    QCOMPARE(channels.Cell(1, Osc_Channel_Col::Scale), QStringLiteral("2.50"));
    QCOMPARE(channels.Channel(1).Gain, 2.5);
    // The record redrawn with the new gain.
    const std::vector<double>& after = Osc_Series().Entry(1).Vector;
    QCOMPARE(after.size(), before.size());
    for (size_t j : {size_t(0), before.size() / 2, before.size() - 1}) QCOMPARE(after[j], before[j] * 2.5);
    // Colour from the dialog.
    Osc_Colour_Dialog_Runner() = [](int32_t initial) -> std::optional<int32_t> {
      return initial == 0x0000FF ? std::optional<int32_t>(0x00A000) : std::nullopt;
    };
    Click(grid, 1, Osc_Channel_Col::Color);
    Click(grid, 1, Osc_Channel_Col::Color);
    QCOMPARE(channels.Channel(1).Line_Color, 0x00A000);
    QCOMPARE(channels.Channel(1).Point_Border_Color, 0x00A000);
    // The speed onto the third axis: the first left axis hides.
    Click(grid, 1, Osc_Channel_Col::Y_Axis);
    Click(grid, 1, Osc_Channel_Col::Y_Axis);
    QComboBox* combo = grid->Combo();
    QVERIFY(combo->isVisible());
    QCOMPARE(combo->currentText(), QStringLiteral("1st Left"));
    combo->hidePopup();
    combo->setCurrentIndex(2);
    QTest::keyClick(combo, Qt::Key_Return);
    QVERIFY(combo->isHidden());
    QCOMPARE(channels.Cell(1, Osc_Channel_Col::Y_Axis), QStringLiteral("2nd Left"));
    QCOMPARE(chart->Curve_Y_Axis(0), 3);
    QVERIFY(!chart->Axis_Shown(1));
    QVERIFY(chart->Axis_Shown(3));
    Save_Screenshot(&F(), QStringLiteral("oscilloscope_channel_grid_1366x768"));

    // The context menu over a channel: only "Add To Osc.Trigger", which adds
    // the channel's parameter to the trigger list and grid.
    QMenu* menu = F().Parameter_Page->PopupMenu_Parametry;
    emit grid->customContextMenuRequested(Cell_Centre(grid, 3, Osc_Channel_Col::Name));
    QTRY_VERIFY(menu->isVisible());
    QAction* add = nullptr;
    for (QAction* a : menu->actions()) {
      QCOMPARE(a->isVisible(), a->objectName() == QLatin1String("MenuItem_Osc_Channel_Add_Osc_Trigger"));
      if (a->isVisible()) add = a;
    }
    QVERIFY(add);
    menu->hide();
    add->trigger();
    QCOMPARE(Osc_Triggers().Count(), 3);
    QCOMPARE(Osc_Triggers().Trigger(3).Par_Array_Index, channels.Channel(3).Par_Array_Index);
    QCOMPARE(Grid("StringGrid_Osc_Trigger")->Model()->rowCount(), 3);

    // Trigger: ticking row 2 clears row 1; ticking it again leaves none.
    Show_Sheet(2);
    TOsc_Grid* tg = Grid("StringGrid_Osc_Trigger");
    T_Osc_Trigger_List& triggers = Osc_Triggers();
    QCOMPARE(triggers.Enabled_Row(), 1);
    Click(tg, 1, Osc_Trigger_Col::Name);
    Click(tg, 2, Osc_Trigger_Col::Enable);
    QCOMPARE(triggers.Enabled_Row(), 1);
    Click(tg, 2, Osc_Trigger_Col::Enable);
    QCOMPARE(triggers.Enabled_Row(), 2);
    // A double click on the remembered cell acts once (its press acted).
    const QPoint centre = Cell_Centre(tg, 2, Osc_Trigger_Col::Enable);
    Send_Mouse(tg->viewport(), QEvent::MouseButtonPress, centre, Qt::LeftButton);
    Send_Mouse(tg->viewport(), QEvent::MouseButtonRelease, centre, Qt::NoButton);
    Send_Mouse(tg->viewport(), QEvent::MouseButtonDblClick, centre, Qt::LeftButton);
    Send_Mouse(tg->viewport(), QEvent::MouseButtonRelease, centre, Qt::NoButton);
    QCOMPARE(triggers.Enabled_Row(), 0);
    // A double click on another cell: its press selects, the double click acts.
    const QPoint first = Cell_Centre(tg, 1, Osc_Trigger_Col::Enable);
    Send_Mouse(tg->viewport(), QEvent::MouseButtonPress, first, Qt::LeftButton);
    Send_Mouse(tg->viewport(), QEvent::MouseButtonRelease, first, Qt::NoButton);
    QCOMPARE(triggers.Enabled_Row(), 0);
    Send_Mouse(tg->viewport(), QEvent::MouseButtonDblClick, first, Qt::LeftButton);
    Send_Mouse(tg->viewport(), QEvent::MouseButtonRelease, first, Qt::NoButton);
    QCOMPARE(triggers.Enabled_Row(), 1);

    // Y axis 2: a Max entry fixes it and unticks Autorange.
    Show_Sheet(3);
    TOsc_Grid* ag = Grid("StringGrid_Osc_Axis");
    Click(ag, 2, Osc_Axis_Col::Max);
    Click(ag, 2, Osc_Axis_Col::Max);
    QVERIFY(ag->Edit()->isVisible());
    QTest::keyClicks(ag->Edit(), QStringLiteral("500"));
    QTest::keyClick(ag->Edit(), Qt::Key_Return);
    QVERIFY(!Osc_Y_Axes().Axis(2).Auto_Range);
    QCOMPARE(Osc_Y_Axes().Axis(2).Stop, 500.0);
    QCOMPARE(chart->Axis_Range(2).To, 500.0);
    // "Log" for the speed's axis: its values at or below 0 stay out of the range.
    Click(ag, 3, Osc_Axis_Col::Type);
    Click(ag, 3, Osc_Axis_Col::Type);
    QVERIFY(ag->Combo()->isVisible());
    ag->Combo()->hidePopup();
    ag->Combo()->setCurrentIndex(1);
    QTest::keyClick(ag->Combo(), Qt::Key_Return);
    QCOMPARE(Osc_Y_Axes().Axis(3).Scaling, TOsc_Scaling::Log);
    QCOMPARE(ag->Model()->index(2, Osc_Axis_Col::Type).data().toString(), QStringLiteral("Log"));
    QVERIFY(chart->Axis_Range(3).From > 0);
    QVERIFY(chart->Axis_Range(3).To > 7000);
    QVERIFY(boxes_.boxes.empty());
    Save_Screenshot(&F(), QStringLiteral("oscilloscope_axis_grid_1366x768"));
  }

  // The drop-down list of each grid opens at the grid's very first second
  // click, and at its very first double click, on a freshly built page in
  // the active window: the list is dropped down and has the keys, and Down
  // and Enter change that cell and nothing else, neither the grid's other
  // cells nor the sheet's other controls (the crosshair's range function).
  void First_Drop_Down_Opens_At_Once_data() {
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("double_click");
    QTest::addColumn<QString>("after");
    const struct {
      const char* grid;
      int sheet, row, column;
      const char* after;
    } cells[] = {
        {"StringGrid_Osc_Channels", 1, 1, Osc_Channel_Col::Y_Axis, "1st Right"},
        {"StringGrid_Osc_Trigger", 2, 1, Osc_Trigger_Col::Edge, "Falling"},
        {"StringGrid_Osc_Axis", 3, 1, Osc_Axis_Col::Type, "Log"},
        {"StringGrid_Osc_Cross", 4, 1, Osc_Cross_Col::Y_Axis, "1st Right"},
    };
    for (const auto& c : cells)
      for (const bool dbl : {false, true})
        QTest::addRow("%s %s", c.grid, dbl ? "double click" : "second click")
            << QString::fromLatin1(c.grid) << c.sheet << c.row << c.column << dbl << QString::fromLatin1(c.after);
  }
  void First_Drop_Down_Opens_At_Once() {
    QFETCH(QString, grid);
    QFETCH(int, sheet);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, double_click);
    QFETCH(QString, after);
    // The user's window is the active one, 1366 x 768.
    F().resize(1366, 768);
    QApplication::setActiveWindow(&F());
    QVERIFY(QTest::qWaitForWindowActive(&F()));
    // The cursor does not snap: its Y axis has a list.
    T_Osc_Cross& cross = program_->Osc_Cross->Cross();
    if (cross.Cursor(row).Snap) cross.Toggle_Snap(row);
    Show_Sheet(sheet);
    TOsc_Grid* g = Grid(qPrintable(grid));
    QVERIFY(g && g->isVisible());
    auto* range = F().findChild<QComboBox*>(QStringLiteral("ComboBox_Measure_Ex_Func"));
    QCOMPARE(range->currentIndex(), int(Measure_Maximum));
    auto cells = [g] {
      QStringList texts;
      for (int r = 0; r < g->Model()->rowCount(); ++r)
        for (int c = 0; c < g->Model()->columnCount(); ++c) texts << g->Model()->index(r, c).data().toString();
      return texts;
    };
    QStringList expected = cells();
    const int changed = (row - 1) * g->Model()->columnCount() + column;
    QVERIFY(expected[changed] != after);
    expected[changed] = after;

    // The grid's first clicks: a click and a second click, or a double click
    // (its press selects, the double click acts).
    const QPoint centre = Cell_Centre(g, row, column);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centre);
    QVERIFY(!g->Combo()->isVisible());
    if (double_click) {
      QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, centre);
      QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, centre);
    } else {
      QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centre);
    }
    QApplication::processEvents();
    QComboBox* combo = g->Combo();
    QVERIFY(combo->isVisible());
    QVERIFY(combo->view()->isVisible());
    QCOMPARE(QApplication::focusWidget(), combo->view());
    // The open list, drawn over the page.
    QPixmap shot = F().grab();
    QDir().mkpath(QStringLiteral(KRV_SCREENSHOT_DIR));
    {
      QPainter p(&shot);
      QWidget* popup = combo->view()->window();
      p.drawPixmap(F().mapFromGlobal(popup->mapToGlobal(QPoint())), popup->grab());
    }
    shot.save(QStringLiteral(KRV_SCREENSHOT_DIR "/oscilloscope_first_drop_down_") + grid +
              (double_click ? QStringLiteral("_double_click") : QStringLiteral("_second_click")) +
              QStringLiteral("_1366x768.png"));

    // The keys go where the user's keys go: to the focused control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(combo->isHidden());
    QCOMPARE(cells(), expected);
    QCOMPARE(range->currentIndex(), int(Measure_Maximum));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(g));
    if (column == Osc_Cross_Col::Y_Axis && grid == QLatin1String("StringGrid_Osc_Cross"))
      QCOMPARE(cross.Cursor(row).Y_Axis, 2);
    QVERIFY2(boxes_.boxes.empty(), qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
  }

  // In each grid's drop-down list only a choice changes the cell. Esc in the
  // open list cancels the editor: the box closes and the grid has the focus,
  // so a wheel notch or Down after it changes no value (Down only moves to
  // another cell). A right or a middle click on an entry leaves the list
  // open and changes nothing. On a box whose list closed otherwise, Down
  // drops the list down again.
  void No_Choice_Changes_A_Grid_Cell() {
    F().resize(1366, 768);
    QApplication::setActiveWindow(&F());
    QVERIFY(QTest::qWaitForWindowActive(&F()));
    T_Osc_Cross& cross = program_->Osc_Cross->Cross();
    if (cross.Cursor(1).Snap) cross.Toggle_Snap(1);
    const struct {
      const char* grid;
      int sheet, row, column;
    } cells[] = {
        {"StringGrid_Osc_Channels", 1, 1, Osc_Channel_Col::Y_Axis},
        {"StringGrid_Osc_Trigger", 2, 1, Osc_Trigger_Col::Edge},
        {"StringGrid_Osc_Axis", 3, 1, Osc_Axis_Col::Type},
        {"StringGrid_Osc_Cross", 4, 1, Osc_Cross_Col::Y_Axis},
    };
    enum class TMove { Esc_Then_Wheel, Esc_Then_Down, Right_Click, Middle_Click, Closed_Then_Down };
    const struct {
      const char* name;
      TMove move;
    } moves[] = {{"Esc, then the wheel", TMove::Esc_Then_Wheel},
                 {"Esc, then Down", TMove::Esc_Then_Down},
                 {"right click on an entry", TMove::Right_Click},
                 {"middle click on an entry", TMove::Middle_Click},
                 {"the list closed otherwise, then Down on the box", TMove::Closed_Then_Down}};
    auto activate = [this] {
      QApplication::processEvents();
      if (QApplication::activeWindow() != &F()) QApplication::setActiveWindow(&F());
      QVERIFY(QTest::qWaitForWindowActive(&F()));
    };
    // What the grids show and what the chart and the cursors took from them.
    auto state = [&] {
      QStringList texts;
      for (const auto& c : cells) {
        TOsc_Grid* g = Grid(c.grid);
        for (int r = 0; r < g->Model()->rowCount(); ++r)
          for (int col = 0; col < g->Model()->columnCount(); ++col)
            texts << g->Model()->index(r, col).data().toString();
      }
      for (int a = 1; a <= 4; ++a) texts << QString::number(int(Osc_Y_Axes().Axis(a).Scaling));
      for (int k = 1; k <= 2; ++k) texts << QString::number(cross.Cursor(k).Y_Axis);
      for (int r = 1; r <= 3; ++r) texts << QString::number(Osc_Channels().Row_Y_Axis(r));
      return texts;
    };
    const QStringList before = state();
    for (const auto& c : cells)
      for (const auto& m : moves) {
        const QString what = QString::fromLatin1(c.grid) + QStringLiteral(", ") + QLatin1String(m.name);
        Show_Sheet(c.sheet);
        TOsc_Grid* g = Grid(c.grid);
        QComboBox* combo = g->Combo();
        // A first click selects, a second opens the list.
        for (int click = 0; click < 2 && !combo->isVisible(); ++click) Click(g, c.row, c.column);
        QVERIFY2(combo->isVisible() && combo->view()->isVisible(), qPrintable(what));
        switch (m.move) {
          case TMove::Esc_Then_Wheel:
          case TMove::Esc_Then_Down: {
            QTest::keyClick(combo->view(), Qt::Key_Escape);
            activate();
            QVERIFY2(combo->isHidden(), qPrintable(what));
            QVERIFY2(QApplication::focusWidget() == g, qPrintable(what));
            if (m.move == TMove::Esc_Then_Down) {
              QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            } else {
              Wheel_Over(combo);  // where the box was: what lies there takes it
            }
            break;
          }
          case TMove::Closed_Then_Down:
            // The box stays: a key that would move to another entry drops
            // the list down again.
            combo->hidePopup();
            activate();
            QVERIFY2(combo->isVisible() && !combo->view()->isVisible(), qPrintable(what));
            QTest::keyClick(combo, Qt::Key_Down);
            QVERIFY2(combo->isVisible() && combo->view()->isVisible(), qPrintable(what));
            QTest::keyClick(combo->view(), Qt::Key_Escape);
            activate();
            QVERIFY2(combo->isHidden(), qPrintable(what));
            break;
          case TMove::Right_Click:
          case TMove::Middle_Click:
            Click_Entry(combo, m.move == TMove::Right_Click ? Qt::RightButton : Qt::MiddleButton);
            QVERIFY2(combo->isVisible() && combo->view()->isVisible(), qPrintable(what));
            if (m.move == TMove::Right_Click && c.sheet == 3) {
              QPixmap shot = F().grab();
              QPainter p(&shot);
              QWidget* popup = combo->view()->window();
              p.drawPixmap(F().mapFromGlobal(popup->mapToGlobal(QPoint())), popup->grab());
              p.end();
              QDir().mkpath(QStringLiteral(KRV_SCREENSHOT_DIR));
              shot.save(QStringLiteral(KRV_SCREENSHOT_DIR "/oscilloscope_axis_list_after_right_click_1366x768.png"));
            }
            QTest::keyClick(combo->view(), Qt::Key_Escape);
            activate();
            QVERIFY2(combo->isHidden(), qPrintable(what));
            break;
        }
        if (QTest::currentTestFailed()) return;
        QCOMPARE(state(), before);
      }
    QVERIFY2(boxes_.boxes.empty(), qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
  }

  // Scrolling a grid with an open editor keeps the editor on its own row, in
  // the channel grid of 20 rows: the Scale edit box scrolled by the wheel
  // over the grid beside it, the Y-axis box (its list closed) by the wheel
  // over the box, the Scale edit box by a click on the scroll bar's track.
  // Scrolled out of view, the editor hides and only the grid lies where it
  // was; scrolled back, it is over its cell again with the focus and what
  // was typed, and stores into its own row. Scrolled within the view, it
  // moves with its row and stores there. Scrolled out of view while another
  // window is active, the hidden Scale box takes none of the keys typed when
  // the window is active again. The other rows keep their cells, and the
  // drive is written no parameter.
  void Editors_Stay_On_Their_Rows_When_A_Grid_Scrolls() {
    F().resize(1366, 768);
    Show_Sheet(1);
    auto activate = [this] {
      QApplication::processEvents();
      if (QApplication::activeWindow() != &F()) QApplication::setActiveWindow(&F());
      QVERIFY(QTest::qWaitForWindowActive(&F()));
    };
    activate();
    T_Osc_Channel_List& list = Osc_Channels();
    for (int p = 0; p < Param_Table().Count() && list.Count() < 20; ++p) Add_Osc_Channel(p, 0, false);
    QCOMPARE(list.Count(), 20);
    TOsc_Grid* g = Grid("StringGrid_Osc_Channels");
    QScrollBar* bar = g->verticalScrollBar();
    QApplication::processEvents();
    QVERIFY(bar->maximum() >= 6);
    enum class TScroll { Wheel_Beside, Wheel_Over_Box, Scroll_Bar };
    const struct {
      const char* name;
      int row, column;
      TScroll scroll;
      bool out_of_view;
      bool other_window;  // scrolled while another window is active
    } cases[] = {
        {"the Scale edit box, the wheel beside it", 2, Osc_Channel_Col::Scale, TScroll::Wheel_Beside, true, false},
        {"the Y-axis box, the wheel over it", 2, Osc_Channel_Col::Y_Axis, TScroll::Wheel_Over_Box, true, false},
        {"the Y-axis box, the wheel over it, the row still in view", 6, Osc_Channel_Col::Y_Axis,
         TScroll::Wheel_Over_Box, false, false},
        {"the Scale edit box, a click on the scroll bar", 2, Osc_Channel_Col::Scale, TScroll::Scroll_Bar, true, false},
        {"the Scale edit box, the wheel beside it while another window is active", 2, Osc_Channel_Col::Scale,
         TScroll::Wheel_Beside, true, true},
    };
    // A wheel notch at a point of the main window, to what lies there.
    auto wheel_at = [this](const QPoint& at, int delta) { Wheel_At(&F(), at, delta); };
    auto cells = [g](int except_row) {
      QStringList texts;
      for (int r = 1; r <= g->Model()->rowCount(); ++r)
        for (int c = 0; c < g->Model()->columnCount(); ++c)
          if (r != except_row) texts << g->Model()->Whole_Text(r, c);
      return texts;
    };
    auto save_shot = [this](const char* name) {
      QDir().mkpath(QStringLiteral(KRV_SCREENSHOT_DIR));
      F().grab(F().Panel_Podklad_Osc->geometry()).save(QStringLiteral(KRV_SCREENSHOT_DIR "/") + QLatin1String(name));
    };
    for (const auto& c : cases) {
      const QString what = QLatin1String(c.name);
      bar->setValue(0);
      QApplication::processEvents();
      const bool list_box = c.column == Osc_Channel_Col::Y_Axis;
      QWidget* box = list_box ? static_cast<QWidget*>(g->Combo()) : g->Edit();
      // A first click selects, a second opens the editor.
      for (int click = 0; click < 2 && !box->isVisible(); ++click) Click(g, c.row, c.column);
      QVERIFY2(box->isVisible(), qPrintable(what));
      if (list_box) {
        // The list closed otherwise than by Esc: the box stays.
        g->Combo()->hidePopup();
        activate();
      }
      QVERIFY2(box->isVisible() && box->hasFocus() && Over_Cell(g, box, c.row, c.column), qPrintable(what));
      const QStringList others = cells(c.row);
      const QString own = g->Model()->Whole_Text(c.row, c.column);
      // What the Scale box holds, typed before the grid scrolls.
      const QString typed = QStringLiteral("6.5");
      if (!list_box) {
        g->Edit()->selectAll();
        QTest::keyClicks(g->Edit(), typed);
      }
      drive_->clear_write_log();
      const QPoint was = box->mapTo(&F(), box->rect().center());
      const QPoint at =
          c.scroll == TScroll::Wheel_Beside
              ? g->viewport()->mapTo(&F(), g->visualRect(g->Model()->index(c.row - 1, Osc_Channel_Col::Name)).center())
              : was;
      QWidget other;
      if (c.other_window) {
        // Another window of the desktop becomes the active one.
        other.resize(200, 100);
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
      }
      if (c.scroll == TScroll::Scroll_Bar) {
        // On the track below the handle: a page down.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - bar->width() - 4));
      } else {
        wheel_at(at, -120);
      }
      QVERIFY2(bar->value() > 0, qPrintable(what));
      if (c.out_of_view) {
        QVERIFY2(!box->isVisible(), qPrintable(what));
        QVERIFY2(F().childAt(was) == g->viewport(), qPrintable(what));
        if (list_box) save_shot("oscilloscope_channel_box_row_scrolled_out.png");
        if (c.other_window) {
          // Back in the window: the keys go to the grid, not to the hidden box.
          other.hide();
          activate();
          QTest::keyClick(F().windowHandle(), '5');
          QTest::keyClick(F().windowHandle(), Qt::Key_Return);
          QApplication::processEvents();
          QVERIFY2(!box->isVisible(), qPrintable(what));
          QCOMPARE(g->Edit()->text(), typed);
          QCOMPARE(g->Model()->Whole_Text(c.row, c.column), own);
        }
        if (c.scroll == TScroll::Scroll_Bar)
          bar->setValue(0);
        else
          wheel_at(at, 120);
        QCOMPARE(bar->value(), 0);
      } else {
        save_shot("oscilloscope_channel_box_moved_with_its_row.png");
      }
      QVERIFY2(box->isVisible() && box->hasFocus() && Over_Cell(g, box, c.row, c.column), qPrintable(what));
      if (!list_box) QCOMPARE(g->Edit()->text(), typed);
      // Stored where the editor is: in its own row.
      QString stored;
      if (list_box) {
        QComboBox* combo = g->Combo();
        stored = combo->itemText((std::max(combo->currentIndex(), 0) + 1) % combo->count());
        QTest::lastMouseTimestamp += 1000;
        QTest::mouseClick(F().windowHandle(), Qt::LeftButton, {}, box->mapTo(&F(), box->rect().center()));
        QVERIFY2(combo->view()->isVisible(), qPrintable(what));
        Click_Entry(combo, Qt::LeftButton);
        activate();
      } else {
        // Through the window: the keys reach the box shown.
        stored = typed;
        QTest::keyClick(F().windowHandle(), Qt::Key_Return);
      }
      QVERIFY2(!box->isVisible(), qPrintable(what));
      QCOMPARE(g->Model()->Whole_Text(c.row, c.column), stored);
      QCOMPARE(cells(c.row), others);
      QVERIFY2(Params_Written(*drive_).isEmpty(), qPrintable(what + Params_Written(*drive_).join(QLatin1Char(','))));
    }
    QVERIFY2(boxes_.boxes.empty(), qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
  }

  // The crosshair's "Measure on Crosshairs Range" and the line and point
  // dialog's symbol and size change only by a choice: not by the wheel over
  // the closed box, a right or middle click on an entry of its open list,
  // Esc in the list and then the wheel, nor by the wheel over the spin box
  // without the focus. A left click on an entry, Down on the focused box and
  // the wheel over the focused spin box change them.
  void Only_A_Choice_Changes_The_Range_Function_And_The_Point_Style() {
    TForm_Osc_Line_Point* d = program_->Form_Osc_Line_Point;
    T_Osc_Channel& channel = Osc_Channels().Channel(2);
    channel.Point_Symbol = 3;
    channel.Point_Size = 5;
    T_Osc_Cross& cross = program_->Osc_Cross->Cross();
    Show_Sheet(4);
    auto* range = F().findChild<QComboBox*>(QStringLiteral("ComboBox_Measure_Ex_Func"));
    QVERIFY(range && range->isVisible());
    QWidget* cross_grid = Grid("StringGrid_Osc_Cross");
    const struct {
      QWidget* box;
      QWidget* elsewhere;
      std::function<int()> applied;  // what the box changed
      std::function<void()> reset;
    } controls[] = {
        {range, cross_grid, [&] { return cross.Function(); }, [&] { range->setCurrentIndex(Measure_Maximum); }},
        {d->RtPointSymbolsCombo_Point_Symbol, d->SpinEdit_Line_Width, [&] { return int(channel.Point_Symbol); },
         [&] { d->RtPointSymbolsCombo_Point_Symbol->setCurrentIndex(3); }},
        {d->SpinEdit_Point_Size, d->SpinEdit_Line_Width, [&] { return int(channel.Point_Size); },
         [&] { d->SpinEdit_Point_Size->setValue(5); }},
    };
    d->Load(2);
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    for (const auto& c : controls) {
      const bool spin = qobject_cast<QSpinBox*>(c.box);
      for (TGesture g : spin ? std::vector<TGesture>(std::begin(Spin_Box_Gestures), std::end(Spin_Box_Gestures))
                             : std::vector<TGesture>(std::begin(Combo_Box_Gestures), std::end(Combo_Box_Gestures))) {
        const QString what = c.box->objectName() + QStringLiteral(", ") + QLatin1String(Gesture_Name(g));
        c.reset();
        const int before = c.applied();
        Run_Gesture(c.box, g, c.elsewhere);
        if (QTest::currentTestFailed()) return;
        if (Gesture_Chooses(g))
          QVERIFY2(c.applied() != before, qPrintable(what));
        else
          QVERIFY2(c.applied() == before, qPrintable(what + QStringLiteral(": %1 became %2").arg(before).arg(c.applied())));
        if (g == TGesture::Right_Click_On_Entry && c.box == d->RtPointSymbolsCombo_Point_Symbol)
          Save_Screenshot(d, QStringLiteral("oscilloscope_line_point_dialog_after_right_click"));
      }
    }
    d->hide();
    QVERIFY2(boxes_.boxes.empty(), qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
  }

  // The check boxes drawn into the grids' cells read as check boxes: each
  // such cell is checkable, checked exactly while its box is ticked and
  // named by its column; other cells are not checkable. A box changed from
  // the grid is announced as a change of its checked state: a click on it,
  // the trigger box that another one clears, the Autorange that a Max entry
  // clears.
  void Check_Box_Cells_Read_As_Check_Boxes() {
    TAccessibility_On accessibility;
    QVERIFY(accessibility.platform);
    T_Osc_Channel_List& channels = Osc_Channels();
    T_Osc_Trigger_List& triggers = Osc_Triggers();
    T_Osc_Cross& cross = program_->Osc_Cross->Cross();
    struct TBox_Column {
      const char* grid;
      int column;
      std::function<bool(int row)> ticked;
    };
    const std::vector<TBox_Column> boxes = {
        {"StringGrid_Osc_Channels", Osc_Channel_Col::Enable, [&](int r) { return channels.Channel(r).Enable; }},
        {"StringGrid_Osc_Channels", Osc_Channel_Col::Visible, [&](int r) { return channels.Channel(r).Visible; }},
        {"StringGrid_Osc_Trigger", Osc_Trigger_Col::Enable, [&](int r) { return triggers.Trigger(r).Enable; }},
        {"StringGrid_Osc_Axis", Osc_Axis_Col::Autorange, [](int r) { return Osc_Y_Axes().Axis(r).Auto_Range; }},
        {"StringGrid_Osc_Axis", Osc_Axis_Col::Reverse, [](int r) { return Osc_Y_Axes().Axis(r).Reversed; }},
        {"StringGrid_Osc_Axis", Osc_Axis_Col::Autohide, [](int r) { return Osc_Y_Axes().Axis(r).Autohide; }},
        {"StringGrid_Osc_Cross", Osc_Cross_Col::Visible, [&](int r) { return cross.Cursor(r).Visible; }},
        {"StringGrid_Osc_Cross", Osc_Cross_Col::Caption, [&](int r) { return cross.Cursor(r).Caption_Visible; }},
        {"StringGrid_Osc_Cross", Osc_Cross_Col::Snap, [&](int r) { return cross.Cursor(r).Snap; }},
    };
    // Some boxes ticked, some not, in every grid.
    channels.Channel(2).Visible = false;
    Osc_Y_Axes().Axis(2).Reversed = true;
    cross.Toggle_Visible(1);
    auto check_all = [&] {
      int ticked = 0, clear = 0;
      for (const TBox_Column& b : boxes) {
        TOsc_Grid* g = Grid(b.grid);
        const QString caption = g->Model()->headerData(b.column, Qt::Horizontal).toString();
        for (int row = 1; row <= g->Model()->rowCount(); ++row) {
          const QString where = QStringLiteral("%1 row %2 column %3").arg(QLatin1String(b.grid)).arg(row).arg(b.column);
          QAccessibleInterface* cell = Accessible_Cell(g, row, b.column);
          QVERIFY2(cell, qPrintable(where));
          QVERIFY2(cell->state().checkable, qPrintable(where));
          QVERIFY2(cell->state().checked == b.ticked(row), qPrintable(where));
          QCOMPARE(cell->text(QAccessible::Name), caption);
          (b.ticked(row) ? ticked : clear) += 1;
        }
      }
      QVERIFY(ticked > 0 && clear > 0);
    };
    check_all();
    if (QTest::currentTestFailed()) return;
    QVERIFY(!Accessible_Cell(Grid("StringGrid_Osc_Channels"), 1, Osc_Channel_Col::Name)->state().checkable);
    QVERIFY(!Accessible_Cell(Grid("StringGrid_Osc_Axis"), 1, Osc_Axis_Col::Max)->state().checkable);

    // A channel's Visible box clicked off and on again.
    Show_Sheet(1);
    TOsc_Grid* grid = Grid("StringGrid_Osc_Channels");
    auto visible = [grid] { return Accessible_Cell(grid, 1, Osc_Channel_Col::Visible); };
    // A first click only selects, also near the cell's left edge, where the
    // view's own item check box would lie.
    const QRect cell = grid->visualRect(grid->Model()->index(0, Osc_Channel_Col::Visible));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 6, cell.center().y()));
    QCOMPARE(grid->currentIndex(), grid->Model()->index(0, Osc_Channel_Col::Visible));
    QVERIFY(Checked_Changes().empty());
    Click(grid, 1, Osc_Channel_Col::Visible);
    QVERIFY(!channels.Channel(1).Visible);
    QVERIFY(!visible()->state().checked);
    QVERIFY(Announced(visible()));
    Save_Screenshot(&F(), QStringLiteral("oscilloscope_channel_check_boxes_1366x768"));
    Checked_Changes().clear();
    Click(grid, 1, Osc_Channel_Col::Visible);
    QVERIFY(channels.Channel(1).Visible);
    QVERIFY(visible()->state().checked);
    QCOMPARE(Checked_Changes(), std::vector<QAccessibleInterface*>{visible()});

    // Ticking trigger 2 clears trigger 1: both are announced.
    Show_Sheet(2);
    TOsc_Grid* tg = Grid("StringGrid_Osc_Trigger");
    QCOMPARE(triggers.Enabled_Row(), 1);
    Checked_Changes().clear();
    Click(tg, 1, Osc_Trigger_Col::Name);
    Click(tg, 2, Osc_Trigger_Col::Enable);
    Click(tg, 2, Osc_Trigger_Col::Enable);
    QCOMPARE(triggers.Enabled_Row(), 2);
    QVERIFY(!Accessible_Cell(tg, 1, Osc_Trigger_Col::Enable)->state().checked);
    QVERIFY(Accessible_Cell(tg, 2, Osc_Trigger_Col::Enable)->state().checked);
    QVERIFY(Announced(Accessible_Cell(tg, 1, Osc_Trigger_Col::Enable)));
    QVERIFY(Announced(Accessible_Cell(tg, 2, Osc_Trigger_Col::Enable)));

    // A Max entry clears the axis's Autorange.
    Show_Sheet(3);
    TOsc_Grid* ag = Grid("StringGrid_Osc_Axis");
    QVERIFY(Osc_Y_Axes().Axis(2).Auto_Range);
    Checked_Changes().clear();
    Click(ag, 2, Osc_Axis_Col::Max);
    Click(ag, 2, Osc_Axis_Col::Max);
    QVERIFY(ag->Edit()->isVisible());
    QTest::keyClicks(ag->Edit(), QStringLiteral("500"));
    QTest::keyClick(ag->Edit(), Qt::Key_Return);
    QVERIFY(!Osc_Y_Axes().Axis(2).Auto_Range);
    QVERIFY(!Accessible_Cell(ag, 2, Osc_Axis_Col::Autorange)->state().checked);
    QCOMPARE(Checked_Changes(), std::vector<QAccessibleInterface*>{Accessible_Cell(ag, 2, Osc_Axis_Col::Autorange)});

    // A cursor's Snap box.
    Show_Sheet(4);
    TOsc_Grid* cg = Grid("StringGrid_Osc_Cross");
    const bool snap = cross.Cursor(2).Snap;
    Checked_Changes().clear();
    Click(cg, 2, Osc_Cross_Col::Snap);
    Click(cg, 2, Osc_Cross_Col::Snap);
    QCOMPARE(cross.Cursor(2).Snap, !snap);
    QCOMPARE(Accessible_Cell(cg, 2, Osc_Cross_Col::Snap)->state().checked, !snap);
    QVERIFY(Announced(Accessible_Cell(cg, 2, Osc_Cross_Col::Snap)));
    check_all();
    QVERIFY2(boxes_.boxes.empty(), qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
  }

  // Two cursors on the speed curve: shown from the cursor grid, snapped to
  // its samples, cursor 2 dragged on the canvas ahead of the zoom
  // rectangle; the differences and the statistics between them.
  void Cursors_With_Statistics() {
    T_Osc_Channel_List& channels = Osc_Channels();
    // Only the speed and voltage curves are drawn.
    channels.Channel(3).Visible = false;
    Apply_Osc_Channel_Settings();
    Record_Once();
    Show_Sheet(4);
    TOsc_Cross_View* view = program_->Osc_Cross;
    T_Osc_Cross& cross = view->Cross();
    TOsc_Grid* grid = Grid("StringGrid_Osc_Cross");
    TOsc_Chart* chart = program_->Osc_Page->Chart();
    // Both cursors shown by a second click on their Visible box.
    for (int k = 1; k <= 2; ++k) {
      Click(grid, k, Osc_Cross_Col::Visible);
      QVERIFY(!cross.Cursor(k).Visible);
      Click(grid, k, Osc_Cross_Col::Visible);
      QVERIFY(cross.Cursor(k).Visible);
    }
    int s1 = 0, s2 = 0;
    int64_t i1 = -1, i2 = -1;
    QVERIFY(cross.Snapped(1, s1, i1));
    QVERIFY(cross.Snapped(2, s2, i2));
    // Both stand in the middle: the press takes cursor 1, dragged to the
    // speed curve a fifth into the record; then cursor 2 to the middle of it.
    const std::vector<double>& time = Osc_Series().Entry(0).Vector;
    const std::vector<double>& speed = Osc_Series().Entry(1).Vector;
    auto on_speed = [&](size_t i) {
      return QPoint(int(std::lround(chart->Canvas_Pixel(0, time[i]))), int(std::lround(chart->Canvas_Pixel(1, speed[i]))));
    };
    const size_t fifth = speed.size() / 5, middle = speed.size() / 2;
    const int zooms = chart->Zoom_History_Size();
    QWidget* canvas = chart->Canvas();
    const QPoint from = view->Cursor_Pixel(1).toPoint();
    QCOMPARE(view->Cursor_At(from), 1);
    Send_Mouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Send_Mouse(canvas, QEvent::MouseMove, (from + on_speed(fifth)) / 2, Qt::LeftButton);
    Send_Mouse(canvas, QEvent::MouseMove, on_speed(fifth), Qt::LeftButton);
    Send_Mouse(canvas, QEvent::MouseButtonRelease, on_speed(fifth), Qt::NoButton);
    QCOMPARE(chart->Zoom_History_Size(), zooms);  // no zoom rectangle
    QVERIFY(cross.Snapped(1, s1, i1));
    QCOMPARE(s1, 1);
    QCOMPARE(cross.Cursor(1).Y_Axis, 1);
    QVERIFY(std::abs(double(i1) - double(fifth)) < double(speed.size()) / 100);
    const QPoint second = view->Cursor_Pixel(2).toPoint();
    QCOMPARE(view->Cursor_At(second), 2);
    Send_Mouse(canvas, QEvent::MouseButtonPress, second, Qt::LeftButton);
    Send_Mouse(canvas, QEvent::MouseMove, on_speed(middle), Qt::LeftButton);
    Send_Mouse(canvas, QEvent::MouseButtonRelease, on_speed(middle), Qt::NoButton);
    QVERIFY(cross.Snapped(2, s2, i2));
    QCOMPARE(s2, 1);
    // Readouts: grid cells and captions agree with the snapped samples.
    QCOMPARE(cross.Cell(1, Osc_Cross_Col::Time), Float_To_Str_Grouped(time[size_t(i1)], 6));
    QCOMPARE(cross.Cell(2, Osc_Cross_Col::Value), Float_To_Str_Grouped(speed[size_t(i2)], 3));
    QCOMPARE(cross.Cell(1, Osc_Cross_Col::Value), Float_To_Str_Grouped(speed[size_t(i1)], 3));
    QVERIFY(cross.Cursor(1).Caption.startsWith(QStringLiteral("1| Time:  ")));
    QCOMPARE(cross.Cell(2, Osc_Cross_Col::Curve), channels.Cell(1, Osc_Channel_Col::Name));
    QCOMPARE(cross.Delta(0), Float_To_Str_Grouped(time[size_t(i1)] - time[size_t(i2)], 6));
    // Calculate: enabled on one curve; the RMS of the samples between.
    auto* calculate = F().findChild<QPushButton*>(QStringLiteral("BitBtn_Measure_Ex_Calculate"));
    QVERIFY(calculate->isEnabled());
    auto* function = F().findChild<QComboBox*>(QStringLiteral("ComboBox_Measure_Ex_Func"));
    QCOMPARE(function->count(), 4);
    function->setCurrentIndex(Measure_RMS);
    calculate->click();
    double rms = 0;
    QVERIFY(Osc_Statistic(speed, i1, i2, Measure_RMS, rms));
    auto* result = F().findChild<TPanel*>(QStringLiteral("Panel_Measure_Ex_Value"));
    QCOMPARE(result->Caption(), Float_To_Str_Grouped(rms, 3) + QStringLiteral(" "));
    Save_Screenshot(&F(), QStringLiteral("oscilloscope_cursors_statistics_1366x768"));
    // Hiding cursor 2 resets the result and disables Calculate.
    Click(grid, 2, Osc_Cross_Col::Time);
    Click(grid, 2, Osc_Cross_Col::Visible);
    Click(grid, 2, Osc_Cross_Col::Visible);
    QVERIFY(!cross.Cursor(2).Visible);
    QCOMPARE(result->Caption(), QStringLiteral("- "));
    QVERIFY(!calculate->isEnabled());
    // A new recording hides the other one too.
    Record_Once();
    QVERIFY(!cross.Cursor(1).Visible);
    QVERIFY(boxes_.boxes.empty());
  }

  // The line and point dialog: ten fields into the controls and back, line
  // and points never both hidden, values outside the limits clamped,
  // changes reaching the curve at once and kept on Esc.
  void Line_And_Point_Dialog() {
    Record_Once();
    TForm_Osc_Line_Point* d = program_->Form_Osc_Line_Point;
    QCOMPARE(d->windowTitle(), QStringLiteral("Line & Points"));
    T_Osc_Channel_List& channels = Osc_Channels();
    T_Osc_Channel& c = channels.Channel(2);
    c.Line_Visible = true;
    c.Line_Style = 3;
    c.Line_Color = 0x102030;
    c.Line_Width = 40;  // past the limit: 10
    c.Point_Visible = true;
    c.Point_Symbol = 200;  // past the last symbol: 14
    c.Point_Color = 0x405060;
    c.Point_Size = 0;  // below the limit: 1
    c.Point_Border_Color = 0x708090;
    c.Point_Border_Width = 4;
    // Opened from the Line Style column; looked at and changed while modal.
    bool looked = false;
    std::function<void()> look = [&] {
      // The dialog closes however the checks end.
      struct TCloser {
        TForm_Osc_Line_Point* d;
        ~TCloser() {
          if (d->isVisible()) d->reject();
        }
      } closer{d};
      QVERIFY(d->isVisible());
      QCOMPARE(d->Channel_Index(), 2);
      QCOMPARE(d->CheckBox_Line_Visible->isChecked(), true);
      QCOMPARE(d->RtDashStylesCombo_Line_Style->Dash_Style(), 3);
      QCOMPARE(TForm_Osc_Line_Point::Panel_Colour(d->Panel_Line_Color), 0x102030);
      QCOMPARE(d->SpinEdit_Line_Width->value(), 10);
      QCOMPARE(d->CheckBox_Point_Visible->isChecked(), true);
      QCOMPARE(d->RtPointSymbolsCombo_Point_Symbol->Symbol(), 14);
      QCOMPARE(TForm_Osc_Line_Point::Panel_Colour(d->Panel_Point_Color), 0x405060);
      QCOMPARE(d->SpinEdit_Point_Size->value(), 1);
      QCOMPARE(TForm_Osc_Line_Point::Panel_Colour(d->Panel_Point_Border_Color), 0x708090);
      QCOMPARE(d->SpinEdit_Point_Border_Width->value(), 4);
      // The pickers preview the curve's colours and widths.
      const QImage dash = d->RtDashStylesCombo_Line_Style->itemIcon(0).pixmap(96, 16).toImage();
      QCOMPARE(dash, Osc_Dash_Style_Picture(0, Osc_Colour(0x102030), 10, QSize(96, 16)).toImage());
      const QImage sym = d->RtPointSymbolsCombo_Point_Symbol->itemIcon(2).pixmap(20, 20).toImage();
      QCOMPARE(sym, Osc_Point_Symbol_Picture(2, Osc_Colour(0x405060), Osc_Colour(0x708090), 4, QSize(20, 20)).toImage());
      // Width 3 at once on the curve's record.
      d->SpinEdit_Line_Width->setValue(3);
      QCOMPARE(c.Line_Width, 3);
      d->RtPointSymbolsCombo_Point_Symbol->setCurrentIndex(5);
      QCOMPARE(int(c.Point_Symbol), 5);
      // Unticking the line while the points show, then the points: the line comes back.
      d->CheckBox_Point_Visible->click();
      QVERIFY(!c.Point_Visible);
      QVERIFY(c.Line_Visible);
      d->CheckBox_Line_Visible->click();
      QVERIFY(!c.Line_Visible);
      QVERIFY(c.Point_Visible);
      QVERIFY(d->CheckBox_Point_Visible->isChecked());
      d->CheckBox_Point_Visible->click();
      QVERIFY(c.Line_Visible);
      QVERIFY(!c.Point_Visible);
      d->CheckBox_Point_Visible->click();
      // The colour panels are named by the labels beside them.
      const std::pair<TPanel*, const char*> colour_panels[] = {
          {d->Panel_Line_Color, "Label2"}, {d->Panel_Point_Color, "Label5"}, {d->Panel_Point_Border_Color, "Label7"}};
      QStringList names;
      for (const auto& [panel, label] : colour_panels) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(panel);
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), d->findChild<QLabel*>(QString::fromLatin1(label))->text());
        names << a->text(QAccessible::Name);
      }
      QCOMPARE(names, (QStringList{QStringLiteral("Color"), QStringLiteral("Color"), QStringLiteral("Border Color")}));
      // A colour panel: the dialog's colour for the line.
      Osc_Colour_Dialog_Runner() = [](int32_t) -> std::optional<int32_t> { return 0x0000C0; };
      QTest::mouseClick(d->Panel_Line_Color, Qt::LeftButton);
      QCOMPARE(c.Line_Color, 0x0000C0);
      Save_Screenshot(d, QStringLiteral("oscilloscope_line_point_dialog"));
      looked = true;
      QTest::keyClick(d, Qt::Key_Escape);
    };
    Show_Sheet(1);
    TOsc_Grid* grid = Grid("StringGrid_Osc_Channels");
    Click(grid, 2, Osc_Channel_Col::Line_Style);
    When_Shown(d, look);
    Click(grid, 2, Osc_Channel_Col::Line_Style);
    QVERIFY(looked);
    QVERIFY(d->isHidden());
    // Kept after Esc, and on the curve.
    QCOMPARE(c.Line_Width, 3);
    QCOMPARE(c.Line_Color, 0x0000C0);
    QVERIFY(c.Line_Visible && c.Point_Visible);
    // A channel without a curve keeps the dialog's changes in its row.
    Osc_Recorder().Drop_Record();
    QCOMPARE(channels.Channel(3).Series_Index, 0);
    d->Load(3);
    d->SpinEdit_Point_Size->setValue(7);
    QCOMPARE(channels.Channel(3).Point_Size, 7);
    QVERIFY2(boxes_.boxes.empty(), qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
  }

  // Each tool button of the channel and the trigger list on three rows: the
  // list's operation on the block selected in the grid, the grid showing the
  // rows and the selection afterwards, an open editor closed; the add button
  // opens the register picker with both axis buttons and inserts below the
  // selection. The buttons carry the monitor grid's glyphs and hints.
  void Tool_Bars_Reach_Their_Operations() {
    const int added = Param_Row("Actual position");
    QVERIFY(added >= 0);
    const std::vector<int> params = {Param_Row("Actual speed"), Param_Row("Output voltage"),
                                     Param_Row("Power stage temperature")};
    struct TCase {
      const char* button;               // ToolButton_<button><kind>
      int top, bottom;                  // the block selected in the grid before
      std::vector<int> order;           // the rows afterwards by their first position; 0 the added row
      int sel_top, sel_bottom, current; // afterwards
    };
    const TCase cases[] = {
        {"Delete_", 2, 2, {1, 3}, 2, 2, 2},
        {"Delete_", 1, 2, {3}, 1, 1, 1},
        {"Delete_", 2, 3, {1}, 1, 1, 1},
        {"Select_All_", 2, 2, {1, 2, 3}, 1, 3, 3},
        {"Move_Down_", 1, 1, {2, 1, 3}, 2, 2, 2},
        {"Move_Down_", 1, 2, {3, 1, 2}, 2, 3, 3},
        {"Move_Down_", 3, 3, {1, 2, 3}, 3, 3, 3},
        {"Move_Up_", 3, 3, {1, 3, 2}, 2, 2, 2},
        {"Move_Up_", 2, 3, {2, 3, 1}, 1, 2, 2},
        {"Move_Up_", 1, 1, {1, 2, 3}, 1, 1, 1},
        {"Select_Registers_", 1, 1, {1, 0, 2, 3}, 2, 2, 2},
        {"Select_Registers_", 3, 3, {1, 2, 3, 0}, 4, 4, 4},
    };
    TForm_Vyber_Registru* picker = program_->Form_Vyber_Registru;
    const char* monitor[] = {"ToolButton_Add_Param_A1", "ToolButton_Delete_Param_A1", "ToolButton_Select_All_Param_A1",
                             "ToolButton_Move_Down_Param_A1", "ToolButton_Move_Up_Param_A1"};
    const char* own[] = {"Select_Registers_", "Delete_", "Select_All_", "Move_Down_", "Move_Up_"};
    for (const bool channels : {true, false}) {
      const QString kind = channels ? QStringLiteral("Channels") : QStringLiteral("Trigger");
      Show_Sheet(channels ? 1 : 2);
      TOsc_Grid* grid = Grid(channels ? "StringGrid_Osc_Channels" : "StringGrid_Osc_Trigger");
      const int edit_column = channels ? Osc_Channel_Col::Scale : Osc_Trigger_Col::Level;
      for (int k = 0; k < 5; ++k) {
        auto* from = F().findChild<QToolButton*>(QString::fromLatin1(monitor[k]));
        QToolButton* b = Tool(QStringLiteral("ToolButton_") + QString::fromLatin1(own[k]) + kind);
        QVERIFY(b && from);
        QVERIFY(!b->text().isEmpty() && !Hint(b).isEmpty());
        QCOMPARE(b->text(), from->text());
        QCOMPARE(Hint(b), Hint(from));
      }
      for (const TCase& c : cases) {
        const QString name = QStringLiteral("ToolButton_") + QString::fromLatin1(c.button) + kind;
        const QByteArray what = (name + QStringLiteral(" on %1..%2").arg(c.top).arg(c.bottom)).toUtf8();
        // Three rows; the block selected as the user does it. A single row
        // is chosen by two clicks on its editable cell, which leave its
        // editor open; a block by a click and a shift-click.
        Reset_List(channels, params);
        QCOMPARE(grid->Model()->rowCount(), 3);
        if (c.top == c.bottom) {
          Click(grid, c.top, edit_column);
          Click(grid, c.top, edit_column);
          QVERIFY2(grid->Edit()->isVisible(), what.constData());
        } else {
          Click(grid, c.top, Osc_Channel_Col::Axis);
          QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                            Cell_Centre(grid, c.bottom, Osc_Channel_Col::Axis));
        }
        QCOMPARE(Selection(channels), (std::array<int, 3>{c.top, c.bottom, c.bottom}));
        bool picked = false;
        if (c.button == std::string("Select_Registers_")) {
          When_Shown(picker, [&] {
            struct TCloser {
              TForm_Vyber_Registru* d;
              ~TCloser() {
                if (d->isVisible()) d->reject();
              }
            } closer{picker};
            QVERIFY(grid->Edit()->isHidden());
            QVERIFY(picker->BitBtn_Vlozeni_Param_Osa_1->isEnabled());
            QVERIFY(picker->BitBtn_Vlozeni_Param_Osa_2->isEnabled());
            QTreeWidget* items = picker->ListView_Parametry;
            items->clearSelection();
            const auto& index = picker->Index_List();
            const auto at = std::find(index.begin(), index.end(), added);
            QVERIFY(at != index.end());
            items->topLevelItem(int(at - index.begin()))->setSelected(true);
            picker->BitBtn_Vlozeni_Param_Osa_2->click();
            picked = true;
          });
        }
        Tool(name)->click();
        QVERIFY2(grid->Edit()->isHidden(), what.constData());
        if (c.button == std::string("Select_Registers_")) QVERIFY2(picked && picker->isHidden(), what.constData());
        // The list's rows and selection.
        std::vector<int> order;
        for (int r = 1; r <= Count(channels); ++r) {
          const int p = Param_Of(channels, r);
          order.push_back(p == added ? 0 : int(std::find(params.begin(), params.end(), p) - params.begin()) + 1);
        }
        QVERIFY2(order == c.order, what.constData());
        QCOMPARE(Selection(channels), (std::array<int, 3>{c.sel_top, c.sel_bottom, c.current}));
        // The grid shows them.
        QCOMPARE(grid->Model()->rowCount(), int(c.order.size()));
        std::set<int> selected_rows, expected_rows;
        for (const QModelIndex& i : grid->selectionModel()->selectedIndexes()) selected_rows.insert(i.row() + 1);
        for (int r = 1; r <= Count(channels); ++r) {
          const QString cell = grid->Model()->index(r - 1, Osc_Channel_Col::Name).data().toString();
          QVERIFY2(cell == Osc_Row_Param_Name(Param_Table(), Param_Of(channels, r)), what.constData());
          if (r >= c.sel_top && r <= c.sel_bottom) expected_rows.insert(r);
        }
        QVERIFY2(selected_rows == expected_rows, what.constData());
        QCOMPARE(grid->currentIndex().row(), c.current - 1);
        if (c.button == std::string("Select_All_")) {
          QCOMPARE(grid->currentIndex().column(), grid->Model()->columnCount() - 1);
          QCOMPARE(grid->window()->focusWidget(), static_cast<QWidget*>(grid));
        }
        if (c.button == std::string("Select_Registers_")) {
          // Inserted on the second axis unless the parameter is common.
          const int axis = Is_Common_Param(Param_Table(), added) ? 0 : 1;
          const int r = c.sel_top;
          QCOMPARE(channels ? Osc_Channels().Channel(r).Par_Array_Axis : Osc_Triggers().Trigger(r).Par_Array_Axis, axis);
          QCOMPARE(grid->Model()->index(r - 1, Osc_Channel_Col::Axis).data().toString(), QString::number(axis + 1));
        }
      }
      Reset_List(channels, params);
      Save_Screenshot(&F(), channels ? QStringLiteral("oscilloscope_channel_tool_bar_1366x768")
                                     : QStringLiteral("oscilloscope_trigger_tool_bar_1366x768"));
    }
    QVERIFY2(boxes_.boxes.empty(), qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
  }

  // While a recording runs both tool bars are disabled and their buttons do
  // nothing; afterwards they work again: deleting a channel asks the
  // data-loss question first, deleting a trigger does not.
  void Tool_Bars_Disabled_While_Recording() {
    Show_Sheet(1);
    QWidget* bars[] = {Bar("ToolBar_Osc_Channels"), Bar("ToolBar_Osc_Trigger")};
    for (QWidget* b : bars) QVERIFY(b && b->isEnabled());
    T_Osc_Recorder& r = Osc_Recorder();
    Button("BitBtn_Osc_Start_Record")->click();
    QVERIFY2(r.Start_Requested(), qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
    bool seen_disabled = false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000 && !(r.Record_Valid() && r.State() == Osc_Record_State::Idle)) {
      if (!seen_disabled && !bars[0]->isEnabled() && !bars[1]->isEnabled()) {
        seen_disabled = true;
        for (const char* b : {"ToolButton_Delete_Channels", "ToolButton_Move_Up_Channels", "ToolButton_Delete_Trigger",
                              "ToolButton_Select_Registers_Trigger"}) {
          QVERIFY(!Tool(QString::fromLatin1(b))->isEnabled());
          QTest::mouseClick(Tool(QString::fromLatin1(b)), Qt::LeftButton);
        }
        QCOMPARE(Osc_Channels().Count(), 3);
        QCOMPARE(Osc_Triggers().Count(), 2);
      }
      drive_->advance_clock(400);
      QTest::qWait(30);
    }
    QVERIFY(r.Record_Valid() && r.State() == Osc_Record_State::Idle);
    QVERIFY(seen_disabled);
    for (QWidget* b : bars) QVERIFY(b->isEnabled());
    // The record is kept until a channel is deleted: No (as Esc) keeps the
    // rows and the record, Yes drops them.
    QVERIFY(boxes_.boxes.empty());
    Tool(QStringLiteral("ToolButton_Delete_Trigger"))->click();
    QCOMPARE(Osc_Triggers().Count(), 1);
    QVERIFY(boxes_.boxes.empty());
    QVERIFY(r.Record_Valid());
    const QString question = QStringLiteral("This operation leads to oscilloscope data loss.\n\nContinue anyway ?");
    Tool(QStringLiteral("ToolButton_Delete_Channels"))->click();
    QCOMPARE(boxes_.Texts(), QStringList{question});
    QCOMPARE(Osc_Channels().Count(), 3);
    QVERIFY(r.Record_Valid());
    boxes_.answers.push_back(QStringLiteral("Yes"));
    Tool(QStringLiteral("ToolButton_Delete_Channels"))->click();
    QCOMPARE(boxes_.Texts(), (QStringList{question, question}));
    QCOMPARE(Osc_Channels().Count(), 2);
    QVERIFY(!r.Record_Valid());
  }

  // The controls the oscilloscope's modules work on are the page panel's
  // controls of their designed names (layouts, the text table and assistive
  // technology know them by these), each the only one of its name; the
  // lists' tool buttons show the glyphs and hints of the monitor's.
  void Page_Panel_Controls() {
    TOsc_Page_Panel* osc = F().Panel_Podklad_Osc;
    const std::pair<QWidget*, const char*> controls[] = {
        {osc->Panel_Osc_Chart, "Panel_Osc_Chart"},
        {osc->Panel_Podklad_Osc_Nastaveni, "Panel_Podklad_Osc_Nastaveni"},
        {osc->BitBtn_Osc_Start_Record, "BitBtn_Osc_Start_Record"},
        {osc->BitBtn_Osc_Stop_Record, "BitBtn_Osc_Stop_Record"},
        {osc->Panel_Osc_Status_Record, "Panel_Osc_Status_Record"},
        {osc->QProgressBar_Osc_Record, "QProgressBar_Osc_Record"},
        {osc->BitBtn_Osc_Back_Zoom, "BitBtn_Osc_Back_Zoom"},
        {osc->BitBtn_Osc_Redo_Zoom, "BitBtn_Osc_Redo_Zoom"},
        {osc->BitBtn_Osc_Reset_Zoom, "BitBtn_Osc_Reset_Zoom"},
        {osc->IceTabSet_Osc_Nastaveni, "IceTabSet_Osc_Nastaveni"},
        {osc->PageControl_Osc_Nastaveni, "PageControl_Osc_Nastaveni"},
        {osc->ComboBox_Time_Source, "ComboBox_Time_Source"},
        {osc->ComboBox_Record_Mode, "ComboBox_Record_Mode"},
        {osc->SpinEdit_Osc_Number_Periods, "SpinEdit_Osc_Number_Periods"},
        {osc->SpinEdit_Continual_Mode_Len, "SpinEdit_Continual_Mode_Len"},
        {osc->Panel_Osc_Number_Samples, "Panel_Osc_Number_Samples"},
        {osc->Panel_Osc_Item_Time, "Panel_Osc_Item_Time"},
        {osc->Panel_Osc_Record_Time, "Panel_Osc_Record_Time"},
        {osc->Panel_Osc_Sample_Time, "Panel_Osc_Sample_Time"},
        {osc->Channel_Tools.Bar, "ToolBar_Osc_Channels"},
        {osc->Trigger_Tools.Bar, "ToolBar_Osc_Trigger"},
        {osc->StringGrid_Osc_Channels, "StringGrid_Osc_Channels"},
        {osc->StringGrid_Osc_Trigger, "StringGrid_Osc_Trigger"},
        {osc->StringGrid_Osc_Axis, "StringGrid_Osc_Axis"},
        {osc->StringGrid_Osc_Cross, "StringGrid_Osc_Cross"},
        {osc->StringGrid_Osc_Cross_Measure, "StringGrid_Osc_Cross_Measure"},
        {osc->ComboBox_Measure_Ex_Func, "ComboBox_Measure_Ex_Func"},
        {osc->Panel_Measure_Ex_Value, "Panel_Measure_Ex_Value"},
        {osc->BitBtn_Measure_Ex_Calculate, "BitBtn_Measure_Ex_Calculate"},
        {osc->BitBtn_Osc_Open_Osc_File, "BitBtn_Osc_Open_Osc_File"},
        {osc->BitBtn_Osc_Save_Osc_File, "BitBtn_Osc_Save_Osc_File"},
        {osc->BitBtn_Osc_Export_Osc_File_as_CSV, "BitBtn_Osc_Export_Osc_File_as_CSV"},
    };
    const char* monitor[] = {"ToolButton_Add_Param_A1", "ToolButton_Delete_Param_A1", "ToolButton_Select_All_Param_A1",
                             "ToolButton_Move_Down_Param_A1", "ToolButton_Move_Up_Param_A1"};
    const char* own[] = {"ToolButton_Select_Registers_", "ToolButton_Delete_", "ToolButton_Select_All_",
                         "ToolButton_Move_Down_", "ToolButton_Move_Up_"};
    std::vector<std::pair<QWidget*, QString>> all;
    for (const auto& [w, name] : controls) all.emplace_back(w, QString::fromLatin1(name));
    for (const auto& [tools, kind] : {std::pair{&osc->Channel_Tools, "Channels"}, std::pair{&osc->Trigger_Tools, "Trigger"}})
      for (int k = 0; k < TOsc_List_Tools::Count; ++k) {
        QToolButton* b = tools->Buttons[size_t(k)];
        all.emplace_back(b, QString::fromLatin1(own[k]) + QString::fromLatin1(kind));
        auto* from = F().findChild<QToolButton*>(QString::fromLatin1(monitor[k]));
        QVERIFY(b && from && tools->Bar->isAncestorOf(b));
        QCOMPARE(b->text(), from->text());
        QCOMPARE(Hint(b), Hint(from));
      }
    std::set<QWidget*> seen;
    for (const auto& [w, name] : all) {
      const QByteArray what = name.toUtf8();
      QVERIFY2(w && osc->isAncestorOf(w), what);
      QCOMPARE(w->objectName(), name);
      QCOMPARE(osc->findChildren<QWidget*>(name).size(), 1);
      QVERIFY2(seen.insert(w).second, what);
    }
  }

  // The page's own controls: the settings open on the channel list and each
  // tab shows its sheet; Enter or Esc in a spin edit updates the time base;
  // a double click on the data-error text or on either user-program status
  // panel acknowledges lost samples; the zoom buttons walk the zoom history.
  void Page_Controls() {
    QWidget* osc = F().Panel_Podklad_Osc;
    auto* tabs = osc->findChild<TIceTabSet*>(QStringLiteral("IceTabSet_Osc_Nastaveni"));
    auto* pages = osc->findChild<QStackedWidget*>(QStringLiteral("PageControl_Osc_Nastaveni"));
    QVERIFY(tabs && pages);
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("TabSheet_Osc_Nastaveni_Channels"));
    const char* sheets[] = {"TabSheet_Osc_Nastaveni_Settings", "TabSheet_Osc_Nastaveni_Channels",
                            "TabSheet_Osc_Nastaveni_Trigger",  "TabSheet_Osc_Nastaveni_Y_Axis",
                            "TabSheet_Osc_Nastaveni_CrossHair", "TabSheet_Osc_Nastaveni_Files"};
    for (int k : {0, 5, 2, 4, 3, 1}) {
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(k).center());
      QCOMPARE(tabs->currentIndex(), k);
      QCOMPARE(pages->currentWidget()->objectName(), QString::fromLatin1(sheets[k]));
    }

    // Time base: the base period as the table holds it is shown again on
    // Enter or Esc in either spin edit.
    Show_Sheet(0);
    auto* panel = osc->findChild<TPanel*>(QStringLiteral("Panel_Osc_Sample_Time"));
    const int32_t base = Get_Fix_Param_Value(Fix_Index::Osc_Base_Period);
    struct TKey {
      const char* spin;
      Qt::Key key;
      int32_t period;
    };
    for (const TKey& k : {TKey{"SpinEdit_Osc_Number_Periods", Qt::Key_Return, 125},
                          TKey{"SpinEdit_Osc_Number_Periods", Qt::Key_Escape, 250},
                          TKey{"SpinEdit_Continual_Mode_Len", Qt::Key_Enter, 375},
                          TKey{"SpinEdit_Continual_Mode_Len", Qt::Key_Escape, 500}}) {
      auto* spin = osc->findChild<QSpinBox*>(QString::fromLatin1(k.spin));
      spin->setFocus();
      Set_Fix_Param_Value(Fix_Index::Osc_Base_Period, k.period);
      QTest::keyClick(spin, k.key);
      QCOMPARE(panel->Caption(), QString::number(k.period) + QStringLiteral(" \u00B5s"));
    }
    Set_Fix_Param_Value(Fix_Index::Osc_Base_Period, base);
    // The spin edits keep a typed value inside their ranges.
    auto* periods = osc->findChild<QSpinBox*>(QStringLiteral("SpinEdit_Osc_Number_Periods"));
    QCOMPARE(periods->minimum(), 1);
    QCOMPARE(periods->maximum(), 10000);
    periods->selectAll();
    QTest::keyClicks(periods, QStringLiteral("99999"));
    QTest::keyClick(periods, Qt::Key_Return);
    QVERIFY(periods->value() >= 1 && periods->value() <= 10000);
    periods->setValue(1);

    // The data-continuity error: acknowledged by a double click on its text
    // and on both user-program status panels.
    TOsc_Page* page = program_->Osc_Page;
    for (const char* name : {"Panel_Osc_Continual_Data_Error_Text", "Panel_User_Prog_Status",
                             "Panel_User_Prog_Status_Autostart"}) {
      page->Show_Data_Error(true);
      QVERIFY(page->Data_Error_Shown());
      QWidget* target = F().findChild<QWidget*>(QString::fromLatin1(name));
      QVERIFY2(target, name);
      Send_Mouse(target, QEvent::MouseButtonDblClick, QPoint(4, 4), Qt::LeftButton);
      QVERIFY2(!page->Data_Error_Shown(), name);
      QVERIFY(Osc_Recorder().Buffer().No_Overflow());
    }

    // Zoom: back, redo and reset walk the chart's history.
    Record_Once();
    TOsc_Chart* chart = page->Chart();
    const QRect canvas = chart->Canvas()->rect();
    chart->Zoom_To_Canvas_Rect(QRect(canvas.width() / 4, canvas.height() / 4, canvas.width() / 2, canvas.height() / 2));
    QCOMPARE(chart->Zoom_Depth(), 1);
    Button("BitBtn_Osc_Back_Zoom")->click();
    QCOMPARE(chart->Zoom_Depth(), 0);
    Button("BitBtn_Osc_Redo_Zoom")->click();
    QCOMPARE(chart->Zoom_Depth(), 1);
    Button("BitBtn_Osc_Reset_Zoom")->click();
    QCOMPARE(chart->Zoom_Depth(), 0);
    QVERIFY(boxes_.boxes.empty());
  }

  // The whole oscilloscope panel in a window of its own and back: the main
  // window switches to the parameters page and greys the tab; closing the
  // window gives every control back; shutting down while it is out does too.
  void External_Window_Out_And_Back() {
    Record_Once();
    TForm1& f = F();
    TForm_Externi_Osc* w = program_->Form_Externi_Osc;
    TPanel* panel = f.Panel_Podklad_Osc;
    QCOMPARE(f.PageControlEx_Hl->currentWidget(), f.TabSheet_Hl_Osciloskop);
    std::vector<QPointer<QWidget>> children;
    for (QWidget* c : panel->findChildren<QWidget*>())
      if (c->window() == panel->window()) children.emplace_back(c);  // not the lists' pop-ups
    auto all_kept = [&] {
      for (const QPointer<QWidget>& c : children)
        if (!c || !panel->isAncestorOf(c)) {
          qWarning("lost: %s %s", c ? c->metaObject()->className() : "(deleted)", c ? qPrintable(c->objectName()) : "");
          return false;
        }
      return true;
    };
    TOsc_Chart* chart = program_->Osc_Page->Chart();
    QVERIFY(w->parentWidget() == nullptr);  // its own window, not owned by the main one
    f.ToolButton_Externi_Osc->click();
    QVERIFY(f.ToolButton_Externi_Osc->isChecked());
    QVERIFY(w->isVisible());
    QVERIFY(w->Detached());
    QCOMPARE(panel->window(), static_cast<QWidget*>(w));
    QCOMPARE(w->windowTitle(), QStringLiteral("Oscilloscope"));
    QCOMPARE(w->size(), QSize(1000, 700));
    QCOMPARE(f.PageControlEx_Hl->currentWidget(), f.TabSheet_Hl_Parametry);
    QVERIFY(f.IceTabSet_Hl->Modified(2));
    // The greyed tab refuses to show the empty sheet.
    f.IceTabSet_Hl->setCurrentIndex(2);
    QCOMPARE(f.PageControlEx_Hl->currentWidget(), f.TabSheet_Hl_Parametry);
    // Every control came along and still works: the chart, the grids, the start button.
    QVERIFY(all_kept());
    QCOMPARE(program_->Osc_Page->Chart(), chart);
    QVERIFY(chart->Curve_Count() == 3);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    Save_Screenshot(w, QStringLiteral("oscilloscope_external_window_1000x700"));
    // Bounds kept for the layouts on every resize.
    w->resize(900, 650);
    QCOMPARE(w->Position.Width, 900);
    QCOMPARE(w->Position.Height, 650);
    // Recording still runs from the window.
    Record_Once();
    QVERIFY(Osc_Series().Value_Point_Count() > 0);
    // Closing the window: back on the oscilloscope sheet, button up, tab normal.
    w->close();
    QVERIFY(!w->Detached());
    QCOMPARE(panel->parentWidget(), static_cast<QWidget*>(f.TabSheet_Hl_Osciloskop));
    QVERIFY(!f.ToolButton_Externi_Osc->isChecked());
    QVERIFY(!f.IceTabSet_Hl->Modified(2));
    f.IceTabSet_Hl->setCurrentIndex(2);
    QCOMPARE(f.PageControlEx_Hl->currentWidget(), f.TabSheet_Hl_Osciloskop);
    QVERIFY(panel->isVisible());
    QVERIFY(all_kept());
    // Out again with the button, back by releasing it.
    f.ToolButton_Externi_Osc->click();
    QVERIFY(w->Detached());
    f.ToolButton_Externi_Osc->click();
    QVERIFY(!w->Detached());
    QVERIFY(w->isHidden());
    // Shut-down while out: the panel is back on its sheet before the main
    // window goes.
    f.ToolButton_Externi_Osc->click();
    QVERIFY(w->Detached());
    bool back_at_shut_down = false;
    QObject* sheet = f.TabSheet_Hl_Osciloskop;
    connect(panel, &QObject::destroyed, this, [&](QObject* o) { back_at_shut_down = o->parent() == sheet; });
    program_.reset();
    QVERIFY(back_at_shut_down);
    QVERIFY(boxes_.boxes.empty());
  }

 private:
  // On the oscilloscope panel (wherever it is) or else in the main window.
  QPushButton* Button(const char* name) {
    const QString n = QString::fromLatin1(name);
    if (auto* b = F().Panel_Podklad_Osc->findChild<QPushButton*>(n)) return b;
    return F().findChild<QPushButton*>(n);
  }
  TOsc_Grid* Grid(const char* name) { return F().Panel_Podklad_Osc->findChild<TOsc_Grid*>(QString::fromLatin1(name)); }

  QToolButton* Tool(const QString& name) { return F().Panel_Podklad_Osc->findChild<QToolButton*>(name); }
  QWidget* Bar(const char* name) { return F().Panel_Podklad_Osc->findChild<QWidget*>(QString::fromLatin1(name)); }
  int Count(bool channels) { return channels ? Osc_Channels().Count() : Osc_Triggers().Count(); }
  int Param_Of(bool channels, int row) {
    return channels ? Osc_Channels().Channel(row).Par_Array_Index : Osc_Triggers().Trigger(row).Par_Array_Index;
  }
  // Selection top, bottom and the current row of a list.
  std::array<int, 3> Selection(bool channels) {
    if (channels) {
      const T_Osc_Channel_List& l = Osc_Channels();
      return {l.Selection_Top(), l.Selection_Bottom(), l.Current_Row()};
    }
    const T_Osc_Trigger_List& l = Osc_Triggers();
    return {l.Selection_Top(), l.Selection_Bottom(), l.Current_Row()};
  }
  // The list anew with the three parameters on the first axis.
  void Reset_List(bool channels, const std::vector<int>& params) {
    if (channels) {
      Osc_Channels().Delete_All();
      for (int p : params) QCOMPARE(Add_Osc_Channel(p, 0, true), 0);
    } else {
      Osc_Triggers().Delete_All();
      for (int p : params) QCOMPARE(Add_Osc_Trigger(p, 0, false), 0);
    }
    QApplication::processEvents();
  }

  // Runs `f` once the window shows (it is modal: from its own event loop).
  void When_Shown(QWidget* w, std::function<void()> f) {
    QTimer::singleShot(10, this, [this, w, f] {
      if (w->isVisible())
        f();
      else
        When_Shown(w, f);
    });
  }

  void Show_Sheet(int index) {
    auto* tabs = F().Panel_Podklad_Osc->findChild<TIceTabSet*>(QStringLiteral("IceTabSet_Osc_Nastaveni"));
    tabs->setCurrentIndex(index);
    QApplication::processEvents();
  }

  // Whether an editor lies over a cell of a grid as it was placed there.
  static bool Over_Cell(TOsc_Grid* g, const QWidget* editor, int row, int column) {
    const QRect cell = g->Cell_Rect_In_Parent(row, column);
    const QPoint offset = editor == static_cast<QWidget*>(g->Combo()) ? QPoint(2, 2) : QPoint(1, 4);
    return editor->pos() == cell.topLeft() + offset;
  }
  QPoint Cell_Centre(TOsc_Grid* g, int row, int column) {
    return g->visualRect(g->Model()->index(row - 1, column)).center();
  }
  void Click(TOsc_Grid* g, int row, int column) {
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, Cell_Centre(g, row, column));
  }

  // A single recording to its end.
  void Record_Once() {
    T_Osc_Recorder& r = Osc_Recorder();
    Button("BitBtn_Osc_Start_Record")->click();
    QVERIFY2(r.Start_Requested(), qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000 && !(r.Record_Valid() && r.State() == Osc_Record_State::Idle)) {
      drive_->advance_clock(400);
      QTest::qWait(30);
    }
    QVERIFY(r.Record_Valid() && r.State() == Osc_Record_State::Idle);
  }


  // Speed, voltage and temperature, triggers on the speed and the voltage.
  void Add_Channels_And_A_Trigger() {
    const int speed = Param_Row("Actual speed"), volts = Param_Row("Output voltage"),
              temp = Param_Row("Power stage temperature");
    QVERIFY(speed >= 0 && volts >= 0 && temp >= 0);
    QCOMPARE(Add_Osc_Channel(speed, 0, true), 0);
    QCOMPARE(Add_Osc_Channel(volts, 0, true), 0);
    QCOMPARE(Add_Osc_Channel(temp, 0, true), 0);
    T_Osc_Channel_List& c = Osc_Channels();
    c.Set_Cell(2, Osc_Channel_Col::Y_Axis, c.Axis_Names()[1]);
    c.Set_Cell(3, Osc_Channel_Col::Y_Axis, c.Axis_Names()[3]);
    Apply_Osc_Channel_Settings();
    QCOMPARE(Add_Osc_Trigger(speed, 0, false), 0);
    QCOMPARE(Add_Osc_Trigger(volts, 0, false), 0);
    Osc_Triggers().Toggle_Enable(1);
    F().IceTabSet_Hl->setCurrentIndex(2);
    QApplication::processEvents();
    // The grids show the rows the lists got.
    QCOMPARE(Grid("StringGrid_Osc_Channels")->Model()->rowCount(), 3);
    QCOMPARE(Grid("StringGrid_Osc_Trigger")->Model()->rowCount(), 2);
  }

};

QTEST_MAIN(tst_Osc_Editing)
#include "tst_osc_editing.moc"
