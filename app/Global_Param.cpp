/*
 * Builds the settings dialog in code and moves values between it and the global settings.
 * Init_Globalnich_Parametru fills the language list from the Language folder and seeds the value
 * records, and FormShow copies the settings into the controls each time the dialog opens. Check
 * boxes, the spin box and the encoding list write their setting on the user's action. The three
 * number edits go through Records instead: typing turns an edit yellow, Enter validates and
 * stores, Esc restores. Save copies Records, the language and the folders into the settings and
 * writes the file.
 */
#include "Global_Param.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "Choice_Boxes.h"
#include "Def_Textu.h"
#include "Funkce_Jazyku.h"
#include "INI_Parametry.h"
#include "Konverzni_Funkce.h"
#include "Prevodni_Funkce.h"
#include "Qt_Text_Binder.h"
#include "Textove_Funkce.h"
#include "TForm1.h"

namespace {

// Serves as the dialog's object name, the key for every designed text and the text-binder
// registration.
const QString kWindow = QStringLiteral("TForm_Global_Param");

// Plain-text format shows characters that look like markup literally.
QLabel* Plain_Label(QWidget* parent, const QString& text) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  l->setText(text);
  return l;
}

// The label's object name is also the key of its designed text.
QLabel* Label(QWidget* parent, const QString& name) {
  QLabel* l = Plain_Label(parent, Designed_Text(kWindow, name));
  l->setObjectName(name);
  return l;
}

// This order must match Folder_Setting's pointer array and the Folder_Edits indices. Index 4 gets
// the label name "Label_User_Prog" instead of "Label_Adresar_" plus its name.
const char* const kFolders[] = {"Parametry", "OSC_Zaznamy", "Firmware", "Rozlozeni", "User_Prog"};

// Returns a pointer into the global settings so callers read and write them in place; k must be
// 0..4, since the array is not bounds-checked.
QString* Folder_Setting(int k) {
  TGlobal_Parameters& g = Global_Parameters();
  QString* f[] = {&g.Parameters_Dir, &g.Osciloscope_Dir, &g.Firmware_Dir, &g.Layout_Dir, &g.User_Prog_Dir};
  return f[k];
}

}  // namespace

TForm_Global_Param::TForm_Global_Param(TForm1* main) : QDialog(main), main_(main) {
  setObjectName(kWindow);
  setWindowTitle(Designed_Text(kWindow, QString()));
  // A cancelled dialog returns an empty string, so the folder stays as it was and the picker
  // returns false.
  Select_Directory = [this](const QString& title, QString& folder) {
    const QString chosen = QFileDialog::getExistingDirectory(this, title, folder);
    if (!chosen.isEmpty()) folder = chosen;
    return !chosen.isEmpty();
  };

  auto* v = new QVBoxLayout(this);

  auto* comm = new QGroupBox(Designed_Text(kWindow, QStringLiteral("GroupBox_Komunikace")), this);
  comm->setObjectName(QStringLiteral("GroupBox_Komunikace"));
  auto* cg = new QGridLayout(comm);
  const char* rows[][2] = {{"Label_Scan_TimeOut", "Edit_Scan_TimeOut"},
                           {"Label_Comm_TimeOut", "Edit_Comm_TimeOut"},
                           {"Label_Monitor_Time", "Edit_Monitor_Time"}};
  // Same order as rows; the edit at index i gets Tag i + 1, which Edit() and Records[tag - 1] rely
  // on.
  QLineEdit** edits[] = {&Edit_Scan_TimeOut, &Edit_Comm_TimeOut, &Edit_Monitor_Time};
  for (int i = 0; i < 3; ++i) {
    cg->addWidget(Label(comm, QString::fromLatin1(rows[i][0])), i, 0);
    auto* e = new QLineEdit(comm);
    *edits[i] = e;
    e->setObjectName(QString::fromLatin1(rows[i][1]));
    e->setAlignment(Qt::AlignRight);
    e->setProperty("Tag", i + 1);
    e->setFixedWidth(80);
    // Lets eventFilter take Enter and Esc before the edit or the dialog sees them.
    e->installEventFilter(this);
    // textEdited fires only on typing, not on setText, so the texts written by Edit_Enter and
    // Edit_Esc do not turn the edit yellow again.
    connect(e, &QLineEdit::textEdited, this, [this, e] { Set_Yellow(e, true); });
    cg->addWidget(e, i, 1);
    cg->addWidget(Plain_Label(comm, QStringLiteral("ms")), i, 2);
  }
  CheckBox_Swap_Scan_IP = new QCheckBox(Designed_Text(kWindow, QStringLiteral("CheckBox_Swap_Scan_IP")), comm);
  CheckBox_Swap_Scan_IP->setObjectName(QStringLiteral("CheckBox_Swap_Scan_IP"));
  cg->addWidget(CheckBox_Swap_Scan_IP, 3, 0, 1, 3);
  CheckBox_Hide_Invalid_Net_Adapters =
      new QCheckBox(Designed_Text(kWindow, QStringLiteral("CheckBox_Hide_Invalid_Net_Adapters")), comm);
  CheckBox_Hide_Invalid_Net_Adapters->setObjectName(QStringLiteral("CheckBox_Hide_Invalid_Net_Adapters"));
  cg->addWidget(CheckBox_Hide_Invalid_Net_Adapters, 4, 0, 1, 3);
  v->addWidget(comm);

  auto* edit = new QGridLayout();
  CheckBox_Past_Inupt_Param_Mode =
      new QCheckBox(Designed_Text(kWindow, QStringLiteral("CheckBox_Past_Inupt_Param_Mode")), this);
  CheckBox_Past_Inupt_Param_Mode->setObjectName(QStringLiteral("CheckBox_Past_Inupt_Param_Mode"));
  edit->addWidget(CheckBox_Past_Inupt_Param_Mode, 0, 0, 1, 2);
  edit->addWidget(Label(this, QStringLiteral("Label_Desetin_Real_Hodnot")), 1, 0);
  SpinEdit_Desetin_Real_Hodnot = new TSpin_Box(this);
  SpinEdit_Desetin_Real_Hodnot->setObjectName(QStringLiteral("SpinEdit_Desetin_Real_Hodnot"));
  // The number of decimal places is limited to 1..8.
  SpinEdit_Desetin_Real_Hodnot->setRange(1, 8);
  edit->addWidget(SpinEdit_Desetin_Real_Hodnot, 1, 1);
  v->addLayout(edit);

  auto* lang = new QGroupBox(Designed_Text(kWindow, QStringLiteral("GroupBox_Jazyky")), this);
  lang->setObjectName(QStringLiteral("GroupBox_Jazyky"));
  auto* lg = new QVBoxLayout(lang);
  ComboBoxEx_Jazyky = new TCombo_Box(lang);
  ComboBoxEx_Jazyky->setObjectName(QStringLiteral("ComboBoxEx_Jazyky"));
  ComboBoxEx_Jazyky->setIconSize(QSize(18, 14));
  lg->addWidget(ComboBoxEx_Jazyky);
  FileListBox_Jazyky = new QListWidget(lang);
  FileListBox_Jazyky->setObjectName(QStringLiteral("FileListBox_Jazyky"));
  // Kept hidden; it only holds the language file names.
  FileListBox_Jazyky->hide();
  v->addWidget(lang);

  auto* csv = new QGroupBox(Designed_Text(kWindow, QStringLiteral("GroupBox_Osc_Csv_Encoding")), this);
  csv->setObjectName(QStringLiteral("GroupBox_Osc_Csv_Encoding"));
  auto* csvl = new QHBoxLayout(csv);
  csvl->addWidget(Label(csv, QStringLiteral("Label_Osc_Csv_Encoding")));
  ComboBox_Osc_Csv_Encoding = new TCombo_Box(csv);
  ComboBox_Osc_Csv_Encoding->setObjectName(QStringLiteral("ComboBox_Osc_Csv_Encoding"));
  // The item index is the File_Encoding value: 0 is Unicode, 1 is Ansi.
  ComboBox_Osc_Csv_Encoding->addItems({QStringLiteral("Unicode"), QStringLiteral("Ansi")});
  csvl->addWidget(ComboBox_Osc_Csv_Encoding, 1);
  v->addWidget(csv);

  auto* dirs = new QGroupBox(Designed_Text(kWindow, QStringLiteral("GroupBox_Adresare")), this);
  dirs->setObjectName(QStringLiteral("GroupBox_Adresare"));
  auto* dg = new QGridLayout(dirs);
  for (int k = 0; k < 5; ++k) {
    const QString n = QString::fromLatin1(kFolders[k]);
    dg->addWidget(Label(dirs, k == 4 ? QStringLiteral("Label_User_Prog") : QStringLiteral("Label_Adresar_") + n), k, 0);
    auto* e = new QLineEdit(dirs);
    e->setObjectName(QStringLiteral("Edit_Adresar_") + n);
    // Read-only, so a folder changes only through its "..." button.
    e->setReadOnly(true);
    e->setMinimumWidth(320);
    Folder_Edits[k] = e;
    dg->addWidget(e, k, 1);
    auto* b = new QPushButton(QStringLiteral("..."), dirs);
    b->setObjectName(QStringLiteral("BitBtn_Vyber_Adresar_") + n);
    // Without auto-default, Enter in the dialog does not press this button.
    b->setAutoDefault(false);
    b->setFixedWidth(30);
    connect(b, &QPushButton::clicked, this, [this, k] { Select_Folder(k); });
    dg->addWidget(b, k, 2);
  }
  v->addWidget(dirs);

  BitBtn_Save = new QPushButton(Designed_Text(kWindow, QStringLiteral("BitBtn_Save")), this);
  BitBtn_Save->setObjectName(QStringLiteral("BitBtn_Save"));
  BitBtn_Save->setAutoDefault(false);
  auto* bottom = new QHBoxLayout();
  bottom->addStretch(1);
  bottom->addWidget(BitBtn_Save);
  v->addLayout(bottom);

  // Controls that change their setting at once (user actions only).
  connect(CheckBox_Past_Inupt_Param_Mode, &QCheckBox::clicked, this,
          [](bool on) { Global_Parameters().Fast_Input_Mode = on; });
  connect(CheckBox_Swap_Scan_IP, &QCheckBox::clicked, this, [](bool on) { Global_Parameters().Swap_Scan_IP = on; });
  connect(CheckBox_Hide_Invalid_Net_Adapters, &QCheckBox::clicked, this,
          [](bool on) { Global_Parameters().Hide_Invalid_Adapters = on; });
  // valueChanged also fires on setValue, which is why FormShow blocks signals while it loads the
  // setting.
  connect(SpinEdit_Desetin_Real_Hodnot, QOverload<int>::of(&QSpinBox::valueChanged), this, [](int v) {
    Global_Parameters().Float_Dec_Place = v;
    Set_Float_Dec_Place(v);
  });
  // activated fires only on a user choice, so the setCurrentIndex in
  // Prepis_Hodnot_Do_Zadavacich_Prvku writes nothing back.
  connect(ComboBox_Osc_Csv_Encoding, QOverload<int>::of(&QComboBox::activated), this,
          [](int i) { Global_Parameters().File_Encoding = i; });
  // The flag lets Save take the language even when the configured one was not in the list.
  connect(ComboBoxEx_Jazyky, QOverload<int>::of(&QComboBox::activated), this, [this](int) { language_picked_ = true; });
  connect(BitBtn_Save, &QPushButton::clicked, this, &TForm_Global_Param::BitBtn_SaveClick);

  binder_ = std::make_unique<TText_Binder_Registration>(kWindow, this);
}

TForm_Global_Param::~TForm_Global_Param() = default;

QLineEdit* TForm_Global_Param::Edit(int tag) const {
  // Tag 1 and 2 select their edits; any other value gives the monitor edit.
  return tag == 1 ? Edit_Scan_TimeOut : tag == 2 ? Edit_Comm_TimeOut : Edit_Monitor_Time;
}

void TForm_Global_Param::Init_Globalnich_Parametru() {
  // The language list.
  language_folder_ = Program_Folder() + QStringLiteral("Language");
  QDir dir(language_folder_);
  // A missing folder is created, which leaves the language list empty.
  if (!dir.exists()) QDir().mkpath(language_folder_);
  // One listing: the language files and the flag pictures beside them.
  const QStringList all = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  QStringList files;
  for (const QString& f : all)
    if (f.endsWith(QLatin1String(".lang"), Qt::CaseInsensitive)) files << f;
  FileListBox_Jazyky->clear();
  FileListBox_Jazyky->addItems(files);
  ComboBoxEx_Jazyky->clear();
  // Matching uses upper-cased base names, so a setting ending in "English.lang" selects the file
  // "english.lang".
  const QString current = QFileInfo(Global_Parameters().Language_File).completeBaseName().toUpper();
  int selected = -1;
  for (const QString& f : files) {
    const QString name = QFileInfo(f).completeBaseName();
    // The flag picture of the same name; the letter case of its name may differ.
    QString picture;
    // An exact-case match ends the search; otherwise the last case-insensitive match in the
    // listing is kept.
    for (const QString& a : all)
      if (a.compare(name + QStringLiteral(".png"), Qt::CaseInsensitive) == 0) {
        picture = a;
        if (a == name + QStringLiteral(".png")) break;
      }
    QIcon icon;
    if (!picture.isEmpty()) {
      QImage img(dir.filePath(picture), "PNG");
      // The picture is stretched to 18×14 to fit the combo's icon size; a picture that fails to
      // load leaves the item without an icon.
      if (!img.isNull()) icon = QIcon(QPixmap::fromImage(img.scaled(18, 14, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    // The item data keeps the full file name with its extension, which Save joins to the folder.
    ComboBoxEx_Jazyky->addItem(icon, name, f);
    // Only the first matching file is selected.
    if (selected < 0 && name.toUpper() == current) selected = ComboBoxEx_Jazyky->count() - 1;
  }
  language_matched_ = selected >= 0;
  // With no match the first item shows, or nothing when the list is empty; language_matched_ stays
  // false, so Save keeps the setting.
  ComboBoxEx_Jazyky->setCurrentIndex(selected >= 0 ? selected : (ComboBoxEx_Jazyky->count() > 0 ? 0 : -1));

  // The number edits.
  const TGlobal_Parameters& g = Global_Parameters();
  const int values[3] = {g.Scan_TimeOut, g.Comm_TimeOut, g.Monitoring_Periode};
  // Each record allows 10..10000 and starts from the current setting.
  for (int i = 0; i < 3; ++i) Records[i] = {10, 10000, values[i]};
}

void TForm_Global_Param::Prepis_Hodnot_Do_Zadavacich_Prvku() {
  TGlobal_Parameters& g = Global_Parameters();
  // Any other value falls back to 0; for example, 5 becomes 0 (Unicode).
  if (g.File_Encoding < 0 || g.File_Encoding > 1) g.File_Encoding = 0;
  ComboBox_Osc_Csv_Encoding->setCurrentIndex(g.File_Encoding);
}

void TForm_Global_Param::FormShow() {
  const TGlobal_Parameters& g = Global_Parameters();
  // The records are reloaded from the settings, so values confirmed but not saved during the last
  // opening are dropped, and Edit_Esc shows them with digit grouping.
  Records[0].value = g.Scan_TimeOut;
  Records[1].value = g.Comm_TimeOut;
  Records[2].value = g.Monitoring_Periode;
  for (int tag = 1; tag <= 3; ++tag) Edit_Esc(Edit(tag));
  CheckBox_Past_Inupt_Param_Mode->setChecked(g.Fast_Input_Mode);
  CheckBox_Swap_Scan_IP->setChecked(g.Swap_Scan_IP);
  CheckBox_Hide_Invalid_Net_Adapters->setChecked(g.Hide_Invalid_Adapters);
  {
    const QSignalBlocker b(SpinEdit_Desetin_Real_Hodnot);
    SpinEdit_Desetin_Real_Hodnot->setValue(g.Float_Dec_Place);
  }
  for (int k = 0; k < 5; ++k) Folder_Edits[k]->setText(*Folder_Setting(k));
  const QString current = QFileInfo(g.Language_File).completeBaseName();
  // Both flags restart with each opening. If no item matches, the combo keeps its previous
  // selection and Save leaves the language alone.
  language_picked_ = false;
  language_matched_ = false;
  for (int i = 0; i < ComboBoxEx_Jazyky->count(); ++i)
    if (ComboBoxEx_Jazyky->itemText(i).compare(current, Qt::CaseInsensitive) == 0) {
      ComboBoxEx_Jazyky->setCurrentIndex(i);
      language_matched_ = true;
      break;
    }
  // main_ is a QPointer, so a destroyed main window is skipped.
  if (main_) main_->Center_Form_On_Main_Form(this);
}

void TForm_Global_Param::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

void TForm_Global_Param::Set_Yellow(QLineEdit* e, bool yellow) {
  QPalette p = e->palette();
  // Clearing the yellow takes the dialog's own base colour, not a fixed white.
  p.setColor(QPalette::Base, yellow ? QColor(Qt::yellow) : palette().color(QPalette::Base));
  e->setPalette(p);
}

void TForm_Global_Param::Edit_Enter(QLineEdit* e) {
  TValue_Record& r = Records[e->property("Tag").toInt() - 1];
  int32_t low = 0, high = 0;
  QString normalised;
  // On failure the function has shown its message and the typed text stays yellow. On success low
  // holds the value, checked against the record's 10..10000.
  if (!Check_Value_Range(e->text(), Unit_Type_Code::Int32, low, high, normalised, true, r.minimum, r.maximum))
    return;  // the message was shown; the edit stays yellow with the typed text
  e->setText(normalised);
  r.value = low;
  Set_Yellow(e, false);
}

void TForm_Global_Param::Edit_Esc(QLineEdit* e) {
  // Restores the last confirmed value and drops the typed text.
  e->setText(Int_To_Str_Grouped(Records[e->property("Tag").toInt() - 1].value));
  Set_Yellow(e, false);
}

bool TForm_Global_Param::eventFilter(QObject* watched, QEvent* event) {
  auto* e = qobject_cast<QLineEdit*>(watched);
  if (e && (e == Edit_Scan_TimeOut || e == Edit_Comm_TimeOut || e == Edit_Monitor_Time) &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool esc = key == Qt::Key_Escape;
    if (enter || esc) {
      // The edit takes Enter and Esc: they neither press a button nor close
      // the dialog.
      if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
      }
      if (enter)
        Edit_Enter(e);
      else
        Edit_Esc(e);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TForm_Global_Param::Select_Folder(int k) {
  QString folder = Folder_Edits[k]->text();
  if (Select_Directory && Select_Directory(Lang_Text(4, 110), folder)) {
    // A trailing "/" is added when missing, for example "/data/osc" becomes "/data/osc/".
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    Folder_Edits[k]->setText(folder);
  }
}

void TForm_Global_Param::BitBtn_SaveClick() {
  TGlobal_Parameters& g = Global_Parameters();
  // Only confirmed values are saved; text still yellow in an edit is ignored.
  g.Scan_TimeOut = Records[0].value;
  g.Comm_TimeOut = Records[1].value;
  g.Monitoring_Periode = Records[2].value;
  // The language changes only when the configured one is in the list or the
  // user picked one.
  const int i = ComboBoxEx_Jazyky->currentIndex();
  // If the configured file is not listed and the user picked nothing, the language setting is kept
  // even though the combo shows its first item.
  if (i >= 0 && (language_matched_ || language_picked_))
    g.Language_File = language_folder_ + QLatin1Char('/') + ComboBoxEx_Jazyky->itemData(i).toString();
  // All five folders are written back, changed or not.
  for (int k = 0; k < 5; ++k) *Folder_Setting(k) = Folder_Edits[k]->text();
  Save_Global_Parameters();
}
