// The oscilloscope page's file buttons and the window side of record files.
#include "Osc_Record_Wiring.h"

#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

#include "Osc_Record_File.h"
#include "Progress_Okno.h"
#include "TForm1.h"
#include "Vcl_Controls.h"

namespace {

// Indexed by int(T_Osc_Grid), so the names must follow that enumeration's order.
const char* const Grid_Names[Osc_Grid_Count] = {"StringGrid_Osc_Channels", "StringGrid_Osc_Trigger",
                                                "StringGrid_Osc_Axis"};

// The oscilloscope panel's controls, also while the panel is in the external window.
template <typename T>
T* Find(TForm1& form, const QString& name) {
  // findChild searches every descendant, so the lookup from the panel works whether the panel sits
  // in the main window or in the external window; without a panel the whole form is searched.
  return form.Panel_Podklad_Osc ? form.Panel_Podklad_Osc->findChild<T*>(name) : form.findChild<T*>(name);
}

QTableView* Grid(TForm1& form, T_Osc_Grid g) { return Find<QTableView>(form, QString::fromLatin1(Grid_Names[int(g)])); }

// A missing view or model gives 0 columns, so the width loops below do nothing.
int Column_Count(QTableView* v) { return v && v->model() ? v->model()->columnCount() : 0; }

}  // namespace

// Keeps the part before the first "|": for example, "Records (*.osc)|*.osc" becomes "Records
// (*.osc)", which Qt reads as a description with its pattern.
QString Osc_Qt_File_Filter(const QString& filter) { return filter.section(QLatin1Char('|'), 0, 0); }

// Fills the global hook tables with lambdas. form and progress are captured by reference, so they
// must outlive every call through the hooks.
void Wire_Osc_Record_Files(TForm1& form, TForm_Progress_Okno& progress, QWidget* external_osc) {
  T_Osc_Record_Hooks& h = Osc_Record_Hooks();
  QWidget* owner = &form;
  h.Open_File = [owner](const T_Osc_File_Dialog& d) {
    return QFileDialog::getOpenFileName(owner, d.Title, d.Folder, Osc_Qt_File_Filter(d.Filter));
  };
  // The front end asks before it overwrites.
  h.Save_File = [owner](const T_Osc_File_Dialog& d) {
    return QFileDialog::getSaveFileName(owner, d.Title, d.Folder, Osc_Qt_File_Filter(d.Filter), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
  };
  h.Run_Job = [&progress](const T_Job& job) { return progress.Run_Job(job); };
  // Each control is updated only when it is found, and a missing one is skipped.
  h.Show_Record_Controls = [&form](const T_Osc_Record_Info& info) {
    if (auto* c = Find<QComboBox>(form, QStringLiteral("ComboBox_Time_Source")))
      c->setCurrentIndex(info[T_Osc_Record_Info::Time_Source]);
    if (auto* s = Find<QSpinBox>(form, QStringLiteral("SpinEdit_Osc_Number_Periods")))
      s->setValue(info[T_Osc_Record_Info::Periods]);
    if (auto* c = Find<QComboBox>(form, QStringLiteral("ComboBox_Record_Mode")))
      c->setCurrentIndex(info[T_Osc_Record_Info::Mode]);
    if (auto* s = Find<QSpinBox>(form, QStringLiteral("SpinEdit_Continual_Mode_Len")))
      s->setValue(info[T_Osc_Record_Info::Window_Percent]);
  };
  // After a file dialog, the external window is brought to the front again, but only while the
  // detach button is checked.
  h.After_File_Operation = [&form, external_osc] {
    if (external_osc && form.ToolButton_Externi_Osc && form.ToolButton_Externi_Osc->isChecked()) {
      external_osc->raise();
      external_osc->activateWindow();
    }
  };

  T_Osc_Settings_Hooks& s = Osc_Settings_Hooks();
  s.Column_Widths = [&form](T_Osc_Grid g) {
    std::vector<int> widths;
    QTableView* v = Grid(form, g);
    for (int c = 0; c < Column_Count(v); ++c) widths.push_back(v->columnWidth(c));
    return widths;
  };
  s.Set_Column_Widths = [&form](T_Osc_Grid g, const std::vector<int>& widths) {
    QTableView* v = Grid(form, g);
    // Stops at the shorter of the column count and the list, and an Osc_Width_Keep entry leaves
    // its column's width as it is.
    for (int c = 0; c < Column_Count(v) && c < int(widths.size()); ++c)
      if (widths[size_t(c)] != Osc_Width_Keep) v->setColumnWidth(c, widths[size_t(c)]);
  };

  // The form is the connection context, so the connections end when the form is destroyed. The
  // handler's bool result is discarded.
  auto on_click = [&form](const char* name, bool (*fn)()) {
    if (auto* b = Find<QPushButton>(form, QString::fromLatin1(name)))
      QObject::connect(b, &QPushButton::clicked, &form, [fn] { fn(); });
  };
  on_click("BitBtn_Osc_Open_Osc_File", Open_Osc_Record_File);
  on_click("BitBtn_Osc_Save_Osc_File", Save_Osc_Record_File);
  on_click("BitBtn_Osc_Export_Osc_File_as_CSV", Export_Osc_Record_CSV);
}
