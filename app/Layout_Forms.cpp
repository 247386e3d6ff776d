#include "Layout_Forms.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <cstdio>
#include <exception>
#include <optional>

#include "Def_Params.h"
#include "Funkce_Jazyku.h"
#include "Funkce_Zobrazeni_Dle_Zarizeni.h"
#include "INI_Parametry.h"
#include "Ini_Document.h"
#include "KRV_Program.h"
#include "Monitor_Func.h"
#include "Monitor_Grid.h"
#include "Param_Grid.h"
#include "Monitoring_Funkce.h"
#include "Osc_Control_Func.h"
#include "Osc_Externi_Form.h"
#include "Osc_Page_Panel.h"
#include "Osc_Record_File.h"
#include "Osc_Record_Format.h"
#include "Param_Func.h"
#include "Parameter_Page.h"
#include "Pom_Funkce.h"
#include "Textove_Funkce.h"
#include "Secondary_Forms.h"
#include "TForm1.h"
#include "User_Prog_Page.h"
#include "Vcl_Controls.h"

namespace {

bool* Auto_Flag(int index) {
  TGlobal_Parameters& g = Global_Parameters();
  bool* flags[4] = {&g.Auto_Load_Save_Forms, &g.Auto_Load_Save_Monitors, &g.Auto_Load_Save_Osc,
                    &g.Auto_Load_Save_User_Prog};
  return flags[index];
}

int Window_State(const QWidget* w) {
  if (w->isMaximized()) return Win_Maximised;
  if (w->isMinimized()) return Win_Minimised;
  return Win_Normal;
}

// A size from a file is used when it is one a panel or a column can have.
bool Usable_Size(int v) { return v >= 0 && v <= 10000; }

void Set_Fixed_Height(QWidget* w, int h) {
  if (w && Usable_Size(h) && h != w->height()) w->setFixedHeight(h);
}

void Set_Column_Width(QTableView* v, int column, int width) {
  if (v && Usable_Size(width) && v->columnWidth(column) != width) v->setColumnWidth(column, width);
}

// What a monitored row stores: its address on the list's axis, its value
// type and, for the reader of the file, "group: name [unit]".
T_Layout_Monitor_Item Monitor_Item(const T_Param_Table& table, int param, int axis) {
  T_Layout_Monitor_Item it;
  if (!table.Valid_Row(param)) return it;
  const T_Def_Param& p = table.T_Pole_Param[size_t(param)];
  const T_Param_Axis& a = p.Axis_Param[size_t(axis)];
  it.Adr_Group = a.Adr_Group;
  it.Adr_Item = a.Adr_Item;
  it.Unit_Type = p.Unit_Type;
  const QString group =
      p.Basic_Group < table.T_Pole_Basic_Skupin_Param.size() ? table.T_Pole_Basic_Skupin_Param[p.Basic_Group] : QString();
  it.Info = group + QStringLiteral(": ") + p.Name + QStringLiteral(" [") + p.Unit_ + QStringLiteral("]");
  return it;
}

// The file dialogs' filter: "Layouts (.layout)|*.layout".
QString Layout_Filter() {
  return Lang_Text(2, 51) + QStringLiteral(" (") + Layout_Extension() + QStringLiteral(")|*") + Layout_Extension();
}

QString Folder_Of_File(const QString& file) { return QFileInfo(file).absolutePath() + QLatin1Char('/'); }

// Runs a block of a load: an error inside it abandons the rest of the block.
template <typename F>
void Run_Block(F&& block) {
  try {
    block();
  } catch (const std::exception&) {
  } catch (...) {
  }
}

// A refused layout file or block: which file and why, in the message log
// and, for the menu's load or save, in a box. The automatic save runs as the
// main window closes, with its log: the automatic ones also go to standard
// error.
void Tell_Refused(const QString& what, const QString& file, const QString& why, TMsg_Kind kind, bool automatic) {
  const QString text = what + QStringLiteral("\n\n") + Lang_Text(0, 10) + QLatin1Char(' ') + file + QLatin1Char('\n') + why;
  Add_Message_Text(text + QLatin1Char('\n'), Log_Colour::Red);
  if (automatic)
    std::fprintf(stderr, "KRV_GUI: %s\n", text.toLocal8Bit().constData());
  else
    Show_Message_Dialog(text, kind, Btn_OK, TMsg_Result::OK);
}

// The load's guard: repaint frozen, the monitoring thread held for the
// files, the refresh timer off; all given back as they were at the end.
class TLoad_Guard {
 public:
  explicit TLoad_Guard(TForm1& f)
      : f_(f), updates_(f.updatesEnabled()), timer_(f.Refresh_Timer_On()), pause_(TPause_Kind::Files) {
    f_.setUpdatesEnabled(false);
    f_.Set_Refresh_Timer(false);
  }
  ~TLoad_Guard() {
    f_.Set_Refresh_Timer(timer_);
    pause_.Release();
    f_.setUpdatesEnabled(updates_);
  }
  TLoad_Guard(const TLoad_Guard&) = delete;
  TLoad_Guard& operator=(const TLoad_Guard&) = delete;

 private:
  TForm1& f_;
  bool updates_;
  bool timer_;
  TMonitoring_Pause pause_;
};

}  // namespace

TLayout_Forms::TLayout_Forms(TProgram& program) : program_(program) {}

TLayout_Forms::TFile_Dialog_Runner& TLayout_Forms::File_Dialog_Runner() {
  static TFile_Dialog_Runner runner;
  return runner;
}

void TLayout_Forms::Wire() {
  TForm1& f = *program_.Form1;
  auto on_menu = [&f](QAction* m, std::function<void()> fn) { QObject::connect(m, &QAction::triggered, &f, fn); };
  on_menu(f.MenuItem_Load_Layout, [this] { Load_Layout(false); });
  on_menu(f.MenuItem_Save_Layout, [this] { Save_Layout(false); });
  on_menu(f.MenuItem_Default_Layout, [this] { Restore_Default_Layout(); });
  for (int k = 0; k < 4; ++k) on_menu(Auto_Item(k), [this] { Update_Auto_Layout_Flags(); });
  f.On_Form_Close = [this] {
    if (program_.Form1 && program_.Form1->Start_Up_Done) Auto_Save_Layout();
  };
}

QAction* TLayout_Forms::Auto_Item(int index) const {
  // The four automatic check items, in the order of the flags.
  const TForm1& f = *program_.Form1;
  QAction* const items[4] = {f.MenuItem_AutoLoadSave_Layout_Okna, f.MenuItem_AutoLoadSave_Layout_Minitor,
                             f.MenuItem_AutoLoadSave_Layout_Osc, f.MenuItem_AutoLoadSave_Layout_User_Prog};
  return items[index];
}

QWidget* TLayout_Forms::Osc_Settings_Area() const {
  const TOsc_Page_Panel* osc = program_.Form1->Panel_Podklad_Osc;
  return osc ? osc->Panel_Podklad_Osc_Nastaveni : nullptr;
}

T_Layout_Blocks TLayout_Forms::Auto_Blocks() {
  const TGlobal_Parameters& g = Global_Parameters();
  return {g.Auto_Load_Save_Forms, g.Auto_Load_Save_Monitors, g.Auto_Load_Save_Osc, g.Auto_Load_Save_User_Prog};
}

// ---- The record of the windows ----------------------------------------------------

T_Layout TLayout_Forms::Gather() const {
  TForm1& f = *program_.Form1;
  T_Layout l;
  l.Main_Window = Position_To_Save(f.Main_Window_Position, f.geometry(), Window_State(&f));
  QToolButton* buttons[Layout_Button_Count] = {f.ToolButton_Monitor, f.ToolButton_Servis_Motion,
                                               f.ToolButton_Externi_Osc, f.ToolButton_Externi_User_Prog,
                                               f.ToolButton_Messages};
  for (int b = 0; b < Layout_Button_Count; ++b) l.Buttons[size_t(b)] = buttons[b]->isChecked();
  l.Panel_Dolni_2_Height = f.Panel_Dolni_2->height();
  l.Panel_Dolni_1_Height = f.Panel_Dolni_1->height();
  const TParameter_Page& page = *f.Parameter_Page;
  for (int c = 0; c < 5; ++c) l.Param_Col_Width[size_t(c)] = page.StringGrid_Param_Hl->columnWidth(c);
  l.Panel_Pravy_Width = page.Panel_Pravy->width();
  l.Panel_Monitor_1_Height = page.Panel_Monitor_1->height();
  QTableView* grids[2] = {static_cast<QTableView*>(page.StringGrid_Monitor_A1),
                          static_cast<QTableView*>(page.StringGrid_Monitor_A2)};
  for (int axis = 0; axis < 2; ++axis) {
    const T_Monitor_List& list = Monitor_Lists().List(axis);
    T_Layout_Monitor& m = l.Monitor[size_t(axis)];
    for (int row = 1; row <= list.Count(); ++row) m.Items.push_back(Monitor_Item(list.Table(), list.Param(row), axis));
    for (int c = 0; c < 3; ++c) m.Col_Width[size_t(c)] = grids[axis]->columnWidth(c);
  }
  if (TForm_Externi_Osc* o = program_.Form_Externi_Osc)
    l.Osc_Window = Position_To_Save(o->Position, o->geometry(), Window_State(o));
  if (QWidget* area = Osc_Settings_Area()) l.Osc_Config_Height = area->height();
  if (TForm_Externi_User_Prog* u = program_.Form_Externi_User_Prog)
    l.User_Prog_Window = Position_To_Save(u->Position, u->geometry(), Window_State(u));
  l.User_Prog_File = f.User_Prog_Page->File_Edit()->text();
  return l;
}

// ---- Load -----------------------------------------------------------------------------

QString TLayout_Forms::File_Dialog(bool save) {
  const QString title = Lang_Text(2, 50);
  const QString filter = Layout_Filter();
  const QString folder = Global_Parameters().Layout_Dir;
  if (File_Dialog_Runner()) return File_Dialog_Runner()(save, title, filter, folder);
  QFileDialog dialog(program_.Form1, title, folder,
                     Lang_Text(2, 51) + QStringLiteral(" (*") + Layout_Extension() + QLatin1Char(')'));
  dialog.setObjectName(save ? QStringLiteral("FileSaveDialog_Param") : QStringLiteral("FileOpenDialog_Param"));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The save asks before it overwrites, after the extension is set.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

void TLayout_Forms::Load_Layout(bool automatic, bool window_only) {
  TForm1& f = *program_.Form1;
  QString file;
  if (automatic) {
    file = Auto_Layout_File(Global_Parameters().Layout_Dir);
  } else {
    file = File_Dialog(false);
    if (file.isEmpty()) return;
    Global_Parameters().Layout_Dir = Folder_Of_File(file);
    if (!QFileInfo(file).isFile()) {
      Show_Message_Dialog(Lang_Text(0, 20), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
      return;
    }
    current_file_ = file;
  }
  TLoad_Guard guard(f);
  TIni_Document ini;
  QString why;
  if (!Load_Layout_File(ini, file, &why)) {
    // A file that is there but cannot be read: which one, and why.
    const QString text = Lang_Text(0, 20) + (why.isEmpty() ? QString()
                                                           : QStringLiteral("\n\n") + Lang_Text(0, 10) +
                                                                 QLatin1Char(' ') + file + QLatin1Char('\n') + why);
    if (!automatic)
      Show_Message_Dialog(text, TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    else if (!why.isEmpty())
      Add_Message_Text(text + QLatin1Char('\n'), Log_Colour::Red);
    return;
  }
  const T_Layout_Blocks blocks = automatic ? Auto_Blocks() : T_Layout_Blocks::All();
  if (window_only) {
    if (blocks.Forms) Run_Block([&] { f.Load_Form_Position(ini, QStringLiteral("Main_Window"), &f, f.Main_Window_Position); });
    return;
  }
  const T_Layout l = Read_Layout(ini, Gather());
  if (blocks.Forms) Run_Block([&] { Apply_Forms(l); });
  if (blocks.Monitors) Run_Block([&] { Apply_Monitors(l); });
  if (blocks.Osc) Run_Block([&] { Apply_Osc(ini, l, file, automatic); });
  if (blocks.User_Prog) Run_Block([&] { Apply_User_Prog(ini, l); });
}

void TLayout_Forms::Click_Tool_Buttons(const std::array<bool, Layout_Button_Count>& down) {
  TForm1& f = *program_.Form1;
  QToolButton* buttons[Layout_Button_Count] = {f.ToolButton_Monitor, f.ToolButton_Servis_Motion,
                                               f.ToolButton_Externi_Osc, f.ToolButton_Externi_User_Prog,
                                               f.ToolButton_Messages};
  for (int b = 0; b < Layout_Button_Count; ++b) buttons[b]->setChecked(down[size_t(b)]);
  // Each button's own handler, as a click runs it: panels and external
  // windows follow the buttons.
  for (QToolButton* b : buttons) emit b->clicked(b->isChecked());
}

void TLayout_Forms::Apply_Forms(const T_Layout& l) {
  TForm1& f = *program_.Form1;
  Click_Tool_Buttons(l.Buttons);
  Set_Fixed_Height(f.Panel_Dolni_2, l.Panel_Dolni_2_Height);
  Set_Fixed_Height(f.Panel_Dolni_1, l.Panel_Dolni_1_Height);
  for (int c = 0; c < 5; ++c) Set_Column_Width(f.Parameter_Page->StringGrid_Param_Hl, c, l.Param_Col_Width[size_t(c)]);
}

void TLayout_Forms::Apply_Monitors(const T_Layout& l) {
  const TParameter_Page& page = *program_.Form1->Parameter_Page;
  if (Usable_Size(l.Panel_Pravy_Width) && l.Panel_Pravy_Width != page.Panel_Pravy->width())
    page.Panel_Pravy->setFixedWidth(l.Panel_Pravy_Width);
  Set_Fixed_Height(page.Panel_Monitor_1, l.Panel_Monitor_1_Height);
  Clear_Monitor_Grids(Monitor_Lists());
  QTableView* grids[2] = {static_cast<QTableView*>(page.StringGrid_Monitor_A1),
                          static_cast<QTableView*>(page.StringGrid_Monitor_A2)};
  for (int section = 0; section < 2; ++section) {
    const T_Layout_Monitor& m = l.Monitor[size_t(section)];
    for (const T_Layout_Monitor_Item& it : m.Items) {
      int row = -1, axis = -1;
      // Group and item are register bytes; an entry no parameter has is left out.
      uint8_t group = 0, item = 0;
      if (!Layout_Item_Address(it, group, item) || !Find_Param_By_Address(group, item, it.Unit_Type, row, axis)) continue;
      // A full grid refuses with its message: the rest of this list stays out.
      if (Add_Monitor_Param(row, axis)) break;
    }
    for (int c = 0; c < 3; ++c) Set_Column_Width(grids[section], c, m.Col_Width[size_t(c)]);
  }
}

void TLayout_Forms::Apply_Osc(const TIni_Document& ini, const T_Layout& l, const QString& file, bool automatic) {
  TForm1& f = *program_.Form1;
  // One question for a held record before anything of the block changes:
  // No leaves the whole oscilloscope block as it is.
  T_Osc_Settings_Part part;
  T_Osc_Record_Error error;
  const bool settings_readable = Read_Osc_Settings_Part(ini, T_Osc_Settings_Place::Layout, part, error);
  if (settings_readable && !Osc_Confirm_Data_Loss()) return;
  if (TForm_Externi_Osc* o = program_.Form_Externi_Osc)
    f.Load_Form_Position(ini, QStringLiteral("Oscilloscope"), o, o->Position);
  Set_Fixed_Height(Osc_Settings_Area(), l.Osc_Config_Height);
  // Settings that are there but refused leave the oscilloscope's lists, axes
  // and record as they are, and that is said; a layout saved without them
  // has nothing to say.
  if (!Load_Osc_Zaznamu_Cast_1(ini, &error) && error && Osc_Layout_Has_Settings_Part(ini))
    Tell_Refused(QStringLiteral("The layout was loaded without its oscilloscope settings (section \"Oscilloscope\")."),
                 file, Osc_Record_Error_Reason(error), TMsg_Kind::Warning, automatic);
}

void TLayout_Forms::Apply_User_Prog(const TIni_Document& ini, const T_Layout& l) {
  TForm1& f = *program_.Form1;
  if (TForm_Externi_User_Prog* u = program_.Form_Externi_User_Prog)
    f.Load_Form_Position(ini, QStringLiteral("User_Prog"), u, u->Position);
  f.User_Prog_Page->File_Edit()->setText(l.User_Prog_File);
}

// ---- Save -----------------------------------------------------------------------------

void TLayout_Forms::Save_Layout(bool automatic) {
  QString file;
  if (automatic) {
    file = Auto_Layout_File(Global_Parameters().Layout_Dir);
  } else {
    file = File_Dialog(true);
    if (file.isEmpty()) return;
    Global_Parameters().Layout_Dir = Folder_Of_File(file);
    file = File_Name_With_Extension(file, Layout_Extension());
    if (QFileInfo::exists(file) &&
        Show_Message_Dialog(Lang_Text(0, 21), TMsg_Kind::Confirmation, Btn_Yes | Btn_No, TMsg_Result::No) !=
            TMsg_Result::Yes)
      return;
  }
  const T_Layout layout = Gather();
  T_Layout_Blocks blocks = automatic ? Auto_Blocks() : T_Layout_Blocks::All();
  TIni_Document ini;
  T_Osc_Record_Error osc_error;
  Write_Layout(ini, layout, blocks, [&osc_error](TIni_Document& doc) { Save_Osc_Zaznamu_Cast_1(doc, &osc_error); });
  // Each block of a layout loads on its own: an oscilloscope part that a
  // load would refuse, or that makes the file larger than a layout file may
  // be, is left out, and the other blocks are written without it.
  QString osc_left_out;
  if (blocks.Osc) {
    if (osc_error)
      osc_left_out = osc_error.Key;
    else if (Layout_File_Bytes(ini) > Layout_File_Max_Bytes)
      osc_left_out = QStringLiteral("With that part the file would be larger than %1, the most a layout file holds.")
                         .arg(File_Size_Text(Layout_File_Max_Bytes));
  }
  if (!osc_left_out.isEmpty()) {
    blocks.Osc = false;
    ini = TIni_Document();
    Write_Layout(ini, layout, blocks);
  }
  // A refused save says which file and why, and the old file stays. A part
  // left out is said the same way.
  QString why;
  if (!Save_Layout_File(ini, file, &why)) {
    Tell_Refused(Lang_Text(0, 19), file, why, TMsg_Kind::Error, automatic);
    return;
  }
  if (!osc_left_out.isEmpty())
    Tell_Refused(QStringLiteral("The layout was saved without its oscilloscope part (section \"Oscilloscope\")."), file,
                 osc_left_out, TMsg_Kind::Warning, automatic);
  if (!automatic) current_file_ = file;
}

// ---- Automatic layouts ------------------------------------------------------------

void TLayout_Forms::Show_Auto_Marks() {
  for (int i = 0; i < 4; ++i)
    if (QAction* a = Auto_Item(i)) a->setChecked(*Auto_Flag(i) && a->isVisible());
}

bool TLayout_Forms::Auto_Load_Layout_Once() {
  if (auto_load_done_) return false;
  auto_load_done_ = true;
  Show_Auto_Marks();
  if (Auto_Blocks().Any()) Load_Layout(true, false);
  return true;
}

void TLayout_Forms::Auto_Save_Layout() {
  if (Auto_Blocks().Any()) Save_Layout(true);
}

void TLayout_Forms::Auto_Load_Main_Window_Position() {
  // The marks show the flags from the start, so that a click on one of them
  // before the first connection does not switch the others off.
  Show_Auto_Marks();
  if (Global_Parameters().Auto_Load_Save_Forms) Load_Layout(true, true);
}

void TLayout_Forms::Update_Auto_Layout_Flags() {
  if (!program_.Form1->Start_Up_Done) return;
  bool differs = false;
  for (int i = 0; i < 4; ++i)
    if (QAction* a = Auto_Item(i)) differs |= a->isChecked() != *Auto_Flag(i);
  if (!differs) return;
  for (int i = 0; i < 4; ++i)
    if (QAction* a = Auto_Item(i)) *Auto_Flag(i) = a->isChecked();
  Save_Global_Parameters();
}

// ---- Default layout ----------------------------------------------------------------

void TLayout_Forms::Store_Default_Layout() {
  default_ = Gather();
  // The monitor panel as start-up shows it for the device type (its button
  // is not yet set at this step).
  default_.Buttons[Btn_Monitor] = Device_Appearance(Global_Parameters().Device_Type).monitor_shown;
}

void TLayout_Forms::Restore_Default_Layout() {
  TForm1& f = *program_.Form1;
  const T_Layout& d = default_;
  auto place = [&f](QWidget* w, const T_Form_Position& p) {
    if (!w) return;
    if (w->isMaximized()) w->showNormal();
    w->setGeometry(p.Left, p.Top, std::max(p.Width, w->minimumWidth()), std::max(p.Height, w->minimumHeight()));
    f.Fit_Form_To_Work_Area(w);
  };
  // 1. The main window.
  place(&f, d.Main_Window);
  // 2. Tool buttons and their handlers.
  Click_Tool_Buttons(d.Buttons);
  // 3. Lower panels, parameter grid columns, monitor panel.
  Set_Fixed_Height(f.Panel_Dolni_2, d.Panel_Dolni_2_Height);
  Set_Fixed_Height(f.Panel_Dolni_1, d.Panel_Dolni_1_Height);
  const TParameter_Page& page = *f.Parameter_Page;
  for (int c = 0; c < 5; ++c) Set_Column_Width(page.StringGrid_Param_Hl, c, d.Param_Col_Width[size_t(c)]);
  if (d.Panel_Pravy_Width != page.Panel_Pravy->width()) page.Panel_Pravy->setFixedWidth(d.Panel_Pravy_Width);
  Set_Fixed_Height(page.Panel_Monitor_1, d.Panel_Monitor_1_Height);
  // 4. Monitor grids emptied, their columns.
  Clear_Monitor_Grids(Monitor_Lists());
  QTableView* grids[2] = {static_cast<QTableView*>(page.StringGrid_Monitor_A1),
                          static_cast<QTableView*>(page.StringGrid_Monitor_A2)};
  for (int m = 0; m < 2; ++m)
    for (int c = 0; c < 3; ++c) Set_Column_Width(grids[m], c, d.Monitor[size_t(m)].Col_Width[size_t(c)]);
  // 5. External windows and the oscilloscope's settings area.
  place(program_.Form_Externi_Osc, d.Osc_Window);
  Set_Fixed_Height(Osc_Settings_Area(), d.Osc_Config_Height);
  place(program_.Form_Externi_User_Prog, d.User_Prog_Window);
  // 6. Every automatic flag off.
  for (int i = 0; i < 4; ++i)
    if (QAction* a = Auto_Item(i)) a->setChecked(false);
  Update_Auto_Layout_Flags();
  // 7.
  f.Layout_Main_Grids();
}
