#include "KRV_Program.h"

#include <cstdio>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QTimer>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

#include "Command_Line.h"
#include "Connection.h"
#include "Connection_Lists.h"
#include "Connection_View.h"
#include "Decode_File.h"
#include "Drive_Info_Panel.h"
#include "Def_Params.h"
#include "File_Func_Jazyku.h"
#include "Fixni_Monitor.h"
#include "Funkce_Jazyku.h"
#include "Funkce_Zobrazeni_Dle_Zarizeni.h"
#include "Global_Param.h"
#include "Ini_Document.h"
#include "INI_Parametry.h"
#include "Installation_Config.h"
#include "Layout_Forms.h"
#include "KRL_Comm_Int_Func.h"
#include "Main_Window_Sizing.h"
#include "Load_Save_Funkce.h"
#include "Manual_Motion_Panel.h"
#include "Monitor_Func.h"
#include "Monitor_Page.h"
#include "Monitoring_Funkce.h"
#include "Osc_Channel_Func.h"
#include "Osc_Control_Func.h"
#include "Osc_Cross_View.h"
#include "Osc_Externi_Form.h"
#include "Osc_Page_Panel.h"
#include "Osc_Line_Point.h"
#include "Osc_Page.h"
#include "Osc_Record_Wiring.h"
#include "Firmware_Menu.h"
#include "User_Prog_Page.h"
#include "Osc_Setting_Grids.h"
#include "Osc_Trigger_Func.h"
#include "Buff_Funkce.h"
#include "Comm_Funkce.h"
#include "Def_Comm.h"
#include "Param_File_Dialogs.h"
#include "Param_File_Forms.h"
#include "Param_Grid.h"
#include "Param_Grid_Editing.h"
#include "Param_Link.h"
#include "Param_Grid_Page.h"
#include "Parameter_Page.h"
#include "Pom_Funkce.h"
#include "Link_Context.h"
#include "Scan_BUS_Funkce.h"
#include "Production_Page.h"
#include "Firmware_Package.h"
#include "Progress_Okno.h"
#include "Secondary_Forms.h"
#include "Storage_Funkce.h"
#include "TForm1.h"
#include "Textove_Funkce.h"
#include "Vyber_Registru.h"
#include "Vcl_Controls.h"

// ---- Appearance by device type ------------------------------------------------

void Show_By_Device_Type(TForm1& f) {
  const TGlobal_Parameters& g = Global_Parameters();
  const TDevice_Appearance a = Device_Appearance(g.Device_Type);
  f.setWindowTitle(a.caption_prefix + f.windowTitle());
  f.ToolButton_Monitor->setChecked(a.monitor_shown);
  f.ToolButton_MonitorClick();
  if (!a.remove_user_prog_tab) return;
  // Tab 3 (user program); later tabs keep their order.
  if (f.IceTabSet_Hl->count() > 3) f.IceTabSet_Hl->removeTab(3);
  f.Hide_Tool_Bar_Items(a.hidden_tool_buttons, a.hidden_menu_items);
}

void Enable_Menu_By_Drive_Name(TForm1& f) {
  const QLabel* l = f.Drive_Info_Panel->Value_Label(TDrive_Info_Panel::Servo_Type);
  const TDrive_Menu_Enable e = Menu_Enable_By_Servo_Type(l->text());
  f.MenuItem_Save_To_Flash->setEnabled(e.flash);
  f.MenuItem_Load_From_Flash->setEnabled(e.flash);
  f.MenuItem_Firmware->setEnabled(e.firmware);
}

// ---- Program block ------------------------------------------------------------------

namespace {

// The parameter windows write, read and rebuild the monitor read list
// through the drive link's own primitives, and insert into the
// oscilloscope's lists.
void Bind_Param_Link() {
  T_Param_Link& l = Param_Link();
  l = Drive_Param_Link();
  l.Add_Osc_Channel = [](int param, int axis) { return Add_Osc_Channel(param, axis, true) != 0; };
  l.Add_Osc_Trigger = [](int param, int axis) { return Add_Osc_Trigger(param, axis, true) != 0; };
}

// Runs its function on each event of the object it watches; the function
// says whether it took the event.
class TEvent_Hook : public QObject {
 public:
  TEvent_Hook(QObject* parent, std::function<bool(QEvent*)> fn) : QObject(parent), fn_(std::move(fn)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    return fn_(event) || QObject::eventFilter(watched, event);
  }

 private:
  std::function<bool(QEvent*)> fn_;
};

}  // namespace

TProgram::TProgram() {
  Form1 = new TForm1();
  Set_Message_Sink(Form1);
  Form_Progress_Okno = new TForm_Progress_Okno(Form1);
  Form_Vyber_Registru = new TForm_Vyber_Registru(Form1);
  Form_Select_Axis = new TForm_Select_Axis(Form1);
  Form_Global_Param = new TForm_Global_Param(Form1);
  Form_Osc_Line_Point = new TForm_Osc_Line_Point(Osc_Channels(), Form1);
  Form_Externi_Osc = new TForm_Externi_Osc(Form1);
  Form_Externi_User_Prog = new TForm_Externi_User_Prog(Form1);
  Form_Load_Error_Info = new TForm_Load_Error_Info(Form1);
  Form_BubbleInfo = new TForm_BubbleInfo(Form1);
  QObject::connect(Form1->ToolButton_Externi_User_Prog, &QToolButton::clicked, Form1, [this] {
    // Part of the tool bar's wiring: only an enabled button moves the page.
    if (Form1->ToolButton_Externi_User_Prog->isEnabled())
      Form_Externi_User_Prog->Prepnuti_Do_Externiho_Okna();
    else {
      Form1->ToolButton_Externi_User_Prog->setChecked(false);
      Form_Externi_User_Prog->close();
    }
  });
  QObject::connect(Form1->ToolButton_Externi_Osc, &QToolButton::clicked, Form1, [this] {
    // Only an enabled button moves the oscilloscope out.
    if (Form1->ToolButton_Externi_Osc->isEnabled())
      Form_Externi_Osc->Prepnuti_Do_Externiho_Okna();
    else {
      Form1->ToolButton_Externi_Osc->setChecked(false);
      Form_Externi_Osc->close();
    }
  });
  QObject::connect(Form1->ToolButton_Config, &QToolButton::clicked, Form1, [this] { Form_Global_Param->exec(); });
  // The connection page: bus scan, connection states, its buttons.
  Bus_Scan = std::make_unique<TBus_Scan>(Comm_Api(), Global_Parameters(), Form1);
  Connection_View = std::make_unique<TMain_Connection_View>(*this);
  Connection = std::make_unique<T_Connection>(*Connection_View, *Bus_Scan);
  Link_Context().host = Connection.get();
  Wire_Connection_Page();
  Wire_Drive_Services();
  // Saving and loading parameter-value files: the parameter page's tool buttons.
  Param_File_Dialogs =
      std::make_unique<TParam_File_Dialogs>(Form1, Form_Select_Axis, Form_Load_Error_Info, Form_Progress_Okno);
  QObject::connect(Form1->ToolButton_Save_Param, &QToolButton::clicked, Form1,
                   [this] { Save_Params_To_File(*Param_File_Dialogs); });
  QObject::connect(Form1->ToolButton_Load_Param, &QToolButton::clicked, Form1,
                   [this] { Load_Params_From_File(*Param_File_Dialogs); });
  // Oscilloscope record files: the page's open, save and export buttons.
  Wire_Osc_Record_Files(*Form1, *Form_Progress_Okno, Form_Externi_Osc);
  // Editing, the monitor panel and the register picker.
  Bind_Param_Link();
  TParameter_Page& params = *Form1->Parameter_Page;
  params.Param_Editing->Set_Bubble(Form_BubbleInfo);
  params.Monitor_Page->Set_Bubble(Form_BubbleInfo);
  params.Monitor_Page->Set_Picker(Form_Vyber_Registru);
  QObject::connect(Form1->ToolButton_Refresh_Param, &QToolButton::clicked, Form1, [this] {
    Form1->Parameter_Page->Param_Editing->Edit_Exit();
    Refresh_All_Params();
  });
  // Window layouts: the layout menu and the automatic save when the main window closes.
  Layout_Forms = std::make_unique<TLayout_Forms>(*this);
  Layout_Forms->Wire();
  // FormCreate: the F12 key hook of the UI thread.
  Form1->Install_Panic_Key_Hook();
  init_.key_hook = true;
}

TProgram::~TProgram() {
  Form_Destroy();
  if (Link_Context().host == Connection.get()) Link_Context().host = &Default_Link_Host();
  Param_Link() = T_Param_Link{};
  Param_File_Dialogs.reset();
  if (Form1) Form1->On_Form_Close = nullptr;
  Layout_Forms.reset();
  Connection.reset();
  Connection_View.reset();
  Bus_Scan.reset();
  // The external windows first: they hand their pages back.
  delete Form_Externi_User_Prog;
  Form_Externi_User_Prog = nullptr;
  delete Form_Externi_Osc;
  Form_Externi_Osc = nullptr;
  if (Message_Sink() == Form1) Set_Message_Sink(nullptr);
  delete Form1;  // owns the other forms
  Form1 = nullptr;
}

void TProgram::Wire_Connection_Page() {
  TForm1& f = *Form1;
  auto on_click = [&](QPushButton* b, auto fn) { QObject::connect(b, &QPushButton::clicked, Form1, fn); };
  on_click(f.BitBtn_Update_Adapteru, [this] { Connection->Update_Button(); });
  on_click(f.BitBtn_Vyber_Adapteru, [this] { Connection->Select_Button(); });
  on_click(f.BitBtn_Offline_Rezim, [this] { Connection->Connect_To_Device(false); });
  on_click(f.BitBtn_Scan_Zarizeni_na_Sbernici, [this] { Connection->Scan_Button(); });
  on_click(f.BitBtn_Pripojeni_k_Zarizeni, [this] { Connection->Connect_To_Device(true); });
  on_click(f.BitBtn_Ukonceni_Komunikace, [this] { Connection->Disconnect_Device(true); });
  QObject::connect(f.ListView_Adaptery, &QTreeWidget::itemDoubleClicked, Form1,
                   [this] { Connection->Select_Button(); });
  QObject::connect(f.ListView_Zarizeni_na_Sbernici, &QTreeWidget::itemDoubleClicked, Form1,
                   [this] { Connection->Connect_To_Device(true); });
}

void TProgram::Wire_Drive_Services() {
  TForm1& f = *Form1;
  TManual_Motion& motion = f.Manual_Motion_Panel->Motion();
  // The panic command (button and F12): operating mode 0 on every present axis.
  f.Panic_Command = [&motion] { motion.Panic(); };
  // The values read back after each motion command appear in the parameter grid.
  motion.Set_Show_Written_Param_Values([&f](const std::vector<std::pair<int, int>>& rows) {
    std::vector<int> params;
    for (const auto& r : rows) params.push_back(r.first);
    const T_Link_State& link = Link_State();
    f.Parameter_Page->Param_Page->Model()->Show_Written_Values(params, link.Axis_Present[0], link.Axis_Present[1]);
  });
  // The cycling timer is off during its own step and runs again only online.
  QObject::connect(f.Timer_Ruc_Cyklovani, &QTimer::timeout, Form1, [&f] {
    f.Timer_Ruc_Cyklovani->stop();
    f.Manual_Motion_Panel->Cycling_Tick();
    if (Link_State().Comm_Online) f.Timer_Ruc_Cyklovani->start();
  });
  // The status bar's axis buttons and the error resets of the status blocks.
  for (int axis = 0; axis < 2; ++axis) {
    QObject::connect(f.SpeedButton_Status_Enable[size_t(axis)], &QPushButton::clicked, Form1,
                     [&motion, axis] { motion.Enable_Axis(axis); });
    QObject::connect(f.SpeedButton_Status_Disable[size_t(axis)], &QPushButton::clicked, Form1,
                     [&motion, axis] { motion.Disable_Axis(axis); });
    QAbstractButton* b = f.Parameter_Page->Monitor_Page->Block(axis)->SpeedButton_Error_Reset;
    // The reset is held from the mouse press to the release, with any
    // mouse button. The button's own pressed and released signals would
    // also let go while the pointer is dragged off the button and take
    // hold again when it comes back. The button itself still shows the
    // left button's press.
    b->installEventFilter(new TEvent_Hook(b, [b, &motion, axis, held = false](QEvent* e) mutable {
      const QEvent::Type t = e->type();
      if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::MouseButtonRelease)
        return false;
      const auto* me = static_cast<QMouseEvent*>(e);
      if (t == QEvent::MouseButtonRelease) {
        // Let go when the last button is up, even if the button was
        // disabled meanwhile.
        if (held && me->buttons() == Qt::NoButton) {
          held = false;
          motion.Error_Reset_Released(axis);
        }
      } else if (b->isEnabled() && !held) {
        held = true;
        motion.Error_Reset_Pressed(axis);
      }
      return b->isEnabled() && me->button() != Qt::LeftButton;
    }));
  }
  // The device-memory menu.
  const TJob_Runner run = [this](const T_Job& job) { return Form_Progress_Okno->Run_Job(job); };
  auto on_menu = [&f](QAction* m, std::function<void()> fn) { QObject::connect(m, &QAction::triggered, &f, fn); };
  on_menu(f.MenuItem_Save_To_Card, [run] { Save_Params_To_Storage(true, run); });
  on_menu(f.MenuItem_Load_From_Card, [run] { Load_Params_From_Storage(true, run); });
  on_menu(f.MenuItem_Save_To_Flash, [run] { Save_Params_To_Storage(false, run); });
  on_menu(f.MenuItem_Load_From_Flash, [run] { Load_Params_From_Storage(false, run); });
  on_menu(f.MenuItem_Default, [run] { Menu_Load_Default_Params(run); });
  on_menu(f.MenuItem_Restart, [] { Menu_Restart_Device(); });
  // The firmware update; the right Alt key is watched from the start.
  TRight_Alt_Tracker::Instance();
  on_menu(f.MenuItem_Firmware, [this, run] { Firmware_Menu_Click(Form1, run); });
  // The production page waits for the commit in the progress window.
  f.Production_Page->Wait_ms = [this](int ms) { Form_Progress_Okno->Cekani_Po_Zadanou_Dobu(ms); };
}

bool TProgram::Start_Comm_Library() {
  const QString library = Program_Folder() + Comm_DLL_File_Name();
  if (!Load_Comm_DLL(library)) {
    // The box says that loading failed; the log and standard error say which
    // file and why, so a missing file can be told from a missing export.
    const QString why = library + QStringLiteral(": ") + Comm_DLL_Error();
    Add_Message_Text(QStringLiteral("   - ") + why + QLatin1Char('\n'), Log_Colour::Red);
    std::fprintf(stderr, "KRV_GUI: %s\n", why.toLocal8Bit().constData());
    Show_Message_Dialog(Lang_Text(3, 0), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return false;
  }
  init_.comm_library = true;
  Form1->Panel_Comm_Dll_Verze->Set_Caption(QStringLiteral(" Comm DLL [x64] ver.: ") +
                                           Comm_DLL_Version_Text(Comm_Api().Get_Version()));
  if (Comm_Api().Create_Interface() != 0) {
    Show_Message_Dialog(Lang_Text(3, 1), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return false;
  }
  init_.comm_interface = true;
  // The lists of the connection page, the adapters, the saved adapter.
  TForm1& f = *Form1;
  Init_Scan_ListView(f.ListView_Zarizeni_na_Sbernici);
  Init_Scan_Progress(f.QProgressBar_Scan);
  Connect_Scan_List(Bus_Scan.get(), f.ListView_Zarizeni_na_Sbernici, f.QProgressBar_Scan);
  Init_Adapter_List_View(f.ListView_Adaptery);
  Connection->Start_Connection_Page();
  return true;
}

int TProgram::Form_Show(const QStringList& arguments) {
  TForm1& f = *Form1;
  // 1. Program folder (the folder of the executable unless a test set one).
  const QString folder = Program_Folder();
  // 2. Scroll-bar width.
  f.Scroll_Bar_Width = f.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // 3. Centred on the primary monitor, inside its work area: a window
  // designed larger than the work area is shrunk to fit it first.
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect work = s->availableGeometry();
    const QSize frame = f.frameGeometry().size() - f.size();
    const QSize fit = f.size().boundedTo(work.size() - frame).expandedTo(f.minimumSize());
    if (fit != f.size()) f.resize(fit);
    f.move(Center_On_Rect(work, f.size() + frame));
  }
  // 4. Design heights of the connection lists.
  f.Adapter_List_Design_Height = f.ListView_Adaptery->height();
  f.Device_List_Design_Height = f.ListView_Zarizeni_na_Sbernici->height();
  // 5. Hints stay 60 s.
  f.Hint_Pause_ms = 60000;
  // 6. Settings file.
  Load_Global_Parameters();
  Form_Global_Param->Prepis_Hodnot_Do_Zadavacich_Prvku();
  // 7. Settings dialog.
  Form_Global_Param->Init_Globalnich_Parametru();
  // 8. Firmware packages need the archive tool, found here once; package
  // folders that killed runs left where packages are opened are removed (the
  // data folder is not touched while the private runtime folder is used).
  // The log says when the data folder, where packages would be opened, is
  // not private.
  f.MenuItem_Firmware->setEnabled(!Locate_Archive_Tool(Global_Parameters().Archive_Tool).isEmpty());
  QString data_folder_note;
  Remove_Left_Firmware_Folders(&data_folder_note);
  if (!data_folder_note.isEmpty())
    Add_Message_Text(QStringLiteral("   - ") + data_folder_note + QLatin1Char('\n'), Log_Colour::Red);
  // 9. Texts: defaults, language file, applied to the windows, rewritten on request
  // (when it was read or is not there).
  Clear_Text_Table();
  Define_Default_Texts();
  const QString language_file = Global_Parameters().Language_File;
  bool language_missing = false;
  const bool language_loaded = Load_Language_File(language_file, Language_Text_Table(), &language_missing);
  Apply_Texts();
  // A file that is there but could not be read (too large, a FIFO, ...) is
  // the user's and stays as it is.
  if (Global_Parameters().Update_File && (language_loaded || language_missing)) Save_Language_File(language_file);
  // 10. Communication library (fatal).
  if (!Start_Comm_Library()) return Exit_Comm_Library;
  // 11. Monitoring objects.
  Create_Monitoring_Objects();
  init_.monitoring_objects = true;
  // 12. Installation file (access codes, archive passwords), then the command line.
  Load_Installation_Config(Installation_Config_File());
  const TCommand_Line cl = Parse_Command_Line(
      arguments, folder, [](const QString& p) { return QFileInfo(p).isFile(); },
      [this](const QString& a) { Access_Arguments << a; });
  Def_File_1 = cl.def_file_1;
  Def_File_2 = cl.def_file_2;
  // 13. The production tab stays only for device type 0 with an access code.
  const int device_type = Global_Parameters().Device_Type;
  for (const QString& a : Access_Arguments) Check_Production_Access_Code(Production_Access, a, device_type);
  f.Production_Page->Apply_Access(Production_Access);
  if (!Production_Tab_Visible(Production_Access, device_type == 0) && f.IceTabSet_Hl->count() > 4) {
    if (f.IceTabSet_Hl->currentIndex() == 4) f.IceTabSet_Hl->setCurrentIndex(1);
    f.IceTabSet_Hl->removeTab(4);
  }
  // 14. Parameter definitions (fatal).
  if (!Load_Param_Definitions(Def_File_1, Def_File_2)) return Exit_Param_Definitions;
  init_.param_definitions = true;
  // 15. Pages.
  Init_Fix_Params();
  init_.fix_params = true;
  TParameter_Page& params = *f.Parameter_Page;
  params.Param_Page->Init_Param_Grid();
  f.Drive_Info_Panel->Init_Drive_Info();
  params.Monitor_Page->Init_Monitor_Grids();
  Form_Vyber_Registru->Inicializace_Vyberu_Registru();
  f.Refresh_Steps.push_back([&params] { params.Param_Page->Refresh_Step(); });
  // The oscilloscope page; its recording steps on each tick while connected.
  Osc_Page = new TOsc_Page(*f.Panel_Podklad_Osc, Osc_Recorder());
  Osc_Page->Init();
  Init_Osc_Editing(f);
  init_.osc_control = true;
  f.Refresh_Steps.push_back([] { Osc_Record_State_Tick(); });
  f.Refresh_Steps.push_back([&params] { params.Monitor_Page->Refresh_Step(); });
  // The user-program page; its status and messages follow each tick.
  f.User_Prog_Page->Init_User_Prog([this](const T_Job& job) { return Form_Progress_Okno->Run_Job(job); });
  init_.user_prog_page = true;
  f.Refresh_Steps.push_back([&f] { f.User_Prog_Page->User_Prog_Status_Tick(); });
  f.Production_Page->Init_Production_Settings(Param_Table());
  // 16. Default layout snapshot.
  Layout_Forms->Store_Default_Layout();
  // 17. Refresh timer.
  f.Set_Refresh_Timer(true);
  // 18. Not-connected state.
  Connection->Disconnect_Device(false);
  // 19. Both lower panels closed.
  f.Panel_Dolni_1->setFixedHeight(150);
  f.ToolButton_Messages->setChecked(false);
  f.ToolButton_Servis_Motion->setChecked(false);
  f.ToolButton_MessagesClick();
  f.ToolButton_Servis_MotionClick();
  // 20. Appearance by device type.
  Show_By_Device_Type(f);
  // 21. Base caption.
  f.Set_Base_Caption(f.windowTitle());
  // 22. Start-up done.
  f.Start_Up_Done = true;
  // 23. Window bounds from the automatic layout.
  Layout_Forms->Auto_Load_Main_Window_Position();
  // 24. Connection page.
  f.Layout_Connection_Tab();
  f.Layout_Main_Grids();
  return Exit_Running;
}

void TProgram::Init_Osc_Editing(TForm1& f) {
  // The oscilloscope's grids, measuring cursors and line and point dialog.
  TOsc_Page_Panel* osc = f.Panel_Podklad_Osc;
  Osc_Grids = new TOsc_Setting_Grids(*osc, Osc_Recorder(), osc);
  Osc_Grids->Set_Popup(f.Parameter_Page->PopupMenu_Parametry);
  Osc_Grids->Set_Line_Point_Dialog(Form_Osc_Line_Point);
  Osc_Grids->Set_Picker([picker = QPointer<TForm_Vyber_Registru>(Form_Vyber_Registru)](const T_Insert_Param& insert) {
    if (picker) picker->Vyber_Parametru_Pro_Vlozeni(insert, true, true);
  });
  Osc_Grids->Init();
  Osc_Cross = new TOsc_Cross_View(Osc_Page->Chart(), Osc_Recorder(), osc->StringGrid_Osc_Cross,
                                  osc->StringGrid_Osc_Cross_Measure, osc->ComboBox_Measure_Ex_Func,
                                  osc->Panel_Measure_Ex_Value, osc->BitBtn_Measure_Ex_Calculate, osc);
  Osc_Cross->Init();
  Osc_Page->On_Hide_Cursors = [this] { Osc_Cross->Hide_All(); };
  // A double click on the user program's status panels acknowledges lost samples too.
  for (QWidget* panel : {f.User_Prog_Page->Status_Panel(), f.User_Prog_Page->Autostart_Panel()})
    Osc_Page->Acknowledge_Data_Error_On(panel);
  Form_Osc_Line_Point->Inicializace_Okna_Line_Point();
}

void TProgram::Form_Destroy() {
  if (destroyed_ || !Form1) return;
  destroyed_ = true;
  // 1. Key hook.
  if (init_.key_hook) Form1->Remove_Panic_Key_Hook();
  init_.key_hook = false;
  // 2. Refresh timer.
  Form1->Set_Refresh_Timer(false);
  // 3.-4. With the library loaded: the connection ends (threads stopped).
  if (init_.comm_interface) Connection->Disconnect_Device(true);
  // 5. Pages and monitoring objects, where they were set up.
  if (init_.osc_control) Osc_Page->Free();
  init_.osc_control = false;
  if (init_.user_prog_page) Form1->User_Prog_Page->Free_User_Prog();
  init_.user_prog_page = false;
  if (init_.fix_params) Free_Fix_Params();
  init_.fix_params = false;
  if (init_.monitoring_objects) Free_Monitoring_Objects();
  init_.monitoring_objects = false;
  // 6. The library: the scan thread stops first; its interface only when it
  // was created.
  if (Connection) Connection->Done_Comm_Interface();
  if (init_.comm_interface) Comm_Api().Destroy_Interface();
  init_.comm_interface = false;
  if (init_.comm_library) Unload_Comm_DLL();
  init_.comm_library = false;
  // 7. Definitions.
  if (init_.param_definitions) Free_Param_Definitions();
  init_.param_definitions = false;
}

int Run_Program(QApplication& app) {
  QStringList args = app.arguments();
  if (!args.isEmpty()) args.removeFirst();
  TProgram program;
  program.Form1->show();
  const int status = program.Form_Show(args);
  if (status != Exit_Running) return status;
  // Closing the main window ends the program, whatever other windows are open.
  app.setQuitOnLastWindowClosed(false);
  QObject::connect(program.Form1, &TForm1::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  return app.exec();
}
