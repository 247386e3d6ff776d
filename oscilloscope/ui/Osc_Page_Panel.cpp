// The oscilloscope page's controls.
#include "Osc_Page_Panel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <vector>

#include "Choice_Boxes.h"
#include "Def_Textu.h"
#include "Designed_Controls.h"
#include "Main_Window_Sizing.h"
#include "Osc_Grid.h"
#include "Tool_Icons.h"

namespace {

// The page's texts are the main window's.
const QString kWindow = QStringLiteral("TForm1");

// Every control carries its name for the text table, layouts and assistive
// technology.
template <typename T>
T* Named(T* w, const QString& name) {
  // The same pointer is returned with its own type, so the call can sit inside an assignment or
  // another call.
  w->setObjectName(name);
  return w;
}

// The items come from the main window's designed texts for this control's name. The first item is
// selected when there is one; otherwise the index stays -1.
QComboBox* Combo(QWidget* parent, const QString& name) {
  auto* c = Named(new TCombo_Box(parent), name);
  c->addItems(Designed_Items(kWindow, name));
  if (c->count() > 0) c->setCurrentIndex(0);
  return c;
}

// The range is set before the value, so the value is clamped into the new range rather than
// whatever range the box starts with.
QSpinBox* Spin(QWidget* parent, const QString& name, int min, int max, int value) {
  auto* s = Named(new TSpin_Box(parent), name);
  s->setRange(min, max);
  s->setValue(value);
  return s;
}

// A read-only time-base value.
TPanel* Time_Panel(QWidget* parent, const QString& name) {
  // A sunken, framed, read-only panel at least 90 pixels wide, whose caption
  // TOsc_Page::Show_Time_Base sets.
  auto* p = new TPanel(name, parent);
  p->setFrameShape(QFrame::StyledPanel);
  p->setFrameShadow(QFrame::Sunken);
  p->setMinimumWidth(90);
  return p;
}

// Label/control cells row by row, `columns` cells to a row.
void Grid_Fill(QGridLayout* g, const std::vector<QWidget*>& cells, int columns) {
  // Cell i goes to row i / columns, column i % columns, and a null cell leaves its place empty.
  // With 4 columns, index 13 lands in row 3, column 1.
  for (int i = 0; i < static_cast<int>(cells.size()); ++i)
    if (cells[i]) g->addWidget(cells[i], i / columns, i % columns);
}

// Tab i's text is designed text i under the tab set's name, so `tabs` must not exceed the designed
// texts.
TIceTabSet* Tab_Set(QWidget* parent, const QString& name, int tabs) {
  auto* t = new TIceTabSet(name, parent);
  for (int i = 0; i < tabs; ++i) t->addTab(Designed_Text(kWindow, name, i));
  return t;
}

// Margins are always zero. A negative spacing, the default, keeps the style's spacing.
QVBoxLayout* Column(QWidget* w, int spacing = -1) {
  auto* v = new QVBoxLayout(w);
  v->setContentsMargins(0, 0, 0, 0);
  if (spacing >= 0) v->setSpacing(spacing);
  return v;
}

}  // namespace

TOsc_Page_Panel::TOsc_Page_Panel(QWidget* sheet) : TPanel(QStringLiteral("Panel_Podklad_Osc"), sheet) {
  // The page panel fills its sheet with no spacing.
  Column(sheet, 0)->addWidget(this);
  QVBoxLayout* ov = Column(this, 0);
  Panel_Osc_Chart = new TPanel(QStringLiteral("Panel_Osc_Chart"), this);
  Panel_Osc_Chart->setFrameShape(QFrame::StyledPanel);
  Panel_Osc_Chart->setAutoFillBackground(true);
  Panel_Osc_Chart->setBackgroundRole(QPalette::Base);
  // The chart takes stretch 1, so all spare height goes to it and not to the settings below.
  ov->addWidget(Panel_Osc_Chart, 1);
  auto* split = new TSplitter(QStringLiteral("Splitter_OSC"), Qt::Horizontal, 3, this);
  ov->addWidget(split);
  auto* settings = Panel_Podklad_Osc_Nastaveni = new TPanel(QStringLiteral("Panel_Podklad_Osc_Nastaveni"), this);
  // The settings area starts at a fixed 230 pixels. The splitter just above it is told the
  // settings lie on its Below side, and Splitter_OSC_Accepts decides which sizes it may take.
  settings->setFixedHeight(230);
  ov->addWidget(settings);
  split->Set_Panel(settings, TSplitter::TSide::Below);
  split->Can_Resize = [](int size) { return Splitter_OSC_Accepts(size); };

  auto* sh = new QHBoxLayout(settings);
  sh->setContentsMargins(2, 2, 2, 2);
  // The control column is fixed at 230 pixels wide on the left, and the settings sheets get
  // stretch 1, taking the rest of the width.
  sh->addWidget(Build_Control_Column(settings));
  sh->addWidget(Build_Settings_Sheets(settings), 1);
}

// Recording and zoom.
QWidget* TOsc_Page_Panel::Build_Control_Column(QWidget* parent) {
  auto* control = new QWidget(parent);
  QVBoxLayout* cv = Column(control);
  cv->addWidget(Tab_Set(control, QStringLiteral("IceTabSet_Osc_Control"), 1));
  QGroupBox* rec = Make_Group(control, QStringLiteral("GroupBox_Record"));
  auto* rg = new QGridLayout(rec);
  rg->addWidget(BitBtn_Osc_Start_Record = Make_Button(rec, QStringLiteral("BitBtn_Osc_Start_Record")), 0, 0);
  rg->addWidget(BitBtn_Osc_Stop_Record = Make_Button(rec, QStringLiteral("BitBtn_Osc_Stop_Record")), 0, 1);
  auto* state = Panel_Osc_Status_Record = new TPanel(QStringLiteral("Panel_Osc_Status_Record"), rec);
  state->setFixedHeight(20);
  // The status panel spans both columns of row 1, under the start and stop buttons.
  rg->addWidget(state, 1, 0, 1, 2);
  // The progress bar lies on the status panel's right half, beside the
  // left-aligned caption of a recording.
  auto* bar = QProgressBar_Osc_Record = Named(new QProgressBar(state), QStringLiteral("QProgressBar_Osc_Record"));
  bar->setTextVisible(false);
  auto* sl = new QHBoxLayout(state);
  sl->setContentsMargins(2, 2, 2, 2);
  sl->addStretch(1);
  sl->addWidget(bar, 1);
  cv->addWidget(rec);
  cv->addWidget(Tab_Set(control, QStringLiteral("IceTabSet_Osc_Zoom"), 1));
  // This layout has no parent until cv->addLayout takes it below.
  auto* zoom = new QHBoxLayout();
  // The zoom buttons show their glyphs until they get their icons.
  auto zoom_button = [control, zoom](const QString& name) {
    // The button starts with the glyph Tool_Glyph gives for its name, and TOsc_Page later sets its
    // hint and accessible name.
    QPushButton* b = Make_Button(control, name, Tool_Glyph(name));
    zoom->addWidget(b);
    return b;
  };
  BitBtn_Osc_Back_Zoom = zoom_button(QStringLiteral("BitBtn_Osc_Back_Zoom"));
  BitBtn_Osc_Redo_Zoom = zoom_button(QStringLiteral("BitBtn_Osc_Redo_Zoom"));
  BitBtn_Osc_Reset_Zoom = zoom_button(QStringLiteral("BitBtn_Osc_Reset_Zoom"));
  cv->addLayout(zoom);
  cv->addStretch(1);
  control->setFixedWidth(230);
  return control;
}

// The settings sheets chosen by their tab strip.
QWidget* TOsc_Page_Panel::Build_Settings_Sheets(QWidget* parent) {
  auto* right = new QWidget(parent);
  QVBoxLayout* rv = Column(right, 0);
  // Six tabs, matching the six sheets created below. Each sheet takes its tab's text as its
  // caption.
  auto* tabs = IceTabSet_Osc_Nastaveni = Tab_Set(right, QStringLiteral("IceTabSet_Osc_Nastaveni"), 6);
  rv->addWidget(tabs);
  auto* pages = PageControl_Osc_Nastaveni = new TPageControlEx(QStringLiteral("PageControl_Osc_Nastaveni"), right);
  pages->Set_Thick_Frame(false);
  rv->addWidget(pages, 1);
  const char* names[] = {"TabSheet_Osc_Nastaveni_Settings", "TabSheet_Osc_Nastaveni_Channels",
                         "TabSheet_Osc_Nastaveni_Trigger",  "TabSheet_Osc_Nastaveni_Y_Axis",
                         "TabSheet_Osc_Nastaveni_CrossHair", "TabSheet_Osc_Nastaveni_Files"};
  std::vector<TTabSheet*> s;
  // The order of `names` fixes the sheet indices used below: 0 Settings, 1 Channels, 2 Trigger, 3
  // Y axis, 4 CrossHair, 5 Files. TOsc_Page opens index 1.
  for (int i = 0; i < 6; ++i) {
    s.push_back(new TTabSheet(QString::fromLatin1(names[i]), tabs->tabText(i)));
    pages->addWidget(s.back());
  }
  // Choosing a tab shows the page at the same index, so tab and sheet order must stay the same.
  Link_Tabs_To_Pages(tabs, pages);
  Build_Time_Base(s[0]);
  // The channel list is built with 9 grid columns and the trigger list with 7.
  StringGrid_Osc_Channels = Build_List(s[1], Channel_Tools, QStringLiteral("Channels"), 9);
  StringGrid_Osc_Trigger = Build_List(s[2], Trigger_Tools, QStringLiteral("Trigger"), 7);
  auto* axis = new QHBoxLayout(s[3]);
  axis->setContentsMargins(0, 0, 0, 0);
  axis->setSpacing(0);
  // The axis grid has 8 columns and fills sheet 3 with no tool bar. Its flag argument is false,
  // where Build_List passes true.
  axis->addWidget(StringGrid_Osc_Axis = new TOsc_Grid(QStringLiteral("StringGrid_Osc_Axis"), 8, s[3], false), 1);
  Build_Crosshair(s[4]);
  Build_Files(s[5]);
  return right;
}

void TOsc_Page_Panel::Build_Time_Base(TTabSheet* sheet) {
  auto* l = new QHBoxLayout(sheet);
  QGroupBox* tb = Make_Group(sheet, QStringLiteral("GroupBox_Time_Base"));
  auto* g = new QGridLayout(tb);
  // With 4 cells to a row this makes four rows of label/control pairs: time source and record
  // mode, periods and samples, item time and record time, window length and its spin edit. The
  // last row has an empty label cell before Panel_Osc_Sample_Time.
  Grid_Fill(g,
            {Make_Label(tb, QStringLiteral("Label_Time_Source")),
             ComboBox_Time_Source = Combo(tb, QStringLiteral("ComboBox_Time_Source")),
             Make_Label(tb, QStringLiteral("Label_Record_Mode")),
             ComboBox_Record_Mode = Combo(tb, QStringLiteral("ComboBox_Record_Mode")),
             Make_Label(tb, QStringLiteral("Label_Number_Periods")),
             SpinEdit_Osc_Number_Periods = Spin(tb, QStringLiteral("SpinEdit_Osc_Number_Periods"), 1, 10000, 1),
             Make_Label(tb, QStringLiteral("Label_Number_Samples")),
             Panel_Osc_Number_Samples = Time_Panel(tb, QStringLiteral("Panel_Osc_Number_Samples")),
             Make_Label(tb, QStringLiteral("Label_Sample_Time")),
             Panel_Osc_Item_Time = Time_Panel(tb, QStringLiteral("Panel_Osc_Item_Time")),
             Make_Label(tb, QStringLiteral("Label_Record_Time")),
             Panel_Osc_Record_Time = Time_Panel(tb, QStringLiteral("Panel_Osc_Record_Time")),
             Make_Label(tb, QStringLiteral("Label_Continual_Mode_Len")),
             SpinEdit_Continual_Mode_Len = Spin(tb, QStringLiteral("SpinEdit_Continual_Mode_Len"), 10, 100, 50),
             nullptr, Panel_Osc_Sample_Time = Time_Panel(tb, QStringLiteral("Panel_Osc_Sample_Time"))},
            4);
  l->addWidget(tb);
  l->addStretch(1);
}

// The channel or trigger list: its tool bar left of its grid.
TOsc_Grid* TOsc_Page_Panel::Build_List(TTabSheet* sheet, TOsc_List_Tools& tools, const QString& kind, int columns) {
  auto* l = new QHBoxLayout(sheet);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  // Names are built from `kind`; for "Channels" this gives ToolBar_Osc_Channels and
  // StringGrid_Osc_Channels.
  tools.Bar = Named(new QWidget(sheet), QStringLiteral("ToolBar_Osc_") + kind);
  auto* bv = new QVBoxLayout(tools.Bar);
  bv->setContentsMargins(0, 0, 2, 0);
  bv->setSpacing(0);
  // The order here is the order of tools.Buttons. With kind "Trigger", index 1 becomes
  // ToolButton_Delete_Trigger.
  const char* buttons[TOsc_List_Tools::Count] = {"ToolButton_Select_Registers_", "ToolButton_Delete_",
                                                 "ToolButton_Select_All_", "ToolButton_Move_Down_",
                                                 "ToolButton_Move_Up_"};
  for (int k = 0; k < TOsc_List_Tools::Count; ++k) {
    const QString name = QString::fromLatin1(buttons[k]) + kind;
    bv->addWidget(tools.Buttons[k] = Make_Tool_Button(tools.Bar, name, Tool_Glyph(name)));
  }
  // The stretch keeps the buttons packed at the top of the bar.
  bv->addStretch(1);
  l->addWidget(tools.Bar);
  auto* grid = new TOsc_Grid(QStringLiteral("StringGrid_Osc_") + kind, columns, sheet, true);
  l->addWidget(grid, 1);
  return grid;
}

// The cursor readouts take the sheet's whole width (no scrolling to their
// time and value); the differences and the measurement below.
void TOsc_Page_Panel::Build_Crosshair(TTabSheet* sheet) {
  auto* l = new QHBoxLayout(sheet);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  auto* grid = StringGrid_Osc_Cross = new TOsc_Grid(QStringLiteral("StringGrid_Osc_Cross"), 8, sheet, false);
  // The grid is three rows high with no vertical scrolling. With a row height of 20 it is 3 × 21 +
  // 2 = 65 pixels.
  grid->setFixedHeight(3 * (Osc_Grid_Row_Height + 1) + 2);
  auto* column = new QVBoxLayout();
  column->addWidget(grid);
  // The column takes the sheet's whole width, so the cursor grid is as wide as the sheet, and the
  // groups below share that width.
  l->addLayout(column, 1);
  auto* below = new QHBoxLayout();
  column->addLayout(below, 1);
  QGroupBox* m = Make_Group(sheet, QStringLiteral("GroupBox_Measure"));
  auto* mv = new QVBoxLayout(m);
  auto* measure = StringGrid_Osc_Cross_Measure =
      new TOsc_Grid(QStringLiteral("StringGrid_Osc_Cross_Measure"), 2, m, false, false);
  // The measurement grid is fixed at 284 pixels wide and two rows high, by the same per-row height
  // rule as the cursor grid.
  measure->setFixedSize(284, 2 * (Osc_Grid_Row_Height + 1) + 2);
  mv->addWidget(measure);
  mv->addStretch(1);
  below->addWidget(m);
  QGroupBox* mr = Make_Group(sheet, QStringLiteral("GroupBox_Measure_Range"));
  auto* mrv = new QVBoxLayout(mr);
  // The function list is filled from designed texts like the other combos. Its result goes into
  // the sunken value panel below it.
  mrv->addWidget(ComboBox_Measure_Ex_Func = Combo(mr, QStringLiteral("ComboBox_Measure_Ex_Func")));
  auto* value = Panel_Measure_Ex_Value = new TPanel(QStringLiteral("Panel_Measure_Ex_Value"), mr);
  value->setFrameShape(QFrame::StyledPanel);
  value->setFrameShadow(QFrame::Sunken);
  value->setFixedHeight(22);
  mrv->addWidget(value);
  mrv->addWidget(BitBtn_Measure_Ex_Calculate = Make_Button(mr, QStringLiteral("BitBtn_Measure_Ex_Calculate")));
  mrv->addStretch(1);
  below->addWidget(mr);
  // The trailing stretch keeps both measure groups at their natural width on the left.
  below->addStretch(1);
}

// The files sheet holds two groups side by side: open and save, then CSV export.
void TOsc_Page_Panel::Build_Files(TTabSheet* sheet) {
  auto* l = new QHBoxLayout(sheet);
  QGroupBox* ls = Make_Group(sheet, QStringLiteral("GroupBox_Load_Save"));
  auto* lg = new QHBoxLayout(ls);
  lg->addWidget(BitBtn_Osc_Open_Osc_File = Make_Button(ls, QStringLiteral("BitBtn_Osc_Open_Osc_File")));
  lg->addWidget(BitBtn_Osc_Save_Osc_File = Make_Button(ls, QStringLiteral("BitBtn_Osc_Save_Osc_File")));
  l->addWidget(ls);
  QGroupBox* ex = Make_Group(sheet, QStringLiteral("GroupBox_Export"));
  auto* eg = new QHBoxLayout(ex);
  eg->addWidget(BitBtn_Osc_Export_Osc_File_as_CSV = Make_Button(ex, QStringLiteral("BitBtn_Osc_Export_Osc_File_as_CSV")));
  l->addWidget(ex);
  // The trailing stretch keeps both groups left-aligned instead of spreading across the sheet.
  l->addStretch(1);
}
