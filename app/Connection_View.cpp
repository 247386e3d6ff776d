/*
 * Adapts the connection sequences' view interface onto the main window. Each override reaches
 * widgets or other subsystems through the TProgram reference, then either forwards to a free
 * function or sets enabled, visible, checked or current states. The class keeps no state of its
 * own beyond that reference, so every call needs program_.Form1 to exist. The external windows,
 * layout forms, manual-motion panel and cycling timer are checked for null before use; the
 * production page, drive info panel and progress window are used directly.
 */
#include "Connection_View.h"

#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "Connection_Lists.h"
#include "Drive_Info_Panel.h"
#include "INI_Parametry.h"
#include "KRV_Program.h"
#include "Layout_Forms.h"
#include "Manual_Motion_Panel.h"
#include "Osc_Control_Func.h"
#include "Osc_Externi_Form.h"
#include "Param_Grid.h"
#include "Param_Grid_Page.h"
#include "Parameter_Page.h"
#include "Production_Page.h"
#include "Progress_Okno.h"
#include "Secondary_Forms.h"
#include "TForm1.h"
#include "Vcl_Controls.h"

namespace {

// Colours of a list while locked and while usable.
const QColor List_Locked_Colour(0xE6, 0xE6, 0xE6);  // 15132390

// Disabling alone would leave the background unchanged, so the base colour is also switched: grey
// while locked, white while usable. Updating the viewport makes the new colour show at once
// instead of at the next repaint.
void Set_List_Enabled(QTreeWidget* list, bool enabled) {
  list->setEnabled(enabled);
  QPalette p = list->palette();
  p.setColor(QPalette::Base, enabled ? QColor(Qt::white) : List_Locked_Colour);
  list->setPalette(p);
  list->viewport()->update();
}

}  // namespace

void TMain_Connection_View::Fill_Adapters(const std::vector<TAdapter_Row>& rows) {
  Fill_Adapter_List_View(program_.Form1->ListView_Adaptery, rows);
}

// The leading :: calls the free function of the same name; without it the call would resolve to
// this member and recurse. The same holds for the other forwarding methods that use ::.
void TMain_Connection_View::Select_Adapter_By_Name(const QByteArray& adapter_name) {
  ::Select_Adapter_By_Name(program_.Form1->ListView_Adaptery, adapter_name);
}

std::optional<TSelected_Adapter> TMain_Connection_View::Selected_Adapter() const {
  return Get_Selected_Adapter(program_.Form1->ListView_Adaptery);
}

std::optional<uint32_t> TMain_Connection_View::Selected_Scan_IP() const {
  return ::Selected_Scan_IP(program_.Form1->ListView_Zarizeni_na_Sbernici);
}

QString TMain_Connection_View::Selected_Scan_Info() const {
  return Get_Selected_Scan_Info(program_.Form1->ListView_Zarizeni_na_Sbernici);
}

// The two flags are independent. For example, (true, false) disables the adapter list and its
// update, select and offline buttons, while the device list and its scan and connect buttons stay
// usable.
void TMain_Connection_View::Lock_Connection_Lists(bool lock_adapters, bool lock_devices) {
  TForm1& f = *program_.Form1;
  Set_List_Enabled(f.ListView_Adaptery, !lock_adapters);
  for (QPushButton* b : {f.BitBtn_Update_Adapteru, f.BitBtn_Vyber_Adapteru, f.BitBtn_Offline_Rezim})
    b->setEnabled(!lock_adapters);
  Set_List_Enabled(f.ListView_Zarizeni_na_Sbernici, !lock_devices);
  for (QPushButton* b : {f.BitBtn_Scan_Zarizeni_na_Sbernici, f.BitBtn_Pripojeni_k_Zarizeni})
    b->setEnabled(!lock_devices);
}

// With lock set, the tab strip and seven tool buttons are disabled. Refresh and drive load/save
// also need online, so (false, false) leaves them off while everything else is usable.
void TMain_Connection_View::Enable_Main_Toolbar(bool lock, bool online) {
  TForm1& f = *program_.Form1;
  f.IceTabSet_Hl->setEnabled(!lock);
  for (QToolButton* b : {f.ToolButton_Load_Param, f.ToolButton_Save_Param, f.ToolButton_Externi_Osc,
                         f.ToolButton_Externi_User_Prog, f.ToolButton_Monitor, f.ToolButton_Servis_Motion,
                         f.ToolButton_Layout})
    b->setEnabled(!lock);
  f.ToolButton_Refresh_Param->setEnabled(!lock && online);
  f.ToolButton_Load_Save_Drive->setEnabled(!lock && online);
}

// The lower status panel shows only when unlocked, online and on device type 0. Present axis
// panels are packed left to right from x = 226, each taking 451; the end panel fills the rest of
// the width less 3, never below 0. With only axis 2, it moves to 226 and the end panel starts at
// 677; with both, the end panel starts at 1128.
void TMain_Connection_View::Arrange_Status_Panels(bool lock, bool online, bool axis_1, bool axis_2) {
  TForm1& f = *program_.Form1;
  f.Panel_Dolni_Status->setVisible(!lock && online && Global_Parameters().Device_Type == 0);
  int x = 226;
  const bool present[2] = {axis_1, axis_2};
  for (int axis = 0; axis < 2; ++axis) {
    TPanel* p = f.Panel_Status_Osa[size_t(axis)];
    p->setVisible(present[axis]);
    if (present[axis]) {
      p->move(x, p->y());
      x += 451;
    }
  }
  f.Panel_Status_Konec->setGeometry(x, f.Panel_Status_Konec->y(), std::max(0, f.width() - x - 3),
                                    f.Panel_Status_Konec->height());
}

void TMain_Connection_View::Show_Connected_Tabs(bool connected) {
  TForm1& f = *program_.Form1;
  // Every tab from index 1 on is marked while not connected; tab 0 is never touched.
  for (int i = 1; i < f.IceTabSet_Hl->count(); ++i) f.IceTabSet_Hl->Set_Modified(i, !connected);
  const int tab = connected ? 1 : 0;
  // Setting the index the strip already has would not run the page switch, so in that case the
  // strip's handler is called directly and the switch happens either way.
  if (f.IceTabSet_Hl->currentIndex() != tab)
    f.IceTabSet_Hl->setCurrentIndex(tab);  // the strip's handler switches the page
  else
    f.IceTabSet_HlTabSelected(tab);
  f.PageControlEx_Hl->setCurrentWidget(connected ? static_cast<QWidget*>(f.TabSheet_Hl_Parametry)
                                                 : static_cast<QWidget*>(f.TabSheet_Hl_Pripojeni));
  // The strip is usable only while connected, and is set after the switch so the switch itself is
  // not blocked.
  f.IceTabSet_Hl->setEnabled(connected);
}

QString TMain_Connection_View::Base_Caption() const { return program_.Form1->Base_Caption(); }

void TMain_Connection_View::Set_Caption(const QString& caption) { program_.Form1->setWindowTitle(caption); }

void TMain_Connection_View::Close_External_Windows() {
  TForm1& f = *program_.Form1;
  // Only a checked button is unchecked and its window closed; the window pointer may be null.
  if (f.ToolButton_Externi_Osc->isChecked()) {
    f.ToolButton_Externi_Osc->setChecked(false);
    if (program_.Form_Externi_Osc) program_.Form_Externi_Osc->close();
  }
  if (f.ToolButton_Externi_User_Prog->isChecked()) {
    f.ToolButton_Externi_User_Prog->setChecked(false);
    if (program_.Form_Externi_User_Prog) program_.Form_Externi_User_Prog->close();
  }
}

bool TMain_Connection_View::Manual_Motion_Shown() const { return program_.Form1->ToolButton_Servis_Motion->isChecked(); }

void TMain_Connection_View::Show_Manual_Motion(bool shown) {
  TForm1& f = *program_.Form1;
  // setChecked does not emit clicked, so the click handler is called to apply the new state.
  f.ToolButton_Servis_Motion->setChecked(shown);
  f.ToolButton_Servis_MotionClick();
}

void TMain_Connection_View::Enable_Manual_Cycling(bool on) {
  // Connecting and disconnecting end any cycling and enable the controls.
  if (program_.Form1->Manual_Motion_Panel) program_.Form1->Manual_Motion_Panel->Motion().Controls_Reset();
  // The panel's controls are reset before the timer check, so they are reset even when there is no
  // timer.
  QTimer* t = program_.Form1->Timer_Ruc_Cyklovani;
  if (!t) return;
  if (on)
    t->start();
  else
    t->stop();
}

void TMain_Connection_View::Production_Buttons_Enable(bool lock) {
  program_.Form1->Production_Page->Production_Buttons_Enable(lock);
}

void TMain_Connection_View::Enable_Menu_By_Drive_Name() { ::Enable_Menu_By_Drive_Name(*program_.Form1); }

void TMain_Connection_View::Auto_Load_Layout() {
  if (program_.Layout_Forms) program_.Layout_Forms->Auto_Load_Layout_Once();
}

void TMain_Connection_View::Fill_Param_Grid(bool focus) {
  TForm1& f = *program_.Form1;
  f.Parameter_Page->Param_Page->Fill_Param_Grid();
  if (focus) f.Parameter_Page->StringGrid_Param_Hl->setFocus();
}

void TMain_Connection_View::Osc_Update_Time_Base() { ::Osc_Update_Time_Base(); }
void TMain_Connection_View::Osc_Abort_Recording() { ::Osc_Abort_Recording(); }

void TMain_Connection_View::Show_Drive_Info(const DriveInfo& info, const TDrive_Info_Written& written) {
  program_.Form1->Drive_Info_Panel->Show_Drive_Info(info);
  // The production page's "Actual" texts follow the drive's where it answered.
  TProduction_Page& page = *program_.Form1->Production_Page;
  // Only fields the drive wrote update the production page; the others keep their previous text.
  if (written.Serial_Number) page.Show_Actual_Text(Section_Serial_Number, info.Serial_Number);
  if (written.User_Code) page.Show_Actual_Text(Section_User_Code, info.User_Code);
}

void TMain_Connection_View::Clear_Drive_Info() { program_.Form1->Drive_Info_Panel->Clear_Drive_Info(); }

// Returns whatever the progress window's initial parameter read reports.
bool TMain_Connection_View::Run_Initial_Read() {
  return program_.Form_Progress_Okno->Inicializace_Parametru_Pro_Komunikaci();
}
