#include "Drive_Info_Panel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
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
  panel_ = new QGroupBox(this);
  panel_->setObjectName(QStringLiteral("CategoryPanel_Drive_Info"));
  v->addWidget(panel_);
  auto* g = new QGridLayout(panel_);
  g->setContentsMargins(4, 4, 4, 4);
  g->setVerticalSpacing(2);
  g->setColumnStretch(1, 1);
  for (int i = 0; i < Field_Count; ++i) {
    const QString caption = QString::fromLatin1(Label_Names[i][0]);
    captions_[size_t(i)] = Make_Label(panel_, caption, Designed_Text(QStringLiteral("TForm1"), caption));
    values_[size_t(i)] = Make_Label(panel_, QString::fromLatin1(Label_Names[i][1]), QStringLiteral("-"));
    values_[size_t(i)]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    captions_[size_t(i)]->setBuddy(values_[size_t(i)]);
    g->addWidget(captions_[size_t(i)], i, 0);
    g->addWidget(values_[size_t(i)], i, 1);
  }
}

void TDrive_Info_Panel::Init_Drive_Info() {
  panel_->setTitle(Lang_Text(6, 39));
  panel_->setAccessibleName(Lang_Text(6, 39));
  panel_->adjustSize();
  setFixedHeight(panel_->sizeHint().height() + 5);
}

void TDrive_Info_Panel::Show_Drive_Info(const DriveInfo& info) {
  const QString* texts[Field_Count] = {&info.Servo_Type,    &info.HW_Version,       &info.Serial_Number,
                                       &info.User_Code,     &info.Firmware_Version, &info.Firmware_Build};
  for (int i = 0; i < Field_Count; ++i) values_[size_t(i)]->setText(*texts[i]);
}

void TDrive_Info_Panel::Clear_Drive_Info() {
  for (QLabel* l : values_) l->setText(QStringLiteral("-"));
}
