/*
 * Builds a collapsible panel of six caption and value labels for drive information, then fills or
 * resets the values. The constructor lays out the group, the panel with its header button and a
 * body grid. Init_Drive_Info then sets the caption and fits the height. Show_Drive_Info and
 * Clear_Drive_Info replace only the value texts. Set_Collapsed, also called on a header click,
 * hides or shows the body and refits the height; the collapsed state is the body's hidden flag.
 */
#include "Drive_Info_Panel.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "Def_Textu.h"
#include "Funkce_Jazyku.h"

namespace {

// Caption and value label of each field; the captions' texts are component
// texts of the main window.
constexpr const char* Label_Names[TDrive_Info_Panel::Field_Count][2] = {
    {"Label_Popis_Servo_Type", "Label_Drive_Info_Servo_Type"},
    {"Label_Popis_HW_Version", "Label_Drive_Info_HW_Version"},
    {"Label_Popis_Serial_Number", "Label_Drive_Info_Serial_Number"},
    {"Label_Popis_User_Code", "Label_Drive_Info_User_Code"},
    {"Label_Popis_FW_Version", "Label_Drive_Info_Firmvare_Version"},
    {"Label_Popis_FW_Build", "Label_Drive_Info_Firmvare_Build"},
};

QLabel* Make_Label(QWidget* parent, const QString& name, const QString& text) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  return l;
}

}  // namespace

TDrive_Info_Panel::TDrive_Info_Panel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CategoryPanelGroup_Drive_Info"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  panel_ = new QFrame(this);
  panel_->setObjectName(QStringLiteral("CategoryPanel_Drive_Info"));
  panel_->setFrameShape(QFrame::StyledPanel);
  v->addWidget(panel_);
  // The stretch takes the spare height and keeps the panel at the top.
  v->addStretch(1);

  auto* pv = new QVBoxLayout(panel_);
  pv->setContentsMargins(1, 1, 1, 1);
  pv->setSpacing(0);
  header_ = new QToolButton(panel_);
  header_->setObjectName(QStringLiteral("CategoryPanel_Drive_Info_Header"));
  header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  header_->setArrowType(Qt::DownArrow);
  header_->setAutoRaise(true);
  header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  pv->addWidget(header_);
  body_ = new QWidget(panel_);
  pv->addWidget(body_);

  // Each caption above its value: the panel is narrow (the left column of the
  // parameter page) and a firmware build needs the whole width.
  auto* g = new QGridLayout(body_);
  g->setContentsMargins(4, 2, 4, 4);
  g->setVerticalSpacing(0);
  // Column 0 is an 8-pixel indent; the values sit in column 1, which takes all the spare width.
  g->setColumnMinimumWidth(0, 8);
  g->setColumnStretch(1, 1);
  for (int i = 0; i < Field_Count; ++i) {
    const QString caption = QString::fromLatin1(Label_Names[i][0]);
    // Each caption's text is looked up by the label's object name among TForm1's designed texts.
    captions_[size_t(i)] = Make_Label(body_, caption, Designed_Text(QStringLiteral("TForm1"), caption));
    values_[size_t(i)] = Make_Label(body_, QString::fromLatin1(Label_Names[i][1]), QStringLiteral("-"));
    values_[size_t(i)]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    values_[size_t(i)]->setMinimumWidth(0);
    // The Ignored horizontal policy lets a long value be clipped instead of widening the narrow
    // panel.
    values_[size_t(i)]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    captions_[size_t(i)]->setBuddy(values_[size_t(i)]);
    // Caption i spans both columns on row 2i, and its value goes on row 2i+1.
    g->addWidget(captions_[size_t(i)], 2 * i, 0, 1, 2);
    g->addWidget(values_[size_t(i)], 2 * i + 1, 1);
  }
  connect(header_, &QToolButton::clicked, this, [this] { Set_Collapsed(!Collapsed()); });
}

void TDrive_Info_Panel::Init_Drive_Info() {
  header_->setText(Lang_Text(6, 39));
  panel_->setAccessibleName(Lang_Text(6, 39));
  // Fitted after the caption is set, because the header text changes the panel's size hint.
  Fit_Group_Height();
}

void TDrive_Info_Panel::Show_Drive_Info(const DriveInfo& info) {
  const QString* texts[Field_Count] = {&info.Servo_Type, &info.HW_Version,       &info.Serial_Number,
                                       &info.User_Code,  &info.Firmware_Version, &info.Firmware_Build};
  // The pointer array follows TField order, which is also the label order.
  for (int i = 0; i < Field_Count; ++i) values_[size_t(i)]->setText(*texts[i]);
}

void TDrive_Info_Panel::Clear_Drive_Info() {
  for (QLabel* l : values_) l->setText(QStringLiteral("-"));
}

void TDrive_Info_Panel::Set_Collapsed(bool collapsed) {
  // The body is hidden before the refit, so the size hint no longer counts it.
  body_->setVisible(!collapsed);
  header_->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
  Fit_Group_Height();
}

// isHidden reads the explicit flag, so the answer is right even while the window is not shown.
bool TDrive_Info_Panel::Collapsed() const { return body_->isHidden(); }

QString TDrive_Info_Panel::Caption() const { return header_->text(); }

void TDrive_Info_Panel::Fit_Group_Height() {
  // Example: an expanded size hint of 120 pixels gives a group of 125 pixels.
  panel_->setFixedHeight(panel_->sizeHint().height());
  setFixedHeight(panel_->height() + (Collapsed() ? 2 : 5));
}
