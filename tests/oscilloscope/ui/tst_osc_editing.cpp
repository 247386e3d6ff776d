// Editing and measuring on the oscilloscope page, as a user does it with the
// mouse and keyboard in the real program, connected to a simulated drive
// that records signals on its clock: the channel grid (first click selects,
// second acts; the scale kept as typed and the record redrawn; the colour;
// a curve moved to the third Y axis), the trigger grid's exclusive enable,
// the Y-axis grid's Max entry, two measuring cursors snapped to a curve,
// dragged on the canvas, with their statistics; the line and point dialog
// with its pickers; the external oscilloscope window out and back, also at
// shut-down. Screenshots of the cursors, the dialog and the external window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <QElapsedTimer>
#include <memory>

#include "Live_Program.h"
#include "Def_Comm.h"
#include "Def_Params.h"
#include "DriveSim.h"
#include "KRV_Program.h"
#include "Konverzni_Funkce.h"
#include "Message_Box_Recorder.h"
#include "Osc_Axis_Func.h"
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
#include "Osc_Setting_Grids.h"
#include "Osc_Trigger_Func.h"
#include "Qt_Test_Sanitizers.h"
#include "Scan_BUS_Funkce.h"
#include "Sim_Oscilloscope.h"
#include "Textove_Funkce.h"
#include "Vcl_Controls.h"

using namespace krv_sim;

namespace {

int Param_Row(const char* name) {
  const T_Param_Table& t = Param_Table();
  for (int r = 0; r < t.Count(); ++r)
    if (t.T_Pole_Param[r].Name == QLatin1String(name)) return r;
  return -1;
}

void Send_Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
  QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

}  // namespace

class tst_Osc_Editing : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    drive_ = std::make_unique<DriveSim>(1);
    std::string error;
    QVERIFY2(drive_->load_definitions(KRV_DEF_PARAMETERS, false, &error), error.c_str());
    osc_ = std::make_unique<Sim_Oscilloscope>(*drive_);
    osc_->set_signal(19, 18, Osc_Signal::ramp(-3000, 3000, 200000));            // Actual speed
    osc_->set_signal(19, 9, Osc_Signal::sine_float(20.0f, 380.0f, 30000));       // Output voltage
    osc_->set_signal(19, 52, Osc_Signal::temperature_ohms(700, 1100, 900000));  // Power stage temperature
    folder_ = std::make_unique<TLive_Folder>();
    runner_ = std::make_unique<TDefault_Runner>(boxes_);
    boxes_.boxes.clear();
    program_ = std::make_unique<TProgram>();
    program_->Form1->show();
    QCOMPARE(program_->Form_Show({}), int(Exit_Running));
    QVERIFY(QTest::qWaitForWindowExposed(program_->Form1));
    program_->Form1->resize(1366, 740);
    Connect();
    Add_Channels_And_A_Trigger();
  }

  void cleanup() {
    Osc_Colour_Dialog_Runner() = nullptr;
    program_.reset();
    runner_.reset();
    folder_.reset();
    osc_.reset();
    drive_.reset();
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
    QMenu* menu = F().PopupMenu_Parametry;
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
  TForm1& F() { return *program_->Form1; }
  // On the oscilloscope panel (wherever it is) or else in the main window.
  QPushButton* Button(const char* name) {
    const QString n = QString::fromLatin1(name);
    if (auto* b = F().Panel_Podklad_Osc->findChild<QPushButton*>(n)) return b;
    return F().findChild<QPushButton*>(n);
  }
  TOsc_Grid* Grid(const char* name) { return F().Panel_Podklad_Osc->findChild<TOsc_Grid*>(QString::fromLatin1(name)); }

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
    while (t.elapsed() < 20000 && !(r.Record_Valid() && r.State() == 0)) {
      drive_->advance_clock(400);
      QTest::qWait(30);
    }
    QVERIFY(r.Record_Valid() && r.State() == 0);
  }

  void Connect() {
    TForm1& f = F();
    QTreeWidget* l = f.ListView_Adaptery;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
      if (l->topLevelItem(i)->text(0) == QLatin1String("lo")) l->setCurrentItem(l->topLevelItem(i));
    Button("BitBtn_Vyber_Adapteru")->click();
    QVERIFY(Serve_Events_Until([&] {
      return !program_->Bus_Scan->Thread_Running() && f.QProgressBar_Scan->value() == f.QProgressBar_Scan->maximum();
    }));
    QTreeWidget* d = f.ListView_Zarizeni_na_Sbernici;
    QCOMPARE(d->topLevelItemCount(), 1);
    d->setCurrentItem(d->topLevelItem(0));
    Button("BitBtn_Pripojeni_k_Zarizeni")->click();
    QVERIFY2(Link_State().Comm_Online, qPrintable(boxes_.Texts().join(QLatin1Char('\n'))));
    QVERIFY(Serve_Events_Until([] { return Osc_Recorder().Status_Tag() == Osc_Status_Tag::Ready; }));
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

  bool Serve_Events_Until(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

  std::unique_ptr<DriveSim> drive_;
  std::unique_ptr<Sim_Oscilloscope> osc_;
  std::unique_ptr<TLive_Folder> folder_;
  TBox_Recorder boxes_;
  std::unique_ptr<TDefault_Runner> runner_;
  std::unique_ptr<TProgram> program_;
};

QTEST_MAIN(tst_Osc_Editing)
#include "tst_osc_editing.moc"
