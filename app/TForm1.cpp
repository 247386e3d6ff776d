/*
 * Builds and runs the main window. One vertical layout stacks the tab strip with its tool bar, the
 * five pages, and the lower panels: message log, status bar and manual motion. Positions on the
 * connection page and sizes on the parameter page are worked out by free functions from the
 * current widget sizes. They are applied only once Start_Up_Done is set, and again on tab
 * switches, tool clicks and the panel resizes the event filter catches. Log text and questions
 * from other threads are moved onto the window's thread. A refresh timer runs Refresh_Steps
 * without re-entry, and an application-wide filter turns F12 into the panic command.
 */
#include "TForm1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "Def_Params.h"
#include "Def_Textu.h"
#include "Designed_Controls.h"
#include "Funkce_Grafiky.h"
#include "Funkce_Zobrazeni_Dle_Zarizeni.h"
#include "Funkce_Jazyku.h"
#include "Funkce_Rozlozeni.h"
#include "Main_Window_Sizing.h"
#include "Manual_Motion_Panel.h"
#include "Monitor_Page.h"
#include "Osc_Page_Panel.h"
#include "Drive_Info_Panel.h"
#include "Param_Grid.h"
#include "Parameter_Page.h"
#include "Production_Page.h"
#include "Qt_Text_Binder.h"
#include "Tool_Icons.h"
#include "User_Prog_Page.h"
#include "Vcl_Controls.h"

namespace {

// Set in the constructor and cleared in the destructor only while it still points at that window.
// Form1() is therefore null before the window exists and after it is gone, and with two windows
// the later one is returned.
TForm1* g_form1 = nullptr;
const QString kWindow = QStringLiteral("TForm1");

// ---- Building controls from the text catalogue -----------------------------
// A control with an entry of the text table is built with its designed text;
// its kind in the catalogue decides the widget.

QWidget* Make_Separator(QWidget* parent, const QString& name) {
  auto* s = new QFrame(parent);
  s->setObjectName(name);
  s->setFrameShape(QFrame::VLine);
  s->setFrameShadow(QFrame::Sunken);
  s->setFixedSize(8, 26);
  return s;
}

QTreeWidget* Make_List_View(QWidget* parent, const QString& name, const std::vector<int>& widths) {
  auto* v = new QTreeWidget(parent);
  v->setObjectName(name);
  v->setRootIsDecorated(false);
  v->setColumnCount(static_cast<int>(widths.size()));
  int total = 0;
  // The view is as wide as its columns plus 4. The adapter list is 250+250+90+120+66+0 = 776, so
  // 780 wide; the device list is 896, so 900 wide.
  for (int i = 0; i < static_cast<int>(widths.size()); ++i) {
    v->setColumnWidth(i, widths[i]);
    total += widths[i];
  }
  // Each column gets an empty header label.
  v->setHeaderLabels(QVector<QString>(static_cast<int>(widths.size())).toList());
  v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  v->resize(total + 4, v->height());
  return v;
}

}  // namespace

TForm1* Form1() { return g_form1; }

// One static runner for all windows. Each constructor copies it into Message_Box_Runner, so
// changing it later affects only windows built afterwards.
std::function<void(QMessageBox&)>& TForm1::Default_Message_Box_Runner() {
  static std::function<void(QMessageBox&)> runner;
  return runner;
}

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  g_form1 = this;
  Message_Box_Runner = Default_Message_Box_Runner();
  setObjectName(kWindow);
  setWindowTitle(Designed_Main_Caption());
  setMinimumSize(Main_Window_Min_Width, Main_Window_Min_Height);
  resize(1264, 937);
  QFont f(QStringLiteral("Tahoma"));
  f.setPointSize(8);
  setFont(f);

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(0, 0, 0, 0);
  main->setSpacing(0);

  // The build order matters. Build_Top makes ToolButton_Externi_User_Prog, which Build_Pages hands
  // to the user-program page. Build_Lower_Panels makes the status panels that are given to the
  // monitor page just below.
  Build_Top();
  main->addWidget(Panel_Horni);
  Build_Pages();
  main->addWidget(Panel_Prostreni, 1);
  Build_Lower_Panels();
  main->addWidget(lower_host_);
  // Must follow Build_Lower_Panels, which creates these three status panels.
  Parameter_Page->Monitor_Page->Set_Status_Panels({Panel_Status_HW_Enable, Panel_Status_SW_Enable, Panel_Status_Fault});
  // Popup menus are windows of their own: they take the window's font.
  for (QMenu* m : findChildren<QMenu*>()) m->setFont(f);
  Set_Tool_Icons(this);

  // 100 ms between refresh ticks. It is not started here; Set_Refresh_Timer starts and stops it.
  Timer_Monitor_Param = new QTimer(this);
  Timer_Monitor_Param->setObjectName(QStringLiteral("Timer_Monitor_Param"));
  Timer_Monitor_Param->setInterval(100);
  connect(Timer_Monitor_Param, &QTimer::timeout, this, &TForm1::Timer_Monitor_ParamTimer);
  Timer_Ruc_Cyklovani = new QTimer(this);
  Timer_Ruc_Cyklovani->setObjectName(QStringLiteral("Timer_Ruc_Cyklovani"));
  Timer_Ruc_Cyklovani->setInterval(120);

  // Resizes of these five widgets reach eventFilter, which then lays out the connection page or
  // the parameter grids again.
  for (QWidget* w : std::initializer_list<QWidget*>{Parameter_Page->Panel_Pravy, Parameter_Page->Panel_Parametry_Stred,
                                                    Panel_Dolni_1, Panel_Dolni_2, TabSheet_Hl_Pripojeni})
    w->installEventFilter(this);

  binder_ = std::make_unique<TText_Binder_Registration>(kWindow, this);
}

// The application-wide hook goes first, so no key or hint event reaches a window being destroyed.
// The message sink and the global pointer are cleared only if they still point here.
TForm1::~TForm1() {
  Remove_Panic_Key_Hook();
  binder_.reset();
  if (Message_Sink() == this) Set_Message_Sink(nullptr);
  if (g_form1 == this) g_form1 = nullptr;
}

// The base caption lives as the "hint_text" property of Panel_Menu. It reads as empty until
// Set_Base_Caption has run.
QString TForm1::Base_Caption() const { return Panel_Menu->property("hint_text").toString(); }

void TForm1::Set_Base_Caption(const QString& c) { Panel_Menu->setProperty("hint_text", c); }

// ---- Top panel: main tab strip and tool bar --------------------------------

void TForm1::Build_Top() {
  Panel_Horni = new TPanel(QStringLiteral("Panel_Horni"), this);
  Panel_Horni->setFixedHeight(28);
  auto* h = new QHBoxLayout(Panel_Horni);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);

  IceTabSet_Hl = new TIceTabSet(QStringLiteral("IceTabSet_Hl"), Panel_Horni);
  // Tab order as designed: the production tab is the fifth, user program the fourth.
  for (int t = 0; t < 5; ++t) IceTabSet_Hl->addTab(Designed_Text(kWindow, QStringLiteral("IceTabSet_Hl"), t));
  // Tab 1 starts marked modified. IceTabSet_HlTabSelected passes that mark to Main_Tab_Decision,
  // which can then refuse the tab.
  IceTabSet_Hl->Set_Modified(1, true);  // as designed
  // tab_guard_ is raised while a refused selection is put back, so that reset does not run the
  // handler a second time.
  connect(IceTabSet_Hl, &QTabBar::currentChanged, this, [this](int i) {
    if (tab_guard_ == 0) IceTabSet_HlTabSelected(i);
  });
  h->addWidget(IceTabSet_Hl, 1);

  Panel_Menu = new TPanel(QStringLiteral("Panel_Menu"), Panel_Horni);
  Panel_Menu->setFixedWidth(375);
  auto* mh = new QHBoxLayout(Panel_Menu);
  mh->setContentsMargins(0, 1, 0, 1);
  mh->setSpacing(0);
  mh->addStretch(1);
  ToolBar_Menu_Right = new QWidget(Panel_Menu);
  ToolBar_Menu_Right->setObjectName(QStringLiteral("ToolBar_Menu_Right"));
  auto* tb = new QHBoxLayout(ToolBar_Menu_Right);
  tb->setContentsMargins(0, 0, 0, 0);
  tb->setSpacing(0);
  mh->addWidget(ToolBar_Menu_Right);

  PopupMenu_Load_Save_Drive = new QMenu(this);
  PopupMenu_Load_Save_Drive->setObjectName(QStringLiteral("PopupMenu_Load_Save_Drive"));
  MenuItem_Save_To_Card = Make_Action(PopupMenu_Load_Save_Drive, QStringLiteral("MenuItem_Save_To_Card"));
  MenuItem_Load_From_Card = Make_Action(PopupMenu_Load_Save_Drive, QStringLiteral("MenuItem_Load_From_Card"));
  PopupMenu_Load_Save_Drive->addSeparator();
  MenuItem_Save_To_Flash = Make_Action(PopupMenu_Load_Save_Drive, QStringLiteral("MenuItem_Save_To_Flash"));
  MenuItem_Load_From_Flash = Make_Action(PopupMenu_Load_Save_Drive, QStringLiteral("MenuItem_Load_From_Flash"));
  PopupMenu_Load_Save_Drive->addSeparator();
  MenuItem_Default = Make_Action(PopupMenu_Load_Save_Drive, QStringLiteral("MenuItem_Default"));
  MenuItem_Restart = Make_Action(PopupMenu_Load_Save_Drive, QStringLiteral("MenuItem_Restart"));
  PopupMenu_Load_Save_Drive->addSeparator();
  MenuItem_Firmware = Make_Action(PopupMenu_Load_Save_Drive, QStringLiteral("MenuItem_Firmware"));

  PopupMenu_Layout = new QMenu(this);
  PopupMenu_Layout->setObjectName(QStringLiteral("PopupMenu_Layout"));
  MenuItem_Load_Layout = Make_Action(PopupMenu_Layout, QStringLiteral("MenuItem_Load_Layout"));
  MenuItem_Save_Layout = Make_Action(PopupMenu_Layout, QStringLiteral("MenuItem_Save_Layout"));
  MenuItem_Default_Layout = Make_Action(PopupMenu_Layout, QStringLiteral("MenuItem_Default_Layout"));
  PopupMenu_Layout->addSeparator();
  MenuItem_AutoLoadSave_Layout_Okna =
      Make_Action(PopupMenu_Layout, QStringLiteral("MenuItem_AutoLoadSave_Layout_Okna"), true);
  MenuItem_AutoLoadSave_Layout_Minitor =
      Make_Action(PopupMenu_Layout, QStringLiteral("MenuItem_AutoLoadSave_Layout_Minitor"), true);
  MenuItem_AutoLoadSave_Layout_Osc = Make_Action(PopupMenu_Layout, QStringLiteral("MenuItem_AutoLoadSave_Layout_Osc"), true);
  MenuItem_AutoLoadSave_Layout_User_Prog =
      Make_Action(PopupMenu_Layout, QStringLiteral("MenuItem_AutoLoadSave_Layout_User_Prog"), true);

  QWidget* bar = ToolBar_Menu_Right;
  tb->addWidget(Make_Separator(bar, QStringLiteral("ToolButton_Separator_0")));
  tb->addWidget(ToolButton_Refresh_Param = Make_Tool_Button(bar, QStringLiteral("ToolButton_Refresh_Param"), QStringLiteral("\u21BB")));
  tb->addWidget(Make_Separator(bar, QStringLiteral("ToolButton_Separator_1")));
  tb->addWidget(ToolButton_Load_Save_Drive = Make_Tool_Button(bar, QStringLiteral("ToolButton_Load_Save_Drive"), QStringLiteral("\u25A4")));
  tb->addWidget(Make_Separator(bar, QStringLiteral("ToolButton_Separator_2")));
  tb->addWidget(ToolButton_Load_Param = Make_Tool_Button(bar, QStringLiteral("ToolButton_Load_Param"), QStringLiteral("\u21E9")));
  tb->addWidget(ToolButton_Save_Param = Make_Tool_Button(bar, QStringLiteral("ToolButton_Save_Param"), QStringLiteral("\u21E7")));
  tb->addWidget(Make_Separator(bar, QStringLiteral("ToolButton_Separator_3")));
  tb->addWidget(ToolButton_Monitor = Make_Tool_Button(bar, QStringLiteral("ToolButton_Monitor"), QStringLiteral("M"), true));
  tb->addWidget(ToolButton_Servis_Motion = Make_Tool_Button(bar, QStringLiteral("ToolButton_Servis_Motion"), QStringLiteral("\u21C4"), true));
  tb->addWidget(ToolButton_Externi_Osc = Make_Tool_Button(bar, QStringLiteral("ToolButton_Externi_Osc"), QStringLiteral("\u223F"), true));
  tb->addWidget(ToolButton_Externi_User_Prog = Make_Tool_Button(bar, QStringLiteral("ToolButton_Externi_User_Prog"), QStringLiteral("P"), true));
  tb->addWidget(ToolButton_Layout = Make_Tool_Button(bar, QStringLiteral("ToolButton_Layout"), QStringLiteral("\u25A6")));
  tb->addWidget(Make_Separator(bar, QStringLiteral("ToolButton_Separator_4")));
  tb->addWidget(ToolButton_Config = Make_Tool_Button(bar, QStringLiteral("ToolButton_Config"), QStringLiteral("\u2699")));
  tb->addWidget(ToolButton_Messages = Make_Tool_Button(bar, QStringLiteral("ToolButton_Messages"), QStringLiteral("\u2709"), true));
  ToolButton_Load_Save_Drive->setMenu(PopupMenu_Load_Save_Drive);
  ToolButton_Load_Save_Drive->setPopupMode(QToolButton::MenuButtonPopup);
  ToolButton_Layout->setMenu(PopupMenu_Layout);
  ToolButton_Layout->setPopupMode(QToolButton::MenuButtonPopup);
  // A click on the main part of a drop-down button opens its menu too.
  connect(ToolButton_Load_Save_Drive, &QToolButton::clicked, ToolButton_Load_Save_Drive, &QToolButton::showMenu);
  connect(ToolButton_Layout, &QToolButton::clicked, ToolButton_Layout, &QToolButton::showMenu);
  // Both drop-down buttons get the same fixed 39 x 26 size.
  for (QToolButton* b : {ToolButton_Load_Save_Drive, ToolButton_Layout}) b->setFixedSize(39, 26);

  connect(ToolButton_Monitor, &QToolButton::clicked, this, &TForm1::ToolButton_MonitorClick);
  connect(ToolButton_Servis_Motion, &QToolButton::clicked, this, &TForm1::ToolButton_Servis_MotionClick);
  connect(ToolButton_Messages, &QToolButton::clicked, this, &TForm1::ToolButton_MessagesClick);
  h->addWidget(Panel_Menu);
}

// ---- Pages -------------------------------------------------------------------

void TForm1::Build_Pages() {
  Panel_Prostreni = new TPanel(QStringLiteral("Panel_Prostreni"), this);
  auto* l1 = new QVBoxLayout(Panel_Prostreni);
  l1->setContentsMargins(0, 0, 0, 0);
  Panel_Zalozky = new TPanel(QStringLiteral("Panel_Zalozky"), Panel_Prostreni);
  l1->addWidget(Panel_Zalozky);
  auto* l2 = new QVBoxLayout(Panel_Zalozky);
  l2->setContentsMargins(0, 0, 0, 0);
  PageControlEx_Hl = new TPageControlEx(QStringLiteral("PageControlEx_Hl"), Panel_Zalozky);
  PageControlEx_Hl->Set_Thick_Frame(false);
  l2->addWidget(PageControlEx_Hl);

  TabSheet_Hl_Pripojeni = new TTabSheet(QStringLiteral("TabSheet_Hl_Pripojeni"), QStringLiteral("Connections"));
  TabSheet_Hl_Parametry = new TTabSheet(QStringLiteral("TabSheet_Hl_Parametry"), QStringLiteral("Parameters"));
  TabSheet_Hl_Osciloskop = new TTabSheet(QStringLiteral("TabSheet_Hl_Osciloskop"), QStringLiteral("Oscilloscope"));
  TabSheet_Hl_User_Program = new TTabSheet(QStringLiteral("TabSheet_Hl_User_Program"), QStringLiteral("User Program"));
  TabSheet_Hl_Servis = new TTabSheet(QStringLiteral("TabSheet_Hl_Servis"), QStringLiteral("Production Settings"));
  // The page order here must match the tab indices 0 to 4 that IceTabSet_HlTabSelected switches
  // on. The external windows use tab 2 for the oscilloscope and tab 3 for the user program.
  for (TTabSheet* s : {TabSheet_Hl_Pripojeni, TabSheet_Hl_Parametry, TabSheet_Hl_Osciloskop, TabSheet_Hl_User_Program,
                       TabSheet_Hl_Servis})
    PageControlEx_Hl->addWidget(s);

  Build_Connection_Page();
  // The parameter page; the drive information stands in the place it offers.
  Parameter_Page = new TParameter_Page(TabSheet_Hl_Parametry, this, this);
  // Lets the parameter page ask for Layout_Main_Grids itself.
  Parameter_Page->On_Layout = [this] { Layout_Main_Grids(); };
  // Created before Build_Production_Page, which passes the same panel to the production page.
  Drive_Info_Panel = new TDrive_Info_Panel(Parameter_Page->Drive_Info_Place);
  Parameter_Page->Place_Drive_Info(Drive_Info_Panel);
  Panel_Podklad_Osc = new TOsc_Page_Panel(TabSheet_Hl_Osciloskop);
  Build_User_Program_Page();
  Build_Production_Page();
  // The window opens on the connection page.
  PageControlEx_Hl->setCurrentIndex(0);
}

void TForm1::Build_Connection_Page() {
  QWidget* p = TabSheet_Hl_Pripojeni;
  // Positions as designed; Layout_Connection_Tab moves them once start-up is done.
  ListView_Adaptery = Make_List_View(p, QStringLiteral("ListView_Adaptery"), {250, 250, 90, 120, 66, 0});
  ListView_Adaptery->setGeometry(242, 60, ListView_Adaptery->width(), Adapter_List_Design_Height);
  ListView_Zarizeni_na_Sbernici =
      Make_List_View(p, QStringLiteral("ListView_Zarizeni_na_Sbernici"), {110, 60, 60, 160, 160, 110, 110, 126});
  ListView_Zarizeni_na_Sbernici->setGeometry(182, 272, ListView_Zarizeni_na_Sbernici->width(), Device_List_Design_Height);
  // The captions above the lists name them for a reader of the page.
  StaticText_Net_Adaptery = Make_Label(p, QStringLiteral("StaticText_Net_Adaptery"));
  StaticText_Net_Adaptery->move(243, 43);
  // The caption's mnemonic moves focus to the list it names.
  StaticText_Net_Adaptery->setBuddy(ListView_Adaptery);
  StaticText_Seznam_zarizeni = Make_Label(p, QStringLiteral("StaticText_Seznam_zarizeni"));
  StaticText_Seznam_zarizeni->move(183, 255);
  StaticText_Seznam_zarizeni->setBuddy(ListView_Zarizeni_na_Sbernici);
  BitBtn_Update_Adapteru = Make_Button(p, QStringLiteral("BitBtn_Update_Adapteru"));
  BitBtn_Vyber_Adapteru = Make_Button(p, QStringLiteral("BitBtn_Vyber_Adapteru"));
  BitBtn_Offline_Rezim = Make_Button(p, QStringLiteral("BitBtn_Offline_Rezim"));
  BitBtn_Scan_Zarizeni_na_Sbernici = Make_Button(p, QStringLiteral("BitBtn_Scan_Zarizeni_na_Sbernici"));
  BitBtn_Pripojeni_k_Zarizeni = Make_Button(p, QStringLiteral("BitBtn_Pripojeni_k_Zarizeni"));
  BitBtn_Ukonceni_Komunikace = Make_Button(p, QStringLiteral("BitBtn_Ukonceni_Komunikace"));
  for (QPushButton* b : {BitBtn_Update_Adapteru, BitBtn_Vyber_Adapteru, BitBtn_Offline_Rezim,
                         BitBtn_Scan_Zarizeni_na_Sbernici, BitBtn_Pripojeni_k_Zarizeni, BitBtn_Ukonceni_Komunikace})
    b->resize(110, 28);
  QProgressBar_Scan = new QProgressBar(p);
  QProgressBar_Scan->setObjectName(QStringLiteral("QProgressBar_Scan"));
  QProgressBar_Scan->setOrientation(Qt::Vertical);
  QProgressBar_Scan->setTextVisible(false);
  // The vertical scan bar is 7 px taller than the device list's design height.
  QProgressBar_Scan->resize(12, Device_List_Design_Height + 7);
  Panel_Comm_Dll_Verze = new TPanel(QStringLiteral("Panel_Comm_Dll_Verze"), p);
  Panel_Comm_Dll_Verze->setFrameShape(QFrame::StyledPanel);
  Panel_Comm_Dll_Verze->resize(300, 20);
}

void TForm1::Build_User_Program_Page() {
  // Needs ToolButton_Externi_User_Prog, so Build_Top must already have run.
  User_Prog_Page = new TUser_Prog_Page(TabSheet_Hl_User_Program, ToolButton_Externi_User_Prog);
  // The panel the page creates. The external user-program window moves this same panel out of the
  // tab and back.
  Panel_Podklad_User_Program = User_Prog_Page->Panel();
}

void TForm1::Build_Production_Page() {
  Production_Page = new TProduction_Page(TabSheet_Hl_Servis, this);
  Production_Page->Set_Drive_Info_Panel(Drive_Info_Panel);
}

// ---- Lower panels ----------------------------------------------------------

void TForm1::Build_Lower_Panels() {
  lower_host_ = new QWidget(this);
  lower_host_->setObjectName(QStringLiteral("Lower_Panels"));
  auto* v = new QVBoxLayout(lower_host_);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);

  Splitter_Dolni = new TSplitter(QStringLiteral("Splitter_Dolni"), Qt::Horizontal, 2, lower_host_);
  // The splitter stays hidden until a lower panel is opened, and it is placed above that panel.
  Splitter_Dolni->hide();
  v->addWidget(Splitter_Dolni);

  // Message log.
  Panel_Dolni_1 = new TPanel(QStringLiteral("Panel_Dolni_1"), lower_host_);
  Panel_Dolni_1->setFixedHeight(80);
  Panel_Dolni_1->hide();
  auto* lv = new QVBoxLayout(Panel_Dolni_1);
  lv->setContentsMargins(0, 0, 0, 0);
  lv->setSpacing(0);
  Panel_Messages_Podklad = Make_Caption_Bar(Panel_Dolni_1, QStringLiteral("Panel_Messages_Podklad"),
                                            QStringLiteral("PaintBox_Messages"));
  lv->addWidget(Panel_Messages_Podklad);
  RichEdit_Debug = new QTextEdit(Panel_Dolni_1);
  RichEdit_Debug->setObjectName(QStringLiteral("RichEdit_Debug"));
  RichEdit_Debug->setReadOnly(true);
  RichEdit_Debug->setAcceptRichText(false);
  RichEdit_Debug->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  RichEdit_Debug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The default context menu is replaced by the single-item clear menu below.
  RichEdit_Debug->setContextMenuPolicy(Qt::CustomContextMenu);
  lv->addWidget(RichEdit_Debug, 1);
  PopupMenu_Clear_Message = new QMenu(this);
  PopupMenu_Clear_Message->setObjectName(QStringLiteral("PopupMenu_Clear_Message"));
  QAction* clear = Make_Action(PopupMenu_Clear_Message, QStringLiteral("PopUp_Clear"));
  connect(clear, &QAction::triggered, RichEdit_Debug, &QTextEdit::clear);
  connect(RichEdit_Debug, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu_Clear_Message->popup(RichEdit_Debug->mapToGlobal(p)); });
  v->addWidget(Panel_Dolni_1);
  Splitter_Dolni->Set_Panel(Panel_Dolni_1, TSplitter::TSide::Below);
  // A drag is accepted or refused by Splitter_Dolni_Accepts, which is given the new size and which
  // of the two lower panels is visible.
  Splitter_Dolni->Can_Resize = [this](int size) {
    return Splitter_Dolni_Accepts(size, Panel_Dolni_1->isVisible(), Panel_Dolni_2->isVisible());
  };

  // Status bar: common, axis 1 and axis 2 groups and the filler.
  Panel_Dolni_Status = new TPanel(QStringLiteral("Panel_Dolni_Status"), lower_host_);
  Panel_Dolni_Status->setFixedHeight(38);
  Panel_Dolni_Status->setFrameShape(QFrame::StyledPanel);
  // The status bar spans 0 to 1261 px. The common group takes 0–226, axis 0 takes 226–677, axis 1
  // takes 677–1128, and the filler starts at 1128.
  auto* common = new TPanel(QStringLiteral("Panel_Status_Spolecne"), Panel_Dolni_Status, Designed(QStringLiteral("Panel_Status_Spolecne")));
  common->setGeometry(0, 0, 226, 38);
  auto* hw = Panel_Status_HW_Enable =
      new TPanel(QStringLiteral("Panel_Status_HW_Enable"), common, Designed(QStringLiteral("Panel_Status_HW_Enable")));
  hw->Set_Caption_Alignment(Qt::AlignCenter);
  hw->setFrameShape(QFrame::StyledPanel);
  hw->setGeometry(62, 8, 70, 22);
  QPushButton* panic = Make_Button(common, QStringLiteral("SpeedButton_Panika_Disable_All"));
  panic->setGeometry(138, 6, 84, 26);
  connect(panic, &QPushButton::clicked, this, &TForm1::SpeedButton_Panika_Disable_AllClick);
  for (int axis = 0; axis < 2; ++axis) {
    const QString a = QString::number(axis);
    auto* p = Panel_Status_Osa[size_t(axis)] = new TPanel(QStringLiteral("Panel_Status_Osa_") + a, Panel_Dolni_Status,
                                                          Designed(QStringLiteral("Panel_Status_Osa_") + a));
    // Axis panels are 451 px wide and placed one after another: x = 226 + 451 × axis.
    p->setGeometry(226 + 451 * axis, 0, 451, 38);
    auto* sw = Panel_Status_SW_Enable[size_t(axis)] =
        new TPanel(QStringLiteral("Panel_Status_SW_Enable_A") + a, p, Designed(QStringLiteral("Panel_Status_SW_Enable_A0")));
    sw->Set_Caption_Alignment(Qt::AlignCenter);
    sw->setFrameShape(QFrame::StyledPanel);
    sw->setGeometry(62, 8, 70, 22);
    auto* fault = Panel_Status_Fault[size_t(axis)] = new TPanel(QStringLiteral("Panel_Status_Fault_A") + a, p);
    fault->setFrameShape(QFrame::StyledPanel);
    fault->setGeometry(136, 8, 160, 22);
    SpeedButton_Status_Disable[size_t(axis)] = Make_Button(p, QStringLiteral("SpeedButton_Status_Disable_A") + a,
                                                           Designed(QStringLiteral("SpeedButton_Status_Disable_A0")));
    SpeedButton_Status_Disable[size_t(axis)]->setGeometry(300, 6, 70, 26);
    SpeedButton_Status_Enable[size_t(axis)] = Make_Button(p, QStringLiteral("SpeedButton_Status_Enable_A") + a,
                                                          Designed(QStringLiteral("SpeedButton_Status_Enable_A0")));
    SpeedButton_Status_Enable[size_t(axis)]->setGeometry(374, 6, 70, 26);
  }
  Panel_Status_Konec = new TPanel(QStringLiteral("Panel_Status_Konec"), Panel_Dolni_Status);
  // The designed width of 133 px is replaced in Layout_Main_Grids by Status_Filler_Width.
  Panel_Status_Konec->setGeometry(1128, 0, 133, 38);
  v->addWidget(Panel_Dolni_Status);

  // Manual motion, one panel per axis.
  Panel_Dolni_2 = new TPanel(QStringLiteral("Panel_Dolni_2"), lower_host_);
  Panel_Dolni_2->setFixedHeight(160);
  Panel_Dolni_2->hide();
  v->addWidget(Panel_Dolni_2);
  // The axis panels with their controls and handlers.
  Manual_Motion_Panel = new TManual_Motion_Panel(Panel_Dolni_2, this);
  Panel_Servis_Motion_Axis_1 = Manual_Motion_Panel->Axis_Panel(0);
  Panel_Servis_Motion_Axis_2 = Manual_Motion_Panel->Axis_Panel(1);
}

// ---- Message log ---------------------------------------------------------------

void TForm1::Add_Text(const QString& text, uint32_t colour, TFont_Style style) {
  // From another thread, the call posts itself to the window's thread with copies of its arguments
  // and returns at once. Texts from one thread are then added in the order they were sent.
  if (QThread::currentThread() != thread()) {
    // Workers hand the text over as a copy and go on.
    QMetaObject::invokeMethod(this, [this, text, colour, style] { Add_Text(text, colour, style); }, Qt::QueuedConnection);
    return;
  }
  // The text is always appended at the end, whatever the user has selected.
  QTextCursor c(RichEdit_Debug->document());
  c.movePosition(QTextCursor::End);
  QTextCharFormat f;
  f.setForeground(Colour_From_TColor(colour));
  f.setFontWeight(style == TFont_Style::Bold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(style == TFont_Style::Italic);
  c.insertText(text, f);  // plain text: never interpreted as markup
  // Scrolls to the bottom after each piece of text, so the newest line stays in view.
  QScrollBar* sb = RichEdit_Debug->verticalScrollBar();
  sb->setValue(sb->maximum());
}

// ---- Message box -----------------------------------------------------------------

namespace {

// The box places itself once its size is known.
class TMessage_Box : public QMessageBox {
 public:
  TMessage_Box(TForm1* main) : QMessageBox(main), main_(main) {}

 protected:
  void showEvent(QShowEvent* e) override {
    QMessageBox::showEvent(e);
    // Runs after the base showEvent, when the box's frame size is known, so the centring uses its
    // real size.
    if (main_) main_->Center_Form_On_Main_Form(this);
  }

 private:
  TForm1* main_;
};

}  // namespace

QMessageBox* TForm1::Build_Message_Box(const QString& message, TMsg_Kind kind, unsigned buttons,
                                       TMsg_Result default_button) {
  auto* box = new TMessage_Box(this);
  box->setObjectName(QStringLiteral("Message_Dialog"));
  // Plain text, so the message shows exactly as given.
  box->setTextFormat(Qt::PlainText);
  box->setText(message);
  switch (kind) {
    case TMsg_Kind::Warning:
      box->setIcon(QMessageBox::Warning);
      box->setWindowTitle(QStringLiteral("Warning"));
      break;
    case TMsg_Kind::Error:
      box->setIcon(QMessageBox::Critical);
      box->setWindowTitle(QStringLiteral("Error"));
      break;
    case TMsg_Kind::Confirmation:
      box->setIcon(QMessageBox::Question);
      box->setWindowTitle(QStringLiteral("Confirm"));
      break;
  }
  QPushButton* yes = nullptr;
  QPushButton* no = nullptr;
  QPushButton* ok = nullptr;
  // The buttons are bit flags. Each one is named Yes, No or OK, and Box_Answer reads those names
  // back. Their texts come from Lang_Text(0, 0..2).
  if (buttons & Btn_Yes) {
    yes = box->addButton(Lang_Text(0, 0), QMessageBox::YesRole);
    yes->setObjectName(QStringLiteral("Yes"));
  }
  if (buttons & Btn_No) {
    no = box->addButton(Lang_Text(0, 1), QMessageBox::NoRole);
    no->setObjectName(QStringLiteral("No"));
  }
  if (buttons & Btn_OK) {
    ok = box->addButton(Lang_Text(0, 2), QMessageBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OK"));
  }
  // Yes and No pick their own button; any other value picks OK. If that button was not added, the
  // pointer is null and no default is set. For example, Btn_Yes|Btn_No with a default of OK gets
  // no default button.
  QPushButton* def = default_button == TMsg_Result::Yes ? yes : default_button == TMsg_Result::No ? no : ok;
  if (def) box->setDefaultButton(def);
  // Esc and closing the box answer No where the box has No, OK otherwise.
  QPushButton* esc = Escape_Answer(buttons) == TMsg_Result::No ? no : ok;
  if (esc) box->setEscapeButton(esc);
  return box;
}

// The clicked button is found by its object name. A box closed without a click, or clicked on an
// unnamed button, gives Escape_Answer's result.
TMsg_Result TForm1::Box_Answer(QMessageBox& box, unsigned buttons) {
  QAbstractButton* b = box.clickedButton();
  if (b) {
    if (b->objectName() == QLatin1String("Yes")) return TMsg_Result::Yes;
    if (b->objectName() == QLatin1String("No")) return TMsg_Result::No;
    if (b->objectName() == QLatin1String("OK")) return TMsg_Result::OK;
  }
  return Escape_Answer(buttons);
}

TMsg_Result TForm1::Ask(const QString& message, TMsg_Kind kind, unsigned buttons, TMsg_Result default_button) {
  // From another thread, the call blocks until the window's thread has asked. Capturing by
  // reference holds because the caller waits until the lambda has run. r starts as the escape
  // answer, so it keeps that value if the call is never run.
  if (QThread::currentThread() != thread()) {
    TMsg_Result r = Escape_Answer(buttons);
    QMetaObject::invokeMethod(
        this, [&] { r = Ask(message, kind, buttons, default_button); }, Qt::BlockingQueuedConnection);
    return r;
  }
  // Owned here and deleted on return, after its answer has been read.
  std::unique_ptr<QMessageBox> box(Build_Message_Box(message, kind, buttons, default_button));
  // When set, the runner takes the place of exec(), for example to click a button without a
  // person. Box_Answer then reads whatever it clicked.
  if (Message_Box_Runner)
    Message_Box_Runner(*box);
  else
    box->exec();
  return Box_Answer(*box, buttons);
}

// ---- Placement -------------------------------------------------------------------

namespace {

QMargins Current_Taskbar_Margins() {
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return QMargins();
  QRect bar;
  // The taskbar's edge and rectangle are derived from the difference between the primary screen's
  // full geometry and its work area.
  const int edge = Taskbar_From_Work_Area(s->geometry(), s->availableGeometry(), &bar);
  return Taskbar_Margins(edge, bar);
}

QRect Desktop() {
  QScreen* s = QGuiApplication::primaryScreen();
  // The whole virtual desktop across all screens, or an empty rectangle when there is no screen.
  return s ? s->virtualGeometry() : QRect();
}

}  // namespace

void TForm1::Center_Form_On_Main_Form(QWidget* form) {
  if (!form) return;
  const QSize size = form->frameGeometry().size();
  // The position comes from the main window's frame, the form's frame size, the desktop and the
  // taskbar margins. The form keeps its size.
  const QPoint p = Center_On_Main_Form(frameGeometry(), size, Desktop(), Current_Taskbar_Margins());
  form->move(p);
}

void TForm1::Load_Form_Position(const TIni_Document& ini, const QString& section, QWidget* form,
                                T_Form_Position& rec) {
  if (!form) return;
  // Bounds without the frame, as the windows' records keep them.
  const QRect now = form->geometry();
  // The window's current frameless bounds and state are the starting record that
  // Read_Form_Position works from.
  const T_Form_Position current{now.x(), now.y(), now.width(), now.height(),
                                form->isMaximized() ? int(Win_Maximised) : int(Win_Normal), false};
  rec = Correct_Form_Position(Read_Form_Position(ini, section, current), Desktop(), Current_Taskbar_Margins());
  // A layout from a screen that is gone comes back on the work area.
  std::vector<QRect> work_areas;
  // Each screen's work area is collected. A saved position that lies on none of them is moved back
  // onto the primary work area.
  for (QScreen* s : QGuiApplication::screens()) work_areas.push_back(s->availableGeometry());
  QScreen* primary = QGuiApplication::primaryScreen();
  rec = Place_In_Work_Area(rec, work_areas, primary ? primary->availableGeometry() : QRect());
  // Restoring stays true while the geometry is changed below and is cleared at the end.
  rec.Restoring = true;
  // A hidden window takes its state without being shown.
  const bool shown = form->isVisible();
  // The maximised state is left first, so that setGeometry sets the normal bounds and not the
  // maximised ones.
  if (form->isMaximized()) {
    if (shown)
      form->showNormal();
    else
      form->setWindowState(form->windowState() & ~Qt::WindowMaximized);
  }
  // Never smaller than the form's minimum size.
  form->setGeometry(rec.Left, rec.Top, std::max(rec.Width, form->minimumWidth()),
                    std::max(rec.Height, form->minimumHeight()));
  if (rec.WinState == Win_Maximised) {
    if (shown)
      form->showMaximized();
    else
      form->setWindowState((form->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
  }
  rec.Restoring = false;
}

void TForm1::Fit_Form_To_Work_Area(QWidget* form) {
  if (!form) return;
  const QRect g = form->frameGeometry();
  // Moves only; the size stays as it is.
  form->move(::Fit_To_Work_Area(g.topLeft(), g.size(), Desktop(), Current_Taskbar_Margins()));
}

// ---- Page switching and panels -------------------------------------------------

void TForm1::IceTabSet_HlTabSelected(int index) {
  const int active = PageControlEx_Hl->currentIndex();
  // Main_Tab_Decision chooses from the active page, the requested tab and that tab's modified
  // mark.
  switch (Main_Tab_Decision(active, index, IceTabSet_Hl->Modified(index))) {
    case TTab_Decision::Nothing:
      return;
    case TTab_Decision::Refuse:
      ++tab_guard_;
      // The highlight goes back to the active page's tab, if that index exists on the strip.
      if (active >= 0 && active < IceTabSet_Hl->count()) IceTabSet_Hl->setCurrentIndex(active);
      --tab_guard_;
      return;
    case TTab_Decision::Switch:
      break;
  }
  // The tab's index, not the tab's identity, chooses the page.
  switch (index) {
    case 0:
      PageControlEx_Hl->setCurrentWidget(TabSheet_Hl_Pripojeni);
      // The connection and parameter pages are laid out again when shown, since their sizes may
      // have changed while hidden.
      Layout_Connection_Tab();
      break;
    case 1:
      PageControlEx_Hl->setCurrentWidget(TabSheet_Hl_Parametry);
      Layout_Main_Grids();
      break;
    case 2:
      PageControlEx_Hl->setCurrentWidget(TabSheet_Hl_Osciloskop);
      break;
    case 3:
      PageControlEx_Hl->setCurrentWidget(TabSheet_Hl_User_Program);
      break;
    case 4:
      PageControlEx_Hl->setCurrentWidget(TabSheet_Hl_Servis);
      break;
    default:
      break;
  }
}

void TForm1::ToolButton_MonitorClick() {
  const bool down = ToolButton_Monitor->isChecked();
  // The monitor side panel and its splitter follow the button's down state. The grids are then
  // resized for the width gained or lost.
  Parameter_Page->Splitter_LP->setVisible(down);
  Parameter_Page->Panel_Pravy->setVisible(down);  // the layout keeps it right of the splitter
  Layout_Main_Grids();
}

void TForm1::Place_Splitter_Dolni_Above(QWidget* panel) {
  // The splitter is removed first, so indexOf(panel) counts positions without it and the splitter
  // lands just above the panel.
  auto* v = static_cast<QVBoxLayout*>(lower_host_->layout());
  v->removeWidget(Splitter_Dolni);
  v->insertWidget(v->indexOf(panel), Splitter_Dolni);
}

void TForm1::Lower_Panel_Click(QToolButton* own_button, TPanel* own_panel, QToolButton* other_button,
                               TPanel* other_panel) {
  // The message log and manual motion exclude each other. Pressing one button hides the other
  // panel and releases its button. Releasing hides the button's own panel and the splitter.
  const bool down = own_button->isChecked();
  if (down) {
    other_panel->setVisible(false);
    other_button->setChecked(false);
  }
  own_panel->setVisible(down);
  Splitter_Dolni->setVisible(down);
  if (down) Place_Splitter_Dolni_Above(own_panel);
  Layout_Main_Grids();
}

void TForm1::ToolButton_Servis_MotionClick() {
  Lower_Panel_Click(ToolButton_Servis_Motion, Panel_Dolni_2, ToolButton_Messages, Panel_Dolni_1);
}

void TForm1::ToolButton_MessagesClick() {
  Lower_Panel_Click(ToolButton_Messages, Panel_Dolni_1, ToolButton_Servis_Motion, Panel_Dolni_2);
}

void TForm1::Hide_Tool_Bar_Items(const QStringList& tool_buttons, const QStringList& menu_items) {
  // A widget's width is its minimum width when one is set, otherwise its size hint width.
  auto width_of = [](const QWidget* w) { return w->minimumWidth() > 0 ? w->minimumWidth() : w->sizeHint().width(); };
  int bar_width = 0;
  for (const QWidget* w : ToolBar_Menu_Right->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!w->isHidden()) bar_width += width_of(w);
  int narrower = 0;
  for (const QString& name : tool_buttons)
    if (QWidget* w = ToolBar_Menu_Right->findChild<QWidget*>(name)) {
      if (!w->isHidden()) narrower += width_of(w);
      w->hide();
    }
  for (const QString& name : menu_items)
    if (QAction* m = findChild<QAction*>(name)) m->setVisible(false);
  // The bar shrinks by the widths of the buttons that were visible and are now hidden. For
  // example, a 300 px bar that hides two 26 px buttons becomes 248 px. Buttons that were already
  // hidden take nothing off.
  ToolBar_Menu_Right->setFixedWidth(bar_width - narrower);
}

void TForm1::Layout_Connection_Tab() {
  // Before start-up is done the designed positions stay.
  if (!Start_Up_Done) return;
  auto* p = TabSheet_Hl_Pripojeni;
  QPushButton* update = BitBtn_Update_Adapteru;
  QPushButton* select = BitBtn_Vyber_Adapteru;
  QPushButton* offline = BitBtn_Offline_Rezim;
  QPushButton* scan = BitBtn_Scan_Zarizeni_na_Sbernici;
  QPushButton* connect_b = BitBtn_Pripojeni_k_Zarizeni;
  QPushButton* disconnect_b = BitBtn_Ukonceni_Komunikace;
  TConnection_Tab_Input in;
  in.client_height = height();
  in.page_width = p->width();
  in.adapter_design_height = Adapter_List_Design_Height;
  in.adapter_width = ListView_Adaptery->width();
  in.adapter_top = ListView_Adaptery->y();
  in.device_design_height = Device_List_Design_Height;
  in.device_width = ListView_Zarizeni_na_Sbernici->width();
  in.update_button = update->size();
  in.select_button = select->size();
  in.offline_button = offline->size();
  in.scan_button = scan->size();
  in.connect_button = connect_b->size();
  in.progress_width = QProgressBar_Scan->width();
  // The page, not the window: the lower panels take their share first.
  in.page_height = p->height();
  // Keeps the version panel's height plus 4 px free at the bottom of the page.
  in.bottom_reserved = Panel_Comm_Dll_Verze->height() + 4;
  const TConnection_Tab_Layout l = ::Layout_Connection_Tab(in);
  // The lists get new geometry only when it differs from the computed one.
  if (ListView_Adaptery->geometry() != l.adapter_list) ListView_Adaptery->setGeometry(l.adapter_list);
  StaticText_Net_Adaptery->move(l.adapter_caption);
  update->move(l.update_button);
  select->move(l.select_button);
  offline->move(l.offline_button);
  if (ListView_Zarizeni_na_Sbernici->geometry() != l.device_list) ListView_Zarizeni_na_Sbernici->setGeometry(l.device_list);
  StaticText_Seznam_zarizeni->move(l.device_caption);
  scan->move(l.scan_button);
  connect_b->move(l.connect_button);
  QProgressBar_Scan->setGeometry(l.progress);
  // The disconnect button sits at the right end under the device list.
  disconnect_b->move(l.device_list.right() + 1 - disconnect_b->width(), l.connect_button.y());
}

void TForm1::Layout_Main_Grids() {
  // Does nothing until start-up is done. Every step below changes a size only when it differs.
  if (!Start_Up_Done) return;
  const TParameter_Page& page = *Parameter_Page;
  QTableView* g = page.StringGrid_Param_Hl;
  // Grid lines add 1 px per cell to the sums only when they are shown.
  const int line = g->showGrid() ? 1 : 0;
  // 1. Width.
  const int w = page.Panel_Parametry_Stred->width() - 3;
  if (g->width() != w) g->resize(w, g->height());
  // 2. Last column.
  std::vector<int> widths;
  for (int c = 0; c < 4; ++c) widths.push_back(g->columnWidth(c));
  // Column 4 gets the width that columns 0–3, the lines and a scroll bar leave free.
  const int last = Param_Grid_Last_Column(g->width(), widths, line, Scroll_Bar_Width);
  if (g->columnWidth(4) != last) g->setColumnWidth(4, last);
  // 3. Height in whole rows.
  const int top = g->mapTo(page.Sheet(), QPoint(0, 0)).y();
  int h = Param_Grid_Height(page.Sheet()->height(), top, g->verticalHeader()->defaultSectionSize(), line);
  if (g->height() != h) {
    g->resize(g->width(), h);
    // The first resize can show or hide the horizontal scroll bar. The height is then worked out
    // again with that bar taken into account.
    h = Param_Grid_Height_With_Scroll_Bar(h, true, g->horizontalScrollBar()->isVisible());
    if (g->height() != h) g->resize(g->width(), h);
  }
  // 4. Caption panel.
  TPanel* caption = page.Panel_Zahlavi_Tabulky_Param;
  if (caption->width() != g->width()) caption->resize(g->width(), caption->height());
  // 5. First monitor panel.
  TPanel* monitor_1 = page.Panel_Monitor_1;
  const int m1 = Monitor_Panel_1_Height(monitor_1->height(), page.Panel_Pravy->height());
  // Applied only when the computed height is positive.
  if (m1 != monitor_1->height() && m1 > 0) monitor_1->setFixedHeight(m1);
  // 6. First column of the monitor grids.
  for (QTableView* mg : {static_cast<QTableView*>(page.StringGrid_Monitor_A1),
                         static_cast<QTableView*>(page.StringGrid_Monitor_A2)}) {
    // In both monitor grids, column 0 takes the width that columns 1 and 2 leave free.
    const int first = Monitor_Grid_First_Column(mg->width(), {mg->columnWidth(1), mg->columnWidth(2)}, line,
                                                Scroll_Bar_Width);
    if (mg->columnWidth(0) != first) mg->setColumnWidth(0, first);
  }
  // 7. Filler of the status bar.
  const int fw = Status_Filler_Width(width(), Panel_Status_Konec->x());
  if (Panel_Status_Konec->width() != fw) Panel_Status_Konec->resize(fw, Panel_Status_Konec->height());
  // 8. Manual-motion panel of axis 1.
  const int mw = Servis_Motion_Axis_1_Width(Panel_Dolni_2->width());
  if (Panel_Servis_Motion_Axis_1->width() != mw) Panel_Servis_Motion_Axis_1->setFixedWidth(mw);
}

// ---- Refresh timer -----------------------------------------------------------

void TForm1::Set_Refresh_Timer(bool on) {
  timer_wanted_ = on;
  // The wish is stored in timer_wanted_. While a tick runs the timer is not started; the tick
  // restarts it at its end if it is still wanted. Switching off always stops it at once.
  if (on && !in_tick_)
    Timer_Monitor_Param->start();
  else if (!on)
    Timer_Monitor_Param->stop();
}

void TForm1::Timer_Monitor_ParamTimer() {
  // Never re-entered, also when a step runs a nested event loop.
  if (in_tick_) return;
  in_tick_ = true;
  // Stopped while the steps run, so the 100 ms interval counts from the end of a tick. Steps that
  // take 250 ms therefore give roughly one tick every 350 ms.
  Timer_Monitor_Param->stop();
  // Unset steps are skipped.
  for (const auto& step : Refresh_Steps)
    if (step) step();
  in_tick_ = false;
  if (timer_wanted_) Timer_Monitor_Param->start();
}

// ---- Panic key ---------------------------------------------------------------------

void TForm1::SpeedButton_Panika_Disable_AllClick() {
  // Counted even when no Panic_Command is set.
  ++panic_count_;
  if (Panic_Command) Panic_Command();
}

namespace {

// Shows a widget's hint for pause_ms instead of the style's time; true when
// it did.
bool Show_Hint_With_Pause(QObject* watched, QEvent* event, int pause_ms) {
  // Only tooltip events are handled, and only with a positive pause. With a pause of 0 or less the
  // style's own tooltip is shown.
  if (event->type() != QEvent::ToolTip || pause_ms <= 0) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->toolTip().isEmpty()) return false;
  // pause_ms is passed as the display time of the tip.
  QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), w->toolTip(), w, QRect(), pause_ms);
  return true;
}

// The application-wide filter of the F12 key (and of the hint pause of every
// widget). An object of its own: the main window's filters on its panels then
// still see each resize once.
class TPanic_Key_Hook : public QObject {
 public:
  // Parented to the window, so it also goes with the window. Remove_Panic_Key_Hook deletes it
  // earlier.
  explicit TPanic_Key_Hook(TForm1* form) : QObject(form), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type t = event->type();
    if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
      // A key event reaches the filter once for its window and again for each
      // widget it is delivered to: act on the window's delivery only.
      if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F12 && qobject_cast<QWindow*>(watched))
        form_->SpeedButton_Panika_Disable_AllClick();
      // Key events are never consumed, so F12 and every other key still reach their widgets.
      return false;
    }
    // Every other event that is not a tooltip passes on unchanged.
    return Show_Hint_With_Pause(watched, event, form_->Hint_Pause_ms);
  }

 private:
  TForm1* form_;
};

}  // namespace

void TForm1::Install_Panic_Key_Hook() {
  // Installing twice is a no-op.
  if (key_hook_) return;
  key_hook_ = new TPanic_Key_Hook(this);
  qApp->installEventFilter(key_hook_);
}

void TForm1::Remove_Panic_Key_Hook() {
  if (!key_hook_) return;
  // qApp may already be gone at shutdown; the hook is deleted either way.
  if (qApp) qApp->removeEventFilter(key_hook_);
  delete key_hook_;
  key_hook_ = nullptr;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // The window's own filter handles the hint pause first, for the widgets it watches.
  if (Show_Hint_With_Pause(watched, event, Hint_Pause_ms)) return true;
  if (event->type() == QEvent::Resize) {
    if (watched == TabSheet_Hl_Pripojeni) {
      // The version panel is docked to the bottom 22 px of the connection page, across its full
      // width. This is done before the layout, which keeps its height free.
      Panel_Comm_Dll_Verze->setGeometry(0, TabSheet_Hl_Pripojeni->height() - 22, TabSheet_Hl_Pripojeni->width(), 22);
      Layout_Connection_Tab();
    } else if (watched == Parameter_Page->Panel_Pravy || watched == Parameter_Page->Panel_Parametry_Stred ||
               watched == Panel_Dolni_1 || watched == Panel_Dolni_2) {
      Layout_Main_Grids();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::Store_Main_Window_Bounds() {
  // Minimised is stored as a state of its own; otherwise the window is maximised or normal.
  const int state = isMaximized() ? Win_Maximised : (isMinimized() ? Win_Minimised : Win_Normal);
  Store_Form_Bounds(Main_Window_Position, geometry(), state);
}

void TForm1::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Each resize lays out the grids and records the bounds.
  Layout_Main_Grids();
  Store_Main_Window_Bounds();
}

void TForm1::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  Store_Main_Window_Bounds();
}

void TForm1::closeEvent(QCloseEvent* e) {
  // On_Form_Close runs before the close is accepted and before the Closed signal is sent.
  if (On_Form_Close) On_Form_Close();
  e->accept();
  emit Closed();
}
