/*
 * Builds the production page's two category panels, serial number and user code, and keeps each
 * section's widgets in sections_ indexed by TProduction_Section. Build creates a section's
 * controls, adds its panel to the group and sizes it. Init_Production_Settings resets the texts
 * and looks up the production registers into regs_. Production_Buttons_Enable and Write both read
 * regs_, so it must be set before a write button is enabled. Edit changes redraw the preview; a
 * successful write shows the read-back words through Show_Words, which also updates the drive
 * record and the optional drive-information panel.
 */
#include "Production_Page.h"

#include <QFontDatabase>
#include <algorithm>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "Category_Panel.h"
#include "Def_Textu.h"
#include "Drive_Info.h"
#include "Drive_Info_Panel.h"
#include "Funkce_Jazyku.h"

namespace {

const QString kWindow = QStringLiteral("TForm1");

// Names of a section's controls; the user code's captions without an entry
// of their own show the serial number's designed texts.
struct TSection_Names {
  const char* panel;
  const char* actual_box;
  const char* actual;
  const char* params_box;
  const char* edit_label;
  const char* edit;
  const char* ascii_label;
  const char* ascii;
  const char* code_label;
  const char* code;
  const char* write;
};
// Indexed by TProduction_Section; Build takes object names from here and most texts from
// Designed_Names.
const TSection_Names Names[2] = {
    {"CategoryPanel_Serial_Number", "GroupBox5", "Label_Prod_Settings_Act_Serial_Number", "GroupBox7", "Label22",
     "Edit_Prod_Settings_Serial_Number", "Label10", "Label_Prod_Settings_Serial_Number_ASCII", "Label13",
     "Label_Prod_Settings_Serial_Number_CODE", "BitBtn_Prod_Settings_Serial_Number"},
    {"CategoryPanel_User_Number", "GroupBox6", "Label_Prod_Settings_Act_User_Code", "GroupBox8", "Label15",
     "Edit_Prod_Settings_User_Code", "Label16", "Label_Prod_Settings_User_Code_ASCII", "Label20",
     "Label_Prod_Settings_User_Code_CODE", "BitBtn_Prod_Settings_User_Code"},
};
// The serial number's twin of each name, for the designed text.
const TSection_Names& Designed_Names = Names[0];

// Maximum edit length and the character count used to size the Actual label and the edit.
constexpr int Text_Length = 16;

QString Designed(const char* name) { return Designed_Text(kWindow, QString::fromLatin1(name)); }

// Plain text, so an edit text that looks like markup is shown as typed in the preview labels.
QLabel* Make_Label(QWidget* parent, const char* name, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::PlainText);
  return l;
}

}  // namespace

// group_ must exist before Build, which adds each panel to it; the serial number panel is added
// first.
TProduction_Page::TProduction_Page(QWidget* page, QObject* parent) : QObject(parent), page_(page) {
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(8, 8, 8, 8);
  // The panels at the top left, as wide as their controls need and no wider
  // than a comfortable reading width.
  auto* h = new QHBoxLayout();
  group_ = new TCategory_Panel_Group(QStringLiteral("CategoryPanelGroup_Production_Settings"), page);
  group_->setMaximumWidth(760);
  h->addWidget(group_, 1);
  h->addStretch(0);
  v->addLayout(h);
  v->addStretch(1);
  Build(Section_Serial_Number);
  Build(Section_User_Code);
}

void TProduction_Page::Build(TProduction_Section section) {
  const TSection_Names& n = Names[section];
  TSection_Controls& c = sections_[section];
  c.Panel = new TCategory_Panel(QString::fromLatin1(n.panel), Lang_Text(9, section == Section_Serial_Number ? 0 : 15));
  QWidget* content = c.Panel->Content();
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(6, 4, 6, 6);
  row->setSpacing(8);

  c.Actual_Box = new QGroupBox(Designed(Designed_Names.actual_box), content);
  c.Actual_Box->setObjectName(QString::fromLatin1(n.actual_box));
  auto* av = new QVBoxLayout(c.Actual_Box);
  c.Actual = Make_Label(c.Actual_Box, n.actual, QStringLiteral("-"));
  c.Actual->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont bold = c.Actual->font();
  bold.setBold(true);
  c.Actual->setFont(bold);
  // Room for 16 capitals.
  c.Actual->setMinimumWidth(c.Actual->fontMetrics().horizontalAdvance(QString(Text_Length, QLatin1Char('N'))) + 4);
  av->addWidget(c.Actual);
  av->addStretch(1);
  row->addWidget(c.Actual_Box);

  c.Params_Box = new QGroupBox(Designed(Designed_Names.params_box), content);
  c.Params_Box->setObjectName(QString::fromLatin1(n.params_box));
  auto* g = new QGridLayout(c.Params_Box);
  g->setHorizontalSpacing(8);
  g->setVerticalSpacing(4);
  // The edit label is the one caption with a text of its own per section; the other captions take
  // the serial number's text.
  QLabel* edit_label = Make_Label(c.Params_Box, n.edit_label, Designed(n.edit_label));
  g->addWidget(edit_label, 0, 0);
  c.Edit = new QLineEdit(c.Params_Box);
  c.Edit->setObjectName(QString::fromLatin1(n.edit));
  // The edit is named by its label ("Serial number:", "User code:"), not by
  // the " Parameters " box that both sections share.
  edit_label->setBuddy(c.Edit);
  c.Edit->setMaxLength(Text_Length);
  // Room for 16 wide 'M' characters plus 12 pixels; the Actual label uses 'N' plus 4.
  c.Edit->setMinimumWidth(c.Edit->fontMetrics().horizontalAdvance(QString(Text_Length, QLatin1Char('M'))) + 12);
  g->addWidget(c.Edit, 0, 1);
  c.Write = new QPushButton(Designed(Designed_Names.write), c.Params_Box);
  c.Write->setObjectName(QString::fromLatin1(n.write));
  c.Write->setAutoDefault(false);
  c.Write->setIcon(c.Write->style()->standardIcon(QStyle::SP_DialogSaveButton));
  // Stays disabled until Production_Buttons_Enable finds an unlocked, supported drive.
  c.Write->setEnabled(false);
  g->addWidget(c.Write, 0, 2);
  g->addWidget(Make_Label(c.Params_Box, n.ascii_label, Designed(Designed_Names.ascii_label)), 1, 0);
  c.Ascii = Make_Label(c.Params_Box, n.ascii, QString());
  g->addWidget(c.Ascii, 1, 1, 1, 2);
  g->addWidget(Make_Label(c.Params_Box, n.code_label, Designed(Designed_Names.code_label)), 2, 0);
  c.Code = Make_Label(c.Params_Box, n.code, QString());
  c.Code->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  c.Code->setTextInteractionFlags(Qt::TextSelectableByMouse);
  g->addWidget(c.Code, 2, 1, 1, 2);
  g->setColumnStretch(1, 1);
  row->addWidget(c.Params_Box, 1);

  group_->Add_Panel(c.Panel);
  // When the first section is fitted the second does not exist yet; Fit_Panel skips null panels,
  // and the second Build raises the group's width again.
  Fit_Panel(section);

  // A typed or pasted text shows its preview at once.
  connect(c.Edit, &QLineEdit::textChanged, this, [this, section] { Preview(section); });
  connect(c.Write, &QPushButton::clicked, this, [this, section] { Write(section); });
  // Fills the previews for the empty starting text, since textChanged has not fired yet.
  Preview(section);
}

// Height is the header plus the content's preferred height. Width is the widest content of all
// built sections plus 2, so both panels fit the widest one.
void TProduction_Page::Fit_Panel(TProduction_Section section) {
  TCategory_Panel* p = sections_[section].Panel;
  p->Set_Expanded_Height(p->Header_Height() + p->Content()->sizeHint().height());
  int width = 0;
  for (const TSection_Controls& c : sections_)
    if (c.Panel) width = std::max(width, c.Panel->Content()->sizeHint().width());
  group_->setMinimumWidth(width + 2);
}

// Only flagged sections are collapsed and disabled; the others keep their state.
void TProduction_Page::Apply_Access(const TProduction_Access& access) {
  for (int s = 0; s < 2; ++s)
    if (access.Section_Disabled[s]) {
      sections_[s].Panel->Set_Collapsed(true);
      sections_[s].Panel->setEnabled(false);
    }
}

// Resets texts and previews before the register lookup; neither Preview nor Fit_Panel reads regs_.
void TProduction_Page::Init_Production_Settings(const T_Param_Table& table) {
  for (int s = 0; s < 2; ++s) {
    TSection_Controls& c = sections_[s];
    c.Panel->Set_Caption(Lang_Text(9, s == Section_Serial_Number ? 0 : 15));
    c.Actual->setText(QStringLiteral("-"));
    c.Edit->clear();
    Preview(TProduction_Section(s));
    Fit_Panel(TProduction_Section(s));
  }
  regs_ = Find_Production_Registers(table);
}

// An unsupported register set keeps both buttons disabled whatever lock is.
void TProduction_Page::Production_Buttons_Enable(bool lock) {
  for (TSection_Controls& c : sections_) c.Write->setEnabled(!lock && regs_.Supported);
}

void TProduction_Page::Preview(TProduction_Section section) {
  TSection_Controls& c = sections_[section];
  const TCodes_Preview p = Preview_Codes(c.Edit->text());
  c.Ascii->setText(p.Ascii);
  c.Code->setText(p.Code);
}

// back receives the words read back from the drive; on failure the labels keep their old text.
bool TProduction_Page::Write(TProduction_Section section) {
  std::array<int32_t, 4> back{};
  if (!Write_Production_Text(section, sections_[section].Edit->text(), regs_, Wait_ms, back)) return false;
  Show_Words(section, back);
  return true;
}

void TProduction_Page::Show_Serial_Number_Words(const std::array<int32_t, 4>& words) {
  Show_Words(Section_Serial_Number, words);
}

void TProduction_Page::Show_User_Code_Words(const std::array<int32_t, 4>& words) {
  Show_Words(Section_User_Code, words);
}

// One text goes to three places: the program's drive record, the drive-information panel when one
// is set, and this section's Actual label.
void TProduction_Page::Show_Words(TProduction_Section section, const std::array<int32_t, 4>& words) {
  const QString text = Code_Words_Text(words);
  const bool serial = section == Section_Serial_Number;
  (serial ? Drive_Info().Serial_Number : Drive_Info().User_Code) = text;
  if (info_panel_)
    info_panel_->Value_Label(serial ? TDrive_Info_Panel::Serial_Number : TDrive_Info_Panel::User_Code)->setText(text);
  sections_[section].Actual->setText(text);
}

// Unlike Show_Words, this sets only the label and leaves the drive record and the information
// panel alone.
void TProduction_Page::Show_Actual_Text(TProduction_Section section, const QString& text) {
  sections_[section].Actual->setText(text);
}
