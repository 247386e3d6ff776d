/*
 * Builds both axis panels of the manual-motion view and connects every control to the
 * TManual_Motion object the panel owns. The constructor creates the two panels, fills each with
 * Build, sets the entries shown for the current motion type and resets the motion controls. Build
 * stores widget pointers in axes_, and the handlers later look them up by axis and entry index. An
 * edit's value lives in motion_'s inputs and is written back only on Enter, so the shown text and
 * the stored value can differ until then. held_axis_ is shared by the jog button handlers and the
 * event filter, so a jog is released at most once.
 */
#include "Manual_Motion_Panel.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "Choice_Boxes.h"
#include "Def_Textu.h"
#include "Designed_Controls.h"
#include "Konverzni_Funkce.h"
#include "Pom_Funkce.h"
#include "Prevodni_Funkce.h"
#include "Vcl_Controls.h"

namespace {

// Window name used for every Designed_Text and Designed_Items lookup in this file.
const QString kWindow = QStringLiteral("TForm1");

// Label and unit of each entry: axis 1's names, then axis 2's twins.
struct TEntry_Names {
  // Index 0 is the axis-1 control's name and index 1 the axis-2 one; Build always takes the text
  // from index 0, so both axes show the same captions.
  const char* label[2];
  const char* unit[2];
};
// Row e must describe the same entry as Edit_Names[e], Motion_Entry_Defs()[e] and the inputs'
// Values[e], because Build picks all four with one index.
const TEntry_Names Entry_Names[Motion_Entry_Count] = {
    {{"Label18", "Label2"}, {"Label19", "Label3"}},    // acc
    {{"Label23", "Label4"}, {"Label24", "Label6"}},    // speed
    {{"Label25", "Label7"}, {"Label26", "Label9"}},    // position
    {{"Label21", "Label14"}, {"Label27", "Label34"}},  // delay
    {{"Label37", "Label43"}, {"Label38", "Label35"}},  // time
    {{"Label30", "Label33"}, {"Label31", "Label36"}},  // position 2
    {{"Label39", "Label41"}, {"Label40", "Label42"}},  // speed 2
    {{"Label28", "Label32"}, {"Label29", "Label44"}},  // time 2
    {{"Label45", "Label52"}, {"Label46", "Label56"}},  // gear in
    {{"Label47", "Label54"}, {"Label48", "Label57"}},  // gear out
    {{"Label49", "Label55"}, {"Label50", "Label58"}},  // gear ramp
};
// Names without the axis digit; Build appends it, so axis 0 gets "..._A0" and axis 1 gets
// "..._A1".
const char* Edit_Names[Motion_Entry_Count] = {
    "Edit_Servis_Motion_Acc_A",     "Edit_Servis_Motion_Speed_A",   "Edit_Servis_Motion_Pos_A",
    "Edit_Servis_Motion_Delay_A",   "Edit_Servis_Motion_Time_A",    "Edit_Servis_Motion_Pos_2_A",
    "Edit_Servis_Motion_Speed_2_A", "Edit_Servis_Motion_Time_2_A",  "Edit_Servis_Motion_Gear_In_A",
    "Edit_Servis_Motion_Gear_Out_A", "Edit_Servis_Motion_Gear_Ramp_A"};

// The object name and the text key can differ: name identifies this axis's own label, while
// text_of picks the designed caption.
QLabel* Label(QWidget* parent, const char* name, const char* text_of) {
  auto* l = new QLabel(Designed_Text(kWindow, QString::fromLatin1(text_of)), parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

// The Tag property holds 100 * axis, plus 1 on the negative jog button (see Build).
QPushButton* Button(QWidget* parent, const QString& name, const char* text_of, int tag) {
  auto* b = new QPushButton(Designed_Text(kWindow, QString::fromLatin1(text_of)), parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  b->setProperty("Tag", tag);
  return b;
}

// The jog buttons of both axes show the same text beside their arrows; the
// accessible name adds the axis and the direction to the text shown.
void Name_Jog_Button(QPushButton* b, int axis, int direction) {
  // The axis is zero-based, hence the + 1; trimming drops spaces around the designed text.
  b->setAccessibleName(QStringLiteral("%1 - Axis %2, %3 direction")
                           .arg(b->text().trimmed())
                           .arg(axis + 1)
                           .arg(direction > 0 ? QStringLiteral("positive") : QStringLiteral("negative")));
}

// A pending edit (typed, not yet confirmed) gets a yellow base; otherwise Base comes from the
// application palette, not from the edit's earlier palette.
void Set_Edit_Colour(QLineEdit* e, bool pending) {
  QPalette p = e->palette();
  p.setColor(QPalette::Base, pending ? QColor(Qt::yellow) : QApplication::palette().color(QPalette::Base));
  e->setPalette(p);
}

}  // namespace

// The Enable_Controls callback is set before any widget exists, and it dereferences widgets that
// Build creates, so Controls_Reset may run only after both Build calls.
TManual_Motion_Panel::TManual_Motion_Panel(QWidget* host, QObject* parent) : QObject(parent) {
  TManual_Motion::TIo io = TManual_Motion::Default_Io();
  io.Enable_Controls = [this](int axis, unsigned c, bool on) { Enable_Controls(axis, c, on); };
  motion_ = TManual_Motion(io);
  auto* mh = new QHBoxLayout(host);
  mh->setContentsMargins(0, 0, 0, 0);
  mh->setSpacing(0);
  // Each panel gets its vertical layout and caption bar here; Build later fetches that layout
  // through panel->layout() and appends its row beneath the caption bar.
  for (int axis = 0; axis < 2; ++axis) {
    auto* panel = new TPanel(QStringLiteral("Panel_Servis_Motion_Axis_%1").arg(axis + 1), host);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* pv = new QVBoxLayout(panel);
    pv->setContentsMargins(1, 1, 1, 1);
    pv->setSpacing(1);
    pv->addWidget(Make_Caption_Bar(panel, QStringLiteral("Panel_Servis_Motion_Axis_%1_Podklad").arg(axis + 1),
                                   QStringLiteral("PaintBox_Servis_Motion_Axis_%1").arg(axis + 1)));
    mh->addWidget(panel);
    axis_panels_[size_t(axis)] = panel;
  }
  axis_panels_[0]->setFixedWidth(632);
  mh->setStretch(1, 1);
  Build(0, axis_panels_[0]);
  Build(1, axis_panels_[1]);
  Show_Motion_Edits_By_Mode();
  motion_.Controls_Reset();
  // Installed on the whole application so the filter also sees ApplicationDeactivate, window
  // deactivation and the Show events of the jog buttons.
  qApp->installEventFilter(this);
}

// Object names get the axis digit as suffix; text keys always use the axis-0 names.
void TManual_Motion_Panel::Build(int axis, QWidget* panel) {
  TAxis_Controls& c = axes_[axis];
  const QString a = QString::number(axis);
  auto* row = new QHBoxLayout();
  auto* params = new QGroupBox(Designed_Text(kWindow, QStringLiteral("GroupBox_Servis_Motion_Param_0_A0")), panel);
  params->setObjectName(QStringLiteral("GroupBox_Servis_Motion_Param_0_A") + a);
  auto* g = new QGridLayout(params);
  g->setContentsMargins(4, 2, 4, 2);
  g->setVerticalSpacing(1);
  g->addWidget(Label(params, axis == 0 ? "Label17" : "Label1", "Label17"), 0, 0);
  c.Type = new TCombo_Box(params);
  c.Type->setObjectName(QStringLiteral("ComboBox_Servis_Motion_Type_A") + a);
  c.Type->addItems(Designed_Items(kWindow, QStringLiteral("ComboBox_Servis_Motion_Type_A0")));
  c.Type->setCurrentIndex(0);
  g->addWidget(c.Type, 0, 1, 1, 2);
  // Only the initial texts and the gear axis source are read from in; later changes are written
  // through motion_.Inputs(axis).
  const TMotion_Inputs& in = motion_.Inputs(axis);
  for (int e = 0; e < Motion_Entry_Count; ++e) {
    auto* host = new QWidget(params);
    auto* h = new QHBoxLayout(host);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(Label(host, Entry_Names[e].label[axis], Entry_Names[e].label[0]));
    h->addStretch(1);
    auto* edit = new QLineEdit(host);
    edit->setObjectName(QString::fromLatin1(Edit_Names[e]) + a);
    // Tag = entry + 100 * axis, e.g. axis 1, entry 2 gives 102.
    edit->setProperty("Tag", e + 100 * axis);
    edit->setFixedWidth(90);
    edit->setAlignment(Qt::AlignRight);
    edit->setText(Float_To_Str_Grouped(in.Values[e], Motion_Entry_Defs()[e].Decimals));
    // Lets eventFilter see Enter and Esc on this edit before the edit handles them.
    edit->installEventFilter(this);
    h->addWidget(edit);
    auto* unit = Label(host, Entry_Names[e].unit[axis], Entry_Names[e].unit[0]);
    unit->setFixedWidth(48);
    h->addWidget(unit);
    c.Edits[e] = edit;
    c.Rows[e] = host;
    // Two columns: acceleration, speed and position or time first, delay
    // and the second phase's values beside them; gear entries in the first
    // column. Entries sharing a cell are never shown together.
    static const int place[Motion_Entry_Count][2] = {{1, 0}, {2, 0}, {3, 0}, {1, 1}, {3, 0}, {2, 1}, {2, 1},
                                                     {3, 1}, {1, 0}, {2, 0}, {3, 0}};
    // place holds {grid row, column slot}; slot 0 maps to grid column 1 and slot 1 to column 3.
    // Example: delay {1, 1} lands in row 1, column 3.
    g->addWidget(host, place[e][0], 1 + place[e][1] * 2, 1, 1);
  }
  // Gear sources in the second column.
  for (int k = 0; k < 2; ++k) {
    auto* host = new QWidget(params);
    auto* h = new QHBoxLayout(host);
    h->setContentsMargins(0, 0, 0, 0);
    const char* names[2][2] = {{"Label51", "Label59"}, {"Label53", "Label60"}};
    h->addWidget(Label(host, names[k][axis], names[k][0]));
    auto* combo = new TCombo_Box(host);
    if (k == 0) {
      combo->setObjectName(QStringLiteral("ComboBoxt_Servis_Motion_Gear_Source_Axis_A") + a);
      combo->addItems({QStringLiteral("Axis 1"), QStringLiteral("Axis 2")});
      combo->setCurrentIndex(in.Gear_Source_Axis);
      c.Gear_Source_Axis = combo;
    } else {
      combo->setObjectName(QStringLiteral("ComboBoxt_Servis_Motion_Gear_Source_Pos_A") + a);
      combo->addItems({QStringLiteral("WritePosition"), QStringLiteral("Position"), QStringLiteral("Servo Tick"),
                       QStringLiteral("External Position")});
      c.Gear_Source_Pos = combo;
    }
    h->addWidget(combo);
    c.Gear_Rows[k] = host;
    g->addWidget(host, 1 + k, 3);
  }
  // The rows stay together at the top and the columns at the left, however
  // large the panel.
  g->setRowStretch(4, 1);
  g->setColumnStretch(4, 1);
  row->addWidget(params, 1);

  // Buttons_0 holds the jog and stop buttons and Buttons_1 holds the cycling and gear start
  // buttons with their stop; Show_Motion_Edits_By_Mode shows one group at a time.
  c.Buttons_0 = new QGroupBox(Designed_Text(kWindow, QStringLiteral("GroupBox_Servis_Motion_Tlacitka_0_A0")), panel);
  c.Buttons_0->setObjectName(QStringLiteral("GroupBox_Servis_Motion_Tlacitka_0_A") + a);
  auto* b0 = new QVBoxLayout(c.Buttons_0);
  c.Start_Pos = Button(c.Buttons_0, QStringLiteral("BitBtnServis_Motion_Start_Pos_A") + a,
                       "BitBtnServis_Motion_Start_Pos_A0", 100 * axis);
  c.Start_Pos->setIcon(panel->style()->standardIcon(QStyle::SP_ArrowRight));
  c.Stop_0 = Button(c.Buttons_0, QStringLiteral("BitBtnServis_Motion_Stop_0_A") + a, "BitBtnServis_Motion_Stop_0_A0",
                    100 * axis);
  c.Start_Neg = Button(c.Buttons_0, QStringLiteral("BitBtnServis_Motion_Start_Neg_A") + a,
                       "BitBtnServis_Motion_Start_Neg_A0", 100 * axis + 1);
  c.Start_Neg->setIcon(panel->style()->standardIcon(QStyle::SP_ArrowLeft));
  Name_Jog_Button(c.Start_Pos, axis, +1);
  Name_Jog_Button(c.Start_Neg, axis, -1);
  for (QPushButton* b : {c.Start_Pos, c.Stop_0, c.Start_Neg}) b0->addWidget(b);
  row->addWidget(c.Buttons_0);
  // Buttons_1's title and its start and stop buttons reuse the Buttons_0 designed texts.
  c.Buttons_1 = new QGroupBox(Designed_Text(kWindow, QStringLiteral("GroupBox_Servis_Motion_Tlacitka_0_A0")), panel);
  c.Buttons_1->setObjectName(QStringLiteral("GroupBox_Servis_Motion_Tlacitka_1_A") + a);
  auto* b1 = new QVBoxLayout(c.Buttons_1);
  c.Start_Cyc = Button(c.Buttons_1, QStringLiteral("BitBtnServis_Motion_Start_Cyc_A") + a,
                       "BitBtnServis_Motion_Start_Pos_A0", 100 * axis);
  c.Start_Gear = Button(c.Buttons_1, QStringLiteral("BitBtnServis_Motion_Start_Gear_A") + a,
                        "BitBtnServis_Motion_Start_Pos_A0", 100 * axis);
  c.Stop_1 = Button(c.Buttons_1, QStringLiteral("BitBtnServis_Motion_Stop_1_A") + a, "BitBtnServis_Motion_Stop_0_A0",
                    100 * axis);
  for (QPushButton* b : {c.Start_Cyc, c.Start_Gear, c.Stop_1}) b1->addWidget(b);
  row->addWidget(c.Buttons_1);
  // The cast relies on the constructor having given the panel a QVBoxLayout.
  static_cast<QVBoxLayout*>(panel->layout())->addLayout(row, 1);

  // Jogging uses pressed and released, not clicked, so the axis moves only while the button is
  // held; held_axis_ tells the release paths which axis to stop.
  connect(c.Start_Pos, &QPushButton::pressed, this, [this, axis] {
    held_axis_ = axis;
    motion_.Jog_Button_Down(axis, +1);
  });
  connect(c.Start_Neg, &QPushButton::pressed, this, [this, axis] {
    held_axis_ = axis;
    motion_.Jog_Button_Down(axis, -1);
  });
  // Both jog buttons release through Jog_Release, which ignores a release once the filter has
  // already stopped the jog.
  for (QPushButton* b : {c.Start_Pos, c.Start_Neg}) connect(b, &QPushButton::released, this, [this] { Jog_Release(); });
  for (QPushButton* b : {c.Stop_0, c.Stop_1})
    connect(b, &QPushButton::clicked, this, [this, axis] { motion_.Motion_Stop(axis); });
  connect(c.Start_Cyc, &QPushButton::clicked, this, [this, axis] { motion_.Start_Cycling(axis); });
  connect(c.Start_Gear, &QPushButton::clicked, this, [this, axis] { motion_.Start_Gearing(axis); });
  // Stores the type and redoes the visibility of both axes.
  connect(c.Type, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, axis](int i) {
    motion_.Inputs(axis).Type = i;
    Show_Motion_Edits_By_Mode();
  });
  connect(c.Gear_Source_Axis, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this, axis](int i) { motion_.Inputs(axis).Gear_Source_Axis = i; });
  connect(c.Gear_Source_Pos, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this, axis](int i) { motion_.Inputs(axis).Gear_Source_Position = i; });
}

// Example: Motion_Speed_Cycling shows acceleration, speed, time, delay, speed 2 and time 2, and
// shows Buttons_1 with only Start_Cyc. Gear mode hides acceleration and speed and shows the three
// gear entries and both source rows.
void TManual_Motion_Panel::Show_Motion_Edits_By_Mode() {
  for (int axis = 0; axis < 2; ++axis) {
    TAxis_Controls& c = axes_[axis];
    const int t = c.Type->currentIndex();
    const bool gear = t == Motion_Gear;
    const bool cycling = t == Motion_Speed_Cycling || t == Motion_Position_Cycling;
    auto show = [&](int e, bool on) { c.Rows[e]->setVisible(on); };
    show(Entry_Acc, !gear);
    show(Entry_Speed, !gear);
    show(Entry_Pos, t == Motion_Relative || t == Motion_Absolute || t == Motion_Position_Cycling);
    show(Entry_Time, t == Motion_Speed_Cycling);
    show(Entry_Delay, cycling);
    show(Entry_Speed_2, t == Motion_Speed_Cycling);
    show(Entry_Time_2, t == Motion_Speed_Cycling);
    show(Entry_Pos_2, t == Motion_Position_Cycling);
    for (int e : {Entry_Gear_In, Entry_Gear_Out, Entry_Gear_Ramp}) show(e, gear);
    for (QWidget* w : c.Gear_Rows) w->setVisible(gear);
    c.Buttons_0->setVisible(!gear && !cycling);
    c.Buttons_1->setVisible(gear || cycling);
    c.Start_Cyc->setVisible(cycling);
    c.Start_Gear->setVisible(gear);
  }
}

void TManual_Motion_Panel::Cycling_Tick() {
  motion_.Cycling_Tick(0);
  motion_.Cycling_Tick(1);
}

// axis & 1 keeps the index at 0 or 1. Each flag in controls is applied on its own, and flags not
// tested here are ignored.
void TManual_Motion_Panel::Enable_Controls(int axis, unsigned controls, bool enabled) {
  TAxis_Controls& c = axes_[axis & 1];
  if (controls & Ctl_Start_Cycling) c.Start_Cyc->setEnabled(enabled);
  if (controls & Ctl_Start_Gear) c.Start_Gear->setEnabled(enabled);
  if (controls & Ctl_Type_List) c.Type->setEnabled(enabled);
  if (controls & Ctl_Gear_Edits) {
    for (int e : {Entry_Gear_In, Entry_Gear_Out, Entry_Gear_Ramp}) c.Edits[e]->setEnabled(enabled);
    c.Gear_Source_Pos->setEnabled(enabled);
  }
}

// held_axis_ is cleared before Jog_Button_Up, so a second release (button up after a focus loss)
// returns at once and Jog_Button_Up runs once per press.
void TManual_Motion_Panel::Jog_Release() {
  if (held_axis_ < 0) return;
  const int axis = held_axis_;
  held_axis_ = -1;
  motion_.Jog_Button_Up(axis);
}

// Enter stores a checked value, Esc falls through to restore the display from the stored value,
// and any other key only marks the edit as pending.
void TManual_Motion_Panel::Edit_Key(int axis, int entry, int key) {
  QLineEdit* e = axes_[axis].Edits[entry];
  const TMotion_Entry_Def& d = Motion_Entry_Defs()[entry];
  double& value = motion_.Inputs(axis).Values[entry];
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    int32_t low = 0, high = 0;
    QString normalised;
    // When the check fails the method returns before the display is rewritten, so the typed text
    // stays yellow and the stored value is unchanged.
    if (!Check_Value_Range(e->text(), 11, low, high, normalised, true, d.Min, d.Max)) return;
    value = Str_To_Float_No_Spaces(normalised);
  } else if (key != Qt::Key_Escape) {
    Set_Edit_Colour(e, true);
    return;
  }
  // Reached after a successful Enter or after Esc; both show the stored value in grouped form and
  // clear the pending colour.
  e->setText(Float_To_Str_Grouped(value, d.Decimals));
  Set_Edit_Colour(e, false);
}

bool TManual_Motion_Panel::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type t = event->type();
  if (held_axis_ >= 0) {
    // The jog stops when its button loses the mouse.
    const TAxis_Controls& c = axes_[held_axis_];
    const bool own_button = watched == c.Start_Pos || watched == c.Start_Neg;
    // Any one of three cases ends the jog: its own button losing focus, the application going
    // inactive, or deactivation of the window that holds the buttons.
    if ((own_button && t == QEvent::FocusOut) || (watched == qApp && t == QEvent::ApplicationDeactivate) ||
        (t == QEvent::WindowDeactivate && watched == c.Start_Pos->window()))
      Jog_Release();
  }
  // The names follow the texts, which the language file may have changed.
  if (t == QEvent::Show)
    for (int axis = 0; axis < 2; ++axis) {
      if (watched == axes_[axis].Start_Pos) Name_Jog_Button(axes_[axis].Start_Pos, axis, +1);
      if (watched == axes_[axis].Start_Neg) Name_Jog_Button(axes_[axis].Start_Neg, axis, -1);
    }
  // Finds the edit among both axes' entries. Enter and Esc are consumed so the line edit does not
  // also act on them; other keys pass on so the typed text still appears.
  if (t == QEvent::KeyPress)
    for (int axis = 0; axis < 2; ++axis)
      for (int entry = 0; entry < Motion_Entry_Count; ++entry)
        if (watched == axes_[axis].Edits[entry]) {
          const int key = static_cast<QKeyEvent*>(event)->key();
          Edit_Key(axis, entry, key);
          if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return true;
          return false;
        }
  return QObject::eventFilter(watched, event);
}
