// The oscilloscope page's file buttons and the window side of record files.
#include "Osc_Record_Wiring.h"

#include <QComboBox>
#include <QFileDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <array>

#include "Osc_Grid.h"
#include "Osc_Page_Panel.h"
#include "Osc_Record_File.h"
#include "Progress_Okno.h"
#include "TForm1.h"
#include "Vcl_Controls.h"

namespace {

// The grid of a list; the panel's controls are the same while the panel is
// in the external window.
QTableView* Grid(const TOsc_Page_Panel& page, T_Osc_Grid g) {
  // The array order must follow T_Osc_Grid's values, which index it directly. g must be below
  // Osc_Grid_Count.
  const std::array<QTableView*, Osc_Grid_Count> grids = {page.StringGrid_Osc_Channels, page.StringGrid_Osc_Trigger,
                                                        page.StringGrid_Osc_Axis};
  return grids[size_t(g)];
}

// A missing view, or one without a model, counts as zero columns, so the width hooks then read or
// set nothing.
int Column_Count(QTableView* v) { return v && v->model() ? v->model()->columnCount() : 0; }

}  // namespace

// Keeps the part before the first '|'. "Text (*.txt)|*.txt" becomes "Text (*.txt)", and a filter
// with no '|' is returned whole.
QString Osc_Qt_File_Filter(const QString& filter) { return filter.section(QLatin1Char('|'), 0, 0); }

void Wire_Osc_Record_Files(TForm1& form, TForm_Progress_Okno& progress, QWidget* external_osc) {
  T_Osc_Record_Hooks& h = Osc_Record_Hooks();
  QWidget* owner = &form;
  // The dialogs are parented to the main window, even while the panel is in the external
  // oscilloscope window.
  h.Open_File = [owner](const T_Osc_File_Dialog& d) {
    return QFileDialog::getOpenFileName(owner, d.Title, d.Folder, Osc_Qt_File_Filter(d.Filter));
  };
  // The front end asks before it overwrites.
  h.Save_File = [owner](const T_Osc_File_Dialog& d) {
    return QFileDialog::getSaveFileName(owner, d.Title, d.Folder, Osc_Qt_File_Filter(d.Filter), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
  };
  // progress is captured by reference, so it must outlive the hooks.
  h.Run_Job = [&progress](const T_Job& job) { return progress.Run_Job(job); };
  const TOsc_Page_Panel& page = *form.Panel_Podklad_Osc;
  // page is captured by reference. These are the same controls whether the panel is in the main
  // window or in the external one.
  h.Show_Record_Controls = [&page](const T_Osc_Record_Info& info) {
    page.ComboBox_Time_Source->setCurrentIndex(info[T_Osc_Record_Info::Time_Source]);
    page.SpinEdit_Osc_Number_Periods->setValue(info[T_Osc_Record_Info::Periods]);
    page.ComboBox_Record_Mode->setCurrentIndex(info[T_Osc_Record_Info::Mode]);
    page.SpinEdit_Continual_Mode_Len->setValue(info[T_Osc_Record_Info::Window_Percent]);
  };
  h.After_File_Operation = [&form, external_osc] {
    // The external window is brought forward only while its button is down, that is, while it
    // holds the panel.
    if (external_osc && form.ToolButton_Externi_Osc && form.ToolButton_Externi_Osc->isChecked()) {
      external_osc->raise();
      external_osc->activateWindow();
    }
  };

  T_Osc_Settings_Hooks& s = Osc_Settings_Hooks();
  s.Column_Widths = [&page](T_Osc_Grid g) {
    std::vector<int> widths;
    QTableView* v = Grid(page, g);
    for (int c = 0; c < Column_Count(v); ++c) widths.push_back(v->columnWidth(c));
    return widths;
  };
  s.Set_Column_Widths = [&page](T_Osc_Grid g, const std::vector<int>& widths) {
    QTableView* v = Grid(page, g);
    // Stops at the shorter of the grid's columns and the list. Entries equal to Osc_Width_Keep
    // leave their column as it is. For example, {80, Osc_Width_Keep, 60} on a two-column grid sets
    // column 0 to 80 and leaves column 1.
    for (int c = 0; c < Column_Count(v) && c < int(widths.size()); ++c)
      if (widths[size_t(c)] != Osc_Width_Keep) v->setColumnWidth(c, widths[size_t(c)]);
  };

  // The front end's bool result is dropped. Each button just runs its function on click.
  auto on_click = [&form](QPushButton* b, bool (*fn)()) {
    QObject::connect(b, &QPushButton::clicked, &form, [fn] { fn(); });
  };
  on_click(page.BitBtn_Osc_Open_Osc_File, Open_Osc_Record_File);
  on_click(page.BitBtn_Osc_Save_Osc_File, Save_Osc_Record_File);
  on_click(page.BitBtn_Osc_Export_Osc_File_as_CSV, Export_Osc_Record_CSV);
}
