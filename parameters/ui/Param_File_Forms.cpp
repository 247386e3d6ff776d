/*
 * Builds the parameter-file group dialog and the load-error window. Each TForm_Select_Axis entry
 * point sets saving_ and the axis-presence flags, presets and enables the boxes, and shows or
 * hides the swap button and target labels. It then calls Run, which re-evaluates the button and
 * runs Runner or exec; only on acceptance are the ticks copied back into the caller's references.
 * The error window is cleared with Smazani_Info_Tabulky and filled row by row; each show applies
 * the texts, widens columns 1 and 2 to their contents and sizes the height to the rows. Both
 * dialogs centre themselves over their parent's window when shown.
 */
#include "Param_File_Forms.h"

#include <QApplication>
#include <cmath>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "Funkce_Jazyku.h"
#include "Param_Grid.h"
#include "Pom_Funkce.h"
#include "Qt_Text_Binder.h"
#include "StringGrid_Prvky.h"
#include "Vcl_Controls.h"

namespace {

// Centred over the window's parent (the main window), kept inside the desktop
// the taskbar leaves.
void Centre_Over_Parent(QWidget* w) {
  // With no parent window or no primary screen, the dialog stays where Qt placed it.
  const QWidget* main = w->parentWidget() ? w->parentWidget()->window() : nullptr;
  const QScreen* s = QGuiApplication::primaryScreen();
  if (!main || !s) return;
  QRect bar;
  // The taskbar edge and its rectangle found here become margins, so the centred position keeps
  // clear of the taskbar.
  const int edge = Taskbar_From_Work_Area(s->geometry(), s->availableGeometry(), &bar);
  w->move(Center_On_Main_Form(main->frameGeometry(), w->frameGeometry().size(), s->virtualGeometry(),
                              Taskbar_Margins(edge, bar)));
}

// The swap button's picture: two arrows from the file's groups (left) to the
// drive's axes (right), straight or crossed.
QIcon Swap_Icon(bool crossed) {
  // 22 x 34 matches the icon size set on the swap button, so the picture is drawn at 1:1.
  QPixmap pm(22, 34);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 1.6));
  // a0 and a1 are the left ends at y 8 and y 26, and b0 and b1 the right ends; straight arrows
  // join ends at the same height, crossed ones swap heights.
  const QPointF a0(3, 8), a1(3, 26), b0(19, 8), b1(19, 26);
  auto arrow = [&](QPointF from, QPointF to) {
    p.drawLine(from, to);
    // d is the shaft's unit direction and n is d turned by 90 degrees, so each head stroke goes 5
    // px back along the shaft and 3 px to one side; for a0 to b0, d = (1,0) and n = (0,1), giving
    // strokes from (19,8) to (14,11) and to (14,5).
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF n(-d.y(), d.x());
    p.drawLine(to, to - 5 * d + 3 * n);
    p.drawLine(to, to - 5 * d - 3 * n);
  };
  arrow(a0, crossed ? b1 : b0);
  arrow(a1, crossed ? b0 : b1);
  return QIcon(pm);
}

// Error_Row_Height is the error grid's row height without its grid line; the header and rows add 1
// for that line.
constexpr int Button_Width = 75;
constexpr int Button_Height = 25;
constexpr int Error_Row_Height = 22;

}  // namespace

// ---- TForm_Select_Axis --------------------------------------------------------------

TForm_Select_Axis::TForm_Select_Axis(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  // The class name is both the object name and the key the text binder registers under at the end
  // of the constructor.
  const QString cls = QStringLiteral("TForm_Select_Axis");
  setObjectName(cls);
  setWindowTitle(QStringLiteral("Select Parameters Groups"));
  setModal(true);
  auto check = [this](const char* name, const char* text) {
    auto* c = new QCheckBox(QString::fromLatin1(text), this);
    c->setObjectName(QString::fromLatin1(name));
    // clicked, unlike toggled, fires only on user clicks, so the setChecked calls in the entry
    // points do not run the rule; Run runs it once instead.
    connect(c, &QCheckBox::clicked, this, &TForm_Select_Axis::Update_Button);
    return c;
  };
  CheckBox_Spolecne_Param = check("CheckBox_Spolecne_Param", "Common Parameters");
  CheckBox_Param_Osy_1 = check("CheckBox_Param_Osy_1", "Parameters Axis 1");
  CheckBox_Param_Osy_2 = check("CheckBox_Param_Osy_2", "Parameters Axis 2");
  SpeedButton_Zamena_Os = new QToolButton(this);
  SpeedButton_Zamena_Os->setObjectName(QStringLiteral("SpeedButton_Zamena_Os"));
  SpeedButton_Zamena_Os->setCheckable(true);
  SpeedButton_Zamena_Os->setAutoRaise(false);
  SpeedButton_Zamena_Os->setIconSize(QSize(22, 34));
  SpeedButton_Zamena_Os->setIcon(Swap_Icon(false));
  // toggled also fires on programmatic changes, so the icon follows setChecked(false) in the save
  // path; the load path blocks this signal and sets the icon itself.
  connect(SpeedButton_Zamena_Os, &QToolButton::toggled, this, [this](bool down) {
    SpeedButton_Zamena_Os->setIcon(Swap_Icon(down));
    Update_Button();
  });
  auto label = [this](const char* name, const char* text) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setText(QString::fromLatin1(text));
    return l;
  };
  Label_Out_Osa_0 = label("Label_Out_Osa_0", "Axis 1");
  Label_Out_Osa_1 = label("Label_Out_Osa_1", "Axis 2");
  // The caption is replaced by each entry point; as the default button it also accepts on Enter.
  BitBtn_Load_Save = new QPushButton(QStringLiteral("Save..."), this);
  BitBtn_Load_Save->setObjectName(QStringLiteral("BitBtn_Load_Save"));
  BitBtn_Load_Save->setFixedSize(Button_Width, Button_Height);
  BitBtn_Load_Save->setDefault(true);
  connect(BitBtn_Load_Save, &QPushButton::clicked, this, &QDialog::accept);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(8, 6, 3, 3);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(2);
  grid->addWidget(CheckBox_Spolecne_Param, 0, 0, 1, 3);
  grid->addWidget(CheckBox_Param_Osy_1, 1, 0);
  grid->addWidget(CheckBox_Param_Osy_2, 2, 0);
  // The swap button spans both axis rows, between the group boxes in column 0 and the target
  // labels in column 2, matching its arrows.
  grid->addWidget(SpeedButton_Zamena_Os, 1, 1, 2, 1, Qt::AlignCenter);
  grid->addWidget(Label_Out_Osa_0, 1, 2);
  grid->addWidget(Label_Out_Osa_1, 2, 2);
  // Row 3 takes any extra height, so the button in row 4 stays at the bottom.
  grid->setRowStretch(3, 1);
  grid->addWidget(BitBtn_Load_Save, 4, 0, 1, 3, Qt::AlignRight | Qt::AlignBottom);
  grid->setColumnStretch(0, 1);
  binder_ = std::make_unique<TText_Binder_Registration>(cls, this);
}

TForm_Select_Axis::~TForm_Select_Axis() = default;

void TForm_Select_Axis::Update_Button() {
  // When saving, axis presence does not limit the button, because both flags count as present;
  // when loading, the drive's axes do.
  const bool first = saving_ || first_present_;
  const bool second = saving_ || second_present_;
  // The swap state counts only when loading; the save path also unchecks and hides the button.
  BitBtn_Load_Save->setEnabled(Param_File_Button_Enabled(
      CheckBox_Spolecne_Param->isChecked(), CheckBox_Param_Osy_1->isChecked(), CheckBox_Param_Osy_2->isChecked(),
      !saving_ && SpeedButton_Zamena_Os->isChecked(), first, second));
}

bool TForm_Select_Axis::Run() {
  Update_Button();
  // Runner lets tests answer without a modal loop; any result other than Accepted, such as closing
  // the window, is a cancel.
  const int result = Runner ? Runner(*this) : exec();
  return result == QDialog::Accepted;
}

bool TForm_Select_Axis::Vyber_Skupin_s_Parametry_Pro_Ulozeni(bool& Spolecne, bool& Osa_0, bool& Osa_1,
                                                             bool first_axis_present, bool second_axis_present) {
  // Both presence flags are forced true so Update_Button ignores them; when saving, the drive's
  // axes act through the boxes' enabled state instead.
  saving_ = true;
  first_present_ = second_present_ = true;
  auto set = [](QCheckBox* c, bool on) {
    c->setEnabled(on);
    c->setChecked(on);
  };
  set(CheckBox_Spolecne_Param, first_axis_present || second_axis_present);
  set(CheckBox_Param_Osy_1, first_axis_present);
  set(CheckBox_Param_Osy_2, second_axis_present);
  // Unchecking fires toggled, which resets the icon to straight before the button is hidden.
  SpeedButton_Zamena_Os->setChecked(false);
  SpeedButton_Zamena_Os->hide();
  Label_Out_Osa_0->hide();
  Label_Out_Osa_1->hide();
  BitBtn_Load_Save->setText(Lang_Text(2, 8));
  // On cancel, the caller's references keep their values.
  if (!Run()) return false;
  Spolecne = CheckBox_Spolecne_Param->isChecked();
  Osa_0 = CheckBox_Param_Osy_1->isChecked();
  Osa_1 = CheckBox_Param_Osy_2->isChecked();
  return true;
}

bool TForm_Select_Axis::Vyber_Skupin_s_Parametry_Pro_Nacteni(bool& Spolecne, bool& Osa_0, bool& Osa_1, bool& Zamena_Os,
                                                             bool first_axis_present, bool second_axis_present) {
  saving_ = false;
  first_present_ = first_axis_present;
  second_present_ = second_axis_present;
  auto set = [](QCheckBox* c, bool on) {
    c->setEnabled(on);
    c->setChecked(on);
  };
  set(CheckBox_Spolecne_Param, Spolecne);
  set(CheckBox_Param_Osy_1, Osa_0);
  set(CheckBox_Param_Osy_2, Osa_1);
  {
    // The blocker stops toggled while presetting, so the icon is set here directly and the button
    // rule runs once, in Run.
    const QSignalBlocker block(SpeedButton_Zamena_Os);
    SpeedButton_Zamena_Os->setChecked(Zamena_Os);
    SpeedButton_Zamena_Os->setIcon(Swap_Icon(Zamena_Os));
  }
  SpeedButton_Zamena_Os->show();
  Label_Out_Osa_0->show();
  Label_Out_Osa_1->show();
  // Target labels are greyed for axes the drive lacks; the button rule uses the same presence
  // flags.
  Label_Out_Osa_0->setEnabled(first_axis_present);
  Label_Out_Osa_1->setEnabled(second_axis_present);
  BitBtn_Load_Save->setText(Lang_Text(2, 7));
  if (!Run()) return false;
  Spolecne = CheckBox_Spolecne_Param->isChecked();
  Osa_0 = CheckBox_Param_Osy_1->isChecked();
  Osa_1 = CheckBox_Param_Osy_2->isChecked();
  Zamena_Os = SpeedButton_Zamena_Os->isChecked();
  return true;
}

void TForm_Select_Axis::Place_Button() {
  // The layout is the grid built in the constructor; the cast guards against there being none.
  auto* grid = qobject_cast<QGridLayout*>(layout());
  if (!grid) return;
  // Centred while the swap button shows, else at the right edge.
  const Qt::Alignment h = SpeedButton_Zamena_Os->isHidden() ? Qt::AlignRight : Qt::AlignHCenter;
  grid->setAlignment(BitBtn_Load_Save, h | Qt::AlignBottom);
}

void TForm_Select_Axis::showEvent(QShowEvent* e) {
  // The alignment and button state are set before the layout is activated, so the size hint
  // reflects the current mode.
  Place_Button();
  Update_Button();
  // The designed client area, larger only where the texts need it.
  layout()->activate();
  // Activating first makes sizeHint count the texts set since the last show; 205 x 115 is the
  // floor, and the fixed size stops the user from resizing.
  setFixedSize(sizeHint().expandedTo(QSize(205, 115)));
  QDialog::showEvent(e);
  // Centring needs the final size, so it follows setFixedSize and the base showEvent.
  Centre_Over_Parent(this);
}

// ---- TForm_Load_Error_Info -------------------------------------------------------------

namespace {

// Paints the error grid white, with column 0 left-aligned and the others centred, and frames the
// row that is selected or remembered.
class TError_Grid_Delegate : public TStringGrid_Delegate {
 public:
  // remembered points at the dialog's remembered_row_, so every paint reads the current value.
  TError_Grid_Delegate(QObject* parent, const int* remembered) : TStringGrid_Delegate(parent) {
    On_Draw_Cell = [remembered](QPainter& p, const TGrid_Cell& c) {
      if (c.col == 0)
        Draw_Cell_White_Left(p, c);
      else
        Draw_Cell_White_Center(p, c);
      if (c.selected || c.row == *remembered) Draw_Row_Focus_Frame(p, c.grid, c.row);
    };
  }
};

}  // namespace

TForm_Load_Error_Info::TForm_Load_Error_Info(QWidget* parent) : QDialog(parent, Qt::Dialog) {
  const QString cls = QStringLiteral("TForm_Load_Error_Info");
  setObjectName(cls);
  setWindowTitle(QStringLiteral("Incorrectly uploaded parameters"));
  setModal(true);
  setSizeGripEnabled(true);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);

  // The grid starts with one row because an empty table still keeps one blank row, which the first
  // added line fills.
  StringGrid_Info = new QTableWidget(1, 3, this);
  StringGrid_Info->setObjectName(QStringLiteral("StringGrid_Info"));
  auto* header = new TStringGrid_Header(StringGrid_Info);
  StringGrid_Info->setHorizontalHeader(header);
  header->setSectionResizeMode(QHeaderView::Fixed);
  // Column 0 takes what columns 1 and 2 leave of the grid, the vertical
  // scroll bar excluded while it shows.
  header->setSectionResizeMode(0, QHeaderView::Stretch);
  header->setHighlightSections(false);
  header->setSectionsClickable(false);
  // The header matches the row height: row height plus 1 for the grid line.
  header->setFixedHeight(Error_Row_Height + 1);
  StringGrid_Info->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Error"), QStringLiteral("Address")});
  StringGrid_Info->verticalHeader()->hide();
  StringGrid_Info->verticalHeader()->setMinimumSectionSize(1);
  StringGrid_Info->verticalHeader()->setDefaultSectionSize(Error_Row_Height + 1);
  StringGrid_Info->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  StringGrid_Info->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid_Info->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid_Info->setWordWrap(false);
  StringGrid_Info->setCornerButtonEnabled(false);
  // Column 0 stretches to fill the width, so no horizontal scrolling is needed.
  StringGrid_Info->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid_Info->setShowGrid(false);
  StringGrid_Info->setItemDelegate(new TError_Grid_Delegate(StringGrid_Info, &remembered_row_));
  StringGrid_Info->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(StringGrid_Info, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
    // With a single row, remembered_row_ stays -1, so that row is framed only while selected.
    if (rows_ < 2) return;  // one row: nothing to tell apart
    remembered_row_ = row;
    // The old and new rows are repainted with a 2 px margin so the focus frame at their edges is
    // redrawn; -1 (no previous row) is skipped.
    for (int r : {previous, row})
      if (r >= 0) StringGrid_Info->viewport()->update(Grid_Row_Rect(StringGrid_Info, r).adjusted(-2, -2, 2, 2));
  });
  v->addWidget(StringGrid_Info, 1);

  PopupMenu_Info = new QMenu(this);
  PopupMenu_Info->setObjectName(QStringLiteral("PopupMenu_Info"));
  Copy_To_Clipboard = PopupMenu_Info->addAction(QStringLiteral("Copy All to Clipboard"));
  Copy_To_Clipboard->setObjectName(QStringLiteral("Copy_To_Clipboard"));
  connect(Copy_To_Clipboard, &QAction::triggered, this, &TForm_Load_Error_Info::Copy_To_ClipboardClick);
  connect(StringGrid_Info, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu_Info->popup(StringGrid_Info->viewport()->mapToGlobal(at)); });

  Panel_Bottom = new TPanel(QStringLiteral("Panel_Bottom"), this, QString());
  // 37 = the 25 px button plus 6 px margins above and below.
  Panel_Bottom->setFixedHeight(37);
  auto* h = new QHBoxLayout(Panel_Bottom);
  h->setContentsMargins(6, 6, 6, 6);
  // Stretches on both sides centre the OK button.
  h->addStretch(1);
  BitBtn_OK = new QPushButton(QStringLiteral("OK"), Panel_Bottom);
  BitBtn_OK->setObjectName(QStringLiteral("BitBtn_OK"));
  BitBtn_OK->setFixedSize(Button_Width, Button_Height);
  BitBtn_OK->setDefault(true);
  connect(BitBtn_OK, &QPushButton::clicked, this, &QDialog::accept);
  h->addWidget(BitBtn_OK);
  h->addStretch(1);
  v->addWidget(Panel_Bottom);

  // FormShow later resizes the height to the rows, within 154 and 300.
  setMinimumSize(400, 154);
  resize(475, 300);
  binder_ = std::make_unique<TText_Binder_Registration>(cls, this);
  Smazani_Info_Tabulky();
}

TForm_Load_Error_Info::~TForm_Load_Error_Info() = default;

void TForm_Load_Error_Info::Smazani_Info_Tabulky() {
  // clearContents keeps the row count; setRowCount(1) then leaves one blank row, and rows_ = 0
  // marks it free.
  StringGrid_Info->clearContents();
  StringGrid_Info->setRowCount(1);
  rows_ = 0;
  remembered_row_ = -1;
}

void TForm_Load_Error_Info::Radek_Do_Info_Tabulky(const QString& Oznaceni, const QString& Popis, int32_t Kod_Chyby) {
  // The first line reuses the blank row; later lines add one row each. After a clear, the first
  // call writes row 0 (rows_ 1) and the second sets the count to 2 and writes row 1.
  if (rows_ > 0) StringGrid_Info->setRowCount(rows_ + 1);
  // Columns are Name, Error and Address, so Popis goes into column 0 and Oznaceni into column 2.
  const QString texts[3] = {Popis, Load_Error_Text(Kod_Chyby), Oznaceni};
  for (int c = 0; c < 3; ++c) StringGrid_Info->setItem(rows_, c, new QTableWidgetItem(texts[c]));
  ++rows_;
}

void TForm_Load_Error_Info::Fill(const std::vector<T_Load_Error_Row>& rows) {
  Smazani_Info_Tabulky();
  for (const T_Load_Error_Row& r : rows) Radek_Do_Info_Tabulky(r.Oznaceni, r.Popis, r.Kod_Chyby);
}

QString TForm_Load_Error_Info::Clipboard_Text() const {
  QString text;
  auto cell = [this](int r, int c) {
    const QTableWidgetItem* it = StringGrid_Info->item(r, c);
    return it ? it->text() : QString();
  };
  // Only rows_ rows are copied, so after a clear the text is empty; a missing item gives an empty
  // cell.
  for (int r = 0; r < rows_; ++r)
    text += cell(r, 0) + QStringLiteral(" | ") + cell(r, 1) + QStringLiteral(" | ") + cell(r, 2) +
            QStringLiteral("\r\n");
  return text;
}

void TForm_Load_Error_Info::Copy_To_ClipboardClick() { QGuiApplication::clipboard()->setText(Clipboard_Text()); }

int TForm_Load_Error_Info::Run() { return Runner ? Runner(*this) : exec(); }

void TForm_Load_Error_Info::FormShow() {
  // The texts are applied on each show, so they follow the current language.
  setWindowTitle(Lang_Text(1, 170));
  BitBtn_OK->setText(Lang_Text(0, 2));
  StringGrid_Info->setHorizontalHeaderLabels({Lang_Text(1, 171), Lang_Text(1, 172), Lang_Text(1, 173)});
  // The designed widths, wider where this font needs it for a text of the column.
  const QFontMetrics fm(StringGrid_Info->font());
  const auto* header = qobject_cast<const TStringGrid_Header*>(StringGrid_Info->horizontalHeader());
  // Column 0 stretches, so its designed value is not used and the loop starts at 1.
  const int designed[3] = {0, 110, 70};
  for (int c = 1; c < 3; ++c) {
    int w = designed[c];
    // A section holds the cell and its grid line.
    if (header) w = std::max(w, header->Caption_Width(c) - 1);
    for (int r = 0; r < rows_; ++r)
      if (const QTableWidgetItem* it = StringGrid_Info->item(r, c)) w = std::max(w, fm.horizontalAdvance(it->text()) + 12);
    StringGrid_Info->setColumnWidth(c, w + 1);
  }
  // As high as the rows need, up to the designed height: the bottom panel,
  // the grid's header and frame, and the rows.
  const int needed = Panel_Bottom->height() + StringGrid_Info->horizontalHeader()->height() +
                     2 * StringGrid_Info->frameWidth() + StringGrid_Info->verticalHeader()->length() + 3;
  // The height is clamped between the minimum height and 300; the width is kept.
  resize(width(), std::max(minimumHeight(), std::min(needed, 300)));
  Centre_Over_Parent(this);
}

void TForm_Load_Error_Info::showEvent(QShowEvent* e) {
  // The base handler runs first, so the resize and centring apply to the shown window.
  QDialog::showEvent(e);
  FormShow();
}
