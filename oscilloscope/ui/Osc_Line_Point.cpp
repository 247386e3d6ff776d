// The line and point dialog.
#include "Osc_Line_Point.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include "Choice_Boxes.h"
#include "Funkce_Jazyku.h"
#include "Osc_Channel_Func.h"
#include "Osc_Colour_Dialog.h"
#include "Osc_Line_Point_Func.h"
#include "Osc_Line_Point_Pickers.h"
#include "Qt_Text_Binder.h"
#include "Vcl_Controls.h"

namespace {

// A label; the control it names (its buddy) takes its text as its accessible name.
QLabel* Make_Label(QWidget* parent, const char* name, const char* text, QWidget* names = nullptr) {
  // The text is taken as Latin-1; only labels given a control get a buddy, so the Style, Width,
  // Size and Border Width labels name nothing.
  auto* l = new QLabel(QString::fromLatin1(text), parent);
  l->setObjectName(QString::fromLatin1(name));
  if (names) l->setBuddy(names);
  return l;
}

QSpinBox* Make_Spin(QWidget* parent, const char* name, int minimum, int maximum) {
  // A TSpin_Box is built but handed back as a QSpinBox, with its range from the dialog's limits
  // and a fixed width of 52 pixels.
  auto* s = new TSpin_Box(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(minimum, maximum);
  s->setFixedWidth(52);
  return s;
}

}  // namespace

// The channel list is held by reference, so it must outlive the dialog.
TForm_Osc_Line_Point::TForm_Osc_Line_Point(T_Osc_Channel_List& channels, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      channels_(channels) {
  using namespace Osc_Line_Point_Limits;
  setObjectName(QStringLiteral("TForm_Osc_Line_Point"));
  setWindowTitle(QStringLiteral("Line & Points"));
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);
  setFont(f);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(8, 6, 8, 8);
  v->setSpacing(6);

  auto* line = new QGroupBox(QStringLiteral(" Line "), this);
  line->setObjectName(QStringLiteral("GroupBox1"));
  auto* lg = new QGridLayout(line);
  lg->setContentsMargins(8, 4, 8, 6);
  CheckBox_Line_Visible = new QCheckBox(QStringLiteral("Visible"), line);
  CheckBox_Line_Visible->setObjectName(QStringLiteral("CheckBox_Line_Visible"));
  // Line visibility starts ticked until Load sets it from a channel.
  CheckBox_Line_Visible->setChecked(true);
  RtDashStylesCombo_Line_Style = new TOsc_Dash_Style_Combo(line);
  RtDashStylesCombo_Line_Style->setObjectName(QStringLiteral("RtDashStylesCombo_Line_Style"));
  Panel_Line_Color = new TPanel(QStringLiteral("Panel_Line_Color"), line);
  SpinEdit_Line_Width = Make_Spin(line, "SpinEdit_Line_Width", Line_Width_Min, Line_Width_Max);
  // Each group is a four-column grid: the box on row 0, the combo on row 1 over columns 1..3, and
  // colour and number pairs on the rows below.
  lg->addWidget(CheckBox_Line_Visible, 0, 0, 1, 2);
  lg->addWidget(Make_Label(line, "Label1", "Style"), 1, 0);
  lg->addWidget(RtDashStylesCombo_Line_Style, 1, 1, 1, 3);
  lg->addWidget(Make_Label(line, "Label2", "Color", Panel_Line_Color), 2, 0);
  lg->addWidget(Panel_Line_Color, 2, 1);
  lg->addWidget(Make_Label(line, "Label3", "Width"), 2, 2, Qt::AlignRight);
  lg->addWidget(SpinEdit_Line_Width, 2, 3);
  v->addWidget(line);

  auto* points = new QGroupBox(QStringLiteral(" Points "), this);
  points->setObjectName(QStringLiteral("GroupBox2"));
  auto* pg = new QGridLayout(points);
  pg->setContentsMargins(8, 4, 8, 6);
  CheckBox_Point_Visible = new QCheckBox(QStringLiteral("Visible"), points);
  CheckBox_Point_Visible->setObjectName(QStringLiteral("CheckBox_Point_Visible"));
  RtPointSymbolsCombo_Point_Symbol = new TOsc_Point_Symbol_Combo(points);
  RtPointSymbolsCombo_Point_Symbol->setObjectName(QStringLiteral("RtPointSymbolsCombo_Point_Symbol"));
  Panel_Point_Color = new TPanel(QStringLiteral("Panel_Point_Color"), points);
  SpinEdit_Point_Size = Make_Spin(points, "SpinEdit_Point_Size", Point_Size_Min, Point_Size_Max);
  Panel_Point_Border_Color = new TPanel(QStringLiteral("Panel_Point_Border_Color"), points);
  SpinEdit_Point_Border_Width = Make_Spin(points, "SpinEdit_Point_Border_Width", Border_Width_Min, Border_Width_Max);
  pg->addWidget(CheckBox_Point_Visible, 0, 0, 1, 2);
  pg->addWidget(Make_Label(points, "Label4", "Symbol"), 1, 0);
  pg->addWidget(RtPointSymbolsCombo_Point_Symbol, 1, 1, 1, 3);
  pg->addWidget(Make_Label(points, "Label5", "Color", Panel_Point_Color), 2, 0);
  pg->addWidget(Panel_Point_Color, 2, 1);
  pg->addWidget(Make_Label(points, "Label6", "Size"), 2, 2, Qt::AlignRight);
  pg->addWidget(SpinEdit_Point_Size, 2, 3);
  pg->addWidget(Make_Label(points, "Label7", "Border Color", Panel_Point_Border_Color), 3, 0);
  pg->addWidget(Panel_Point_Border_Color, 3, 1);
  pg->addWidget(Make_Label(points, "Label8", "Border Width"), 3, 2, Qt::AlignRight);
  pg->addWidget(SpinEdit_Point_Border_Width, 3, 3);
  v->addWidget(points);

  // The panels act as colour buttons: their left-button release is caught in eventFilter.
  for (TPanel* p : {Panel_Line_Color, Panel_Point_Color, Panel_Point_Border_Color}) {
    p->setFixedSize(20, 20);
    p->setFrameShape(QFrame::Box);
    p->setCursor(Qt::PointingHandCursor);
    p->installEventFilter(this);
  }
  for (QCheckBox* c : {CheckBox_Line_Visible, CheckBox_Point_Visible})
    connect(c, &QCheckBox::clicked, this, [this, c] { Check_Box_Clicked(c); });
  // valueChanged and currentIndexChanged also fire on programmatic changes, which is why Load and
  // Apply set loading_ around them.
  for (QSpinBox* s : {SpinEdit_Line_Width, SpinEdit_Point_Size, SpinEdit_Point_Border_Width})
    connect(s, qOverload<int>(&QSpinBox::valueChanged), this, [this] { Apply(); });
  connect(RtDashStylesCombo_Line_Style, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { Apply(); });
  connect(RtPointSymbolsCombo_Point_Symbol, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this] { Apply(); });
  // The dialog keeps a fixed size of at least 264 by 196 pixels.
  setFixedSize(sizeHint().expandedTo(QSize(264, 196)));
  binder_ = std::make_unique<TText_Binder_Registration>(QStringLiteral("TForm_Osc_Line_Point"), this);
}

TForm_Osc_Line_Point::~TForm_Osc_Line_Point() = default;

void TForm_Osc_Line_Point::Inicializace_Okna_Line_Point() { setWindowTitle(Lang_Text(8, 40)); }

// A panel's colour is kept only in its palette's Window role; Apply reads it back from there.
int32_t TForm_Osc_Line_Point::Panel_Colour(const TPanel* panel) {
  return Osc_Gui_Colour(panel->palette().color(QPalette::Window));
}

void TForm_Osc_Line_Point::Set_Panel_Colour(TPanel* panel, int32_t colour) {
  QPalette p = panel->palette();
  p.setColor(QPalette::Window, Osc_Colour(colour));
  panel->setPalette(p);
  // Without autoFillBackground the Window colour would not be painted on the panel.
  panel->setAutoFillBackground(true);
}

void TForm_Osc_Line_Point::Load(int index) {
  // An invalid row leaves the dialog and index_ as they were.
  if (!channels_.Valid_Row(index)) return;
  // loading_ keeps each control's change signal from calling Apply and writing a half-loaded set
  // back to the channel.
  loading_ = true;
  index_ = index;
  T_Osc_Channel& c = channels_.Channel(index);
  // The channel itself is clamped before the controls are set from it, so the spin boxes show the
  // stored values.
  Osc_Clamp_Line_Point(c);
  CheckBox_Line_Visible->setChecked(c.Line_Visible);
  RtDashStylesCombo_Line_Style->Set_Dash_Style(c.Line_Style);
  Set_Panel_Colour(Panel_Line_Color, c.Line_Color);
  SpinEdit_Line_Width->setValue(c.Line_Width);
  CheckBox_Point_Visible->setChecked(c.Point_Visible);
  RtPointSymbolsCombo_Point_Symbol->Set_Symbol(c.Point_Symbol);
  Set_Panel_Colour(Panel_Point_Color, c.Point_Color);
  SpinEdit_Point_Size->setValue(c.Point_Size);
  Set_Panel_Colour(Panel_Point_Border_Color, c.Point_Border_Color);
  SpinEdit_Point_Border_Width->setValue(c.Point_Border_Width);
  Preview();
  loading_ = false;
}

void TForm_Osc_Line_Point::Change_Line_Point(int index) {
  if (!channels_.Valid_Row(index)) return;
  Load(index);
  // Near the right end of the channel grid.
  if (anchor_) {
    const QPoint top_left = anchor_->mapToGlobal(QPoint(0, 0));
    // The dialog's right edge lies 20 pixels inside the anchor's right edge and its bottom 40
    // below the anchor's top, e.g. anchor at (100, 500), 600 wide, dialog 264 by 196 gives (416,
    // 344).
    move(top_left.x() + anchor_->width() - width() - 20, top_left.y() - height() + 40);
  }
  // Modal: changes are written as they are made, so the call returns with them already stored.
  exec();
}

void TForm_Osc_Line_Point::Preview() {
  // The combos' samples are drawn in the current panel colours and widths.
  RtDashStylesCombo_Line_Style->Set_Line(Osc_Colour(Panel_Colour(Panel_Line_Color)), SpinEdit_Line_Width->value());
  RtPointSymbolsCombo_Point_Symbol->Set_Symbol_Look(Osc_Colour(Panel_Colour(Panel_Point_Color)),
                                                    Osc_Colour(Panel_Colour(Panel_Point_Border_Color)),
                                                    SpinEdit_Point_Border_Width->value());
}

void TForm_Osc_Line_Point::Check_Box_Clicked(QCheckBox* sender) {
  if (loading_) return;
  bool line = CheckBox_Line_Visible->isChecked();
  bool points = CheckBox_Point_Visible->isChecked();
  // The pair is adjusted by Osc_Keep_Line_Or_Points, told whether the line box was the one
  // clicked, and written back under loading_ so the boxes do not call back.
  Osc_Keep_Line_Or_Points(line, points, sender == CheckBox_Line_Visible);
  loading_ = true;
  CheckBox_Line_Visible->setChecked(line);
  CheckBox_Point_Visible->setChecked(points);
  loading_ = false;
  Apply();
}

void TForm_Osc_Line_Point::Colour_Panel_Clicked(TPanel* panel) {
  if (loading_) return;
  // With no colour chosen the panel keeps its colour; Apply and Grid_Changed still run.
  if (const std::optional<int32_t> c = Osc_Choose_Colour(Panel_Colour(panel), this)) Set_Panel_Colour(panel, *c);
  Apply();
  if (Grid_Changed) Grid_Changed();
}

void TForm_Osc_Line_Point::Apply() {
  if (loading_ || !channels_.Valid_Row(index_)) return;
  // loading_ stays set while writing, so a control signal raised meanwhile starts no second Apply.
  loading_ = true;
  Preview();
  T_Osc_Channel& c = channels_.Channel(index_);
  c.Line_Visible = CheckBox_Line_Visible->isChecked();
  c.Line_Style = RtDashStylesCombo_Line_Style->Dash_Style();
  c.Line_Color = Panel_Colour(Panel_Line_Color);
  c.Line_Width = SpinEdit_Line_Width->value();
  c.Point_Visible = CheckBox_Point_Visible->isChecked();
  // The combo's symbol is narrowed to the channel's 8-bit field.
  c.Point_Symbol = static_cast<uint8_t>(RtPointSymbolsCombo_Point_Symbol->Symbol());
  c.Point_Color = Panel_Colour(Panel_Point_Color);
  c.Point_Size = SpinEdit_Point_Size->value();
  c.Point_Border_Color = Panel_Colour(Panel_Point_Border_Color);
  c.Point_Border_Width = SpinEdit_Point_Border_Width->value();
  Write_Line_Point_Setting(index_);
  loading_ = false;
}

void TForm_Osc_Line_Point::Write_Line_Point_Setting(int index) {
  // The chart draws each curve from its channel row's settings.
  if (!channels_.Valid_Row(index) || channels_.Channel(index).Series_Index == 0) return;
  // The dialog's own Apply_Settings, when set, is used instead of the channel list's hook.
  if (Apply_Settings)
    Apply_Settings();
  else if (channels_.Hooks.Apply_Settings)
    channels_.Hooks.Apply_Settings();
}

bool TForm_Osc_Line_Point::eventFilter(QObject* watched, QEvent* event) {
  // A left-button release on one of the three panels opens the colour chooser and is consumed;
  // anything else goes to the dialog's usual filtering.
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (TPanel* p : {Panel_Line_Color, Panel_Point_Color, Panel_Point_Border_Color})
      if (watched == p) {
        Colour_Panel_Clicked(p);
        return true;
      }
  }
  return QDialog::eventFilter(watched, event);
}
