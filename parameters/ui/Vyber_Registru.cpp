/*
 * Builds the register picker as a fixed-size dialog. The left side holds a scrolling panel group
 * with one basic-group check-list panel. The right side holds a name mask with a star check box on
 * each side, one insert button per axis and a three-column parameter list. Fill_Picker_List asks
 * the T_Register_Picker for the matching table rows and rebuilds both the list and index_, which
 * maps each list position to a table row; group changes, star clicks and key releases in the mask
 * edit all call it. An insert button turns the selected items into rows through index_ and passes
 * them, with its axis and the stored callback, to the picker.
 */
#include "Vyber_Registru.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Def_Textu.h"
#include "Funkce_Grafiky.h"
#include "Funkce_Jazyku.h"
#include "Group_CheckList_Panel.h"
#include "Qt_Text_Binder.h"
#include "StringGrid_Prvky.h"

namespace {

// The dialog's object name, and the window under which each designed text of the dialog is looked
// up.
const QString kWindow = QStringLiteral("TForm_Vyber_Registru");

// Client size of the window as designed.
constexpr int Picker_Width = 726;
constexpr int Picker_Height = 342;
constexpr int Name_Column_Width = 200;
constexpr int Unit_Column_Width = 70;

// With an empty name it finds the entry that Def_Textu registers for the window's own caption.
QString Designed(const QString& name) { return Designed_Text(kWindow, name); }

QGroupBox* Make_Group(QWidget* parent, const QString& name) {
  auto* g = new QGroupBox(Designed(name), parent);
  g->setObjectName(name);
  return g;
}

// Both stars start checked; Fill_Picker_List passes their states together with the mask text to
// Picker_Mask.
QCheckBox* Make_Star(QWidget* parent, const QString& name) {
  auto* c = new QCheckBox(QStringLiteral("*"), parent);
  c->setObjectName(name);
  c->setChecked(true);
  return c;
}

}  // namespace

// table_ is declared before picker_, so it is bound first and the picker is built on the chosen
// table; a null table means the program's table.
TForm_Vyber_Registru::TForm_Vyber_Registru(QWidget* parent, T_Param_Table* table)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      table_(table ? *table : Param_Table()),
      picker_(table_) {
  setObjectName(kWindow);
  // A first title from the designed text; Inicializace_Vyberu_Registru replaces it with the
  // language text.
  setWindowTitle(Designed(QString()));
  // A window of its own takes the main window's font.
  if (parent) setFont(parent->font());
  setFixedSize(Picker_Width, Picker_Height);

  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(4, 4, 4, 4);
  h->setSpacing(4);
  // Left: the basic groups.
  auto* scroll = new QScrollArea(this);
  scroll->setFixedWidth(175);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  CategoryPanelGroup_Skupiny_Param = new TCategory_Panel_Group(QStringLiteral("CategoryPanelGroup_Skupiny_Param"));
  scroll->setWidget(CategoryPanelGroup_Skupiny_Param);
  // The panel's Refill_Wanted refills the list, so a change of the chosen groups shows at once.
  CategoryPanel_Basic_Skupiny_Param = new TGroup_CheckList_Panel(
      QStringLiteral("CategoryPanel_Basic_Skupiny_Param"), QStringLiteral("CheckListBox_Basic_Skupiny_Param_All"),
      QStringLiteral("CheckListBox_Basic_Skupiny_Param"), 0, -1, CategoryPanelGroup_Skupiny_Param);
  CategoryPanelGroup_Skupiny_Param->Add_Panel(CategoryPanel_Basic_Skupiny_Param);
  connect(CategoryPanel_Basic_Skupiny_Param, &TGroup_CheckList_Panel::Refill_Wanted, this,
          &TForm_Vyber_Registru::Fill_Picker_List);
  h->addWidget(scroll);

  // Right: mask and insert buttons above the parameter list.
  auto* right = new QVBoxLayout();
  right->setSpacing(4);
  auto* top = new QHBoxLayout();
  GroupBox_Maska_Jmena = Make_Group(this, QStringLiteral("GroupBox_Maska_Jmena"));
  auto* mh = new QHBoxLayout(GroupBox_Maska_Jmena);
  CheckBox_Pred_Name_Mask = Make_Star(GroupBox_Maska_Jmena, QStringLiteral("CheckBox_Pred_Name_Mask"));
  Edit_Name_Mask = new QLineEdit(GroupBox_Maska_Jmena);
  Edit_Name_Mask->setObjectName(QStringLiteral("Edit_Name_Mask"));
  // Key releases in the mask edit reach eventFilter, which refills the list as the user types.
  Edit_Name_Mask->installEventFilter(this);
  CheckBox_Za_Name_Mask = Make_Star(GroupBox_Maska_Jmena, QStringLiteral("CheckBox_Za_Name_Mask"));
  mh->addWidget(CheckBox_Pred_Name_Mask);
  mh->addWidget(Edit_Name_Mask, 1);
  mh->addWidget(CheckBox_Za_Name_Mask);
  top->addWidget(GroupBox_Maska_Jmena, 1);
  for (int axis = 0; axis < 2; ++axis) {
    const QString n = QString::number(axis + 1);
    QGroupBox* g = Make_Group(this, QStringLiteral("GroupBox_Osa_") + n);
    g->setProperty("Tag", axis);
    auto* gh = new QHBoxLayout(g);
    auto* b = new QPushButton(Designed(QStringLiteral("BitBtn_Vlozeni_Param_Osa_") + n), g);
    b->setObjectName(QStringLiteral("BitBtn_Vlozeni_Param_Osa_") + n);
    b->setProperty("Tag", axis);
    // Auto-default off keeps the insert buttons from becoming the dialog's default button that
    // Enter presses.
    b->setAutoDefault(false);
    gh->addWidget(b);
    top->addWidget(g);
    // axis is captured by value, so each button inserts for its own axis.
    connect(b, &QPushButton::clicked, this, [this, axis] { Insert_Selected(axis); });
    (axis == 0 ? GroupBox_Osa_1 : GroupBox_Osa_2) = g;
    (axis == 0 ? BitBtn_Vlozeni_Param_Osa_1 : BitBtn_Vlozeni_Param_Osa_2) = b;
  }
  right->addLayout(top);
  // Column titles stay empty until start-up sets the language texts; extended row selection lets
  // one insert click take several parameters.
  ListView_Parametry = new QTreeWidget(this);
  ListView_Parametry->setObjectName(QStringLiteral("ListView_Parametry"));
  ListView_Parametry->setColumnCount(3);
  ListView_Parametry->setHeaderLabels({QString(), QString(), QString()});
  ListView_Parametry->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView_Parametry->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView_Parametry->setAllColumnsShowFocus(true);
  ListView_Parametry->setUniformRowHeights(true);
  ListView_Parametry->installEventFilter(this);
  Install_List_View_Painters(ListView_Parametry, 3);
  right->addWidget(ListView_Parametry, 1);
  h->addLayout(right, 1);

  // clicked fires only on user clicks and not on setChecked, so setting a star from code does not
  // refill.
  connect(CheckBox_Pred_Name_Mask, &QCheckBox::clicked, this, &TForm_Vyber_Registru::Fill_Picker_List);
  connect(CheckBox_Za_Name_Mask, &QCheckBox::clicked, this, &TForm_Vyber_Registru::Fill_Picker_List);
  binder_ = std::make_unique<TText_Binder_Registration>(kWindow, this);
}

TForm_Vyber_Registru::~TForm_Vyber_Registru() = default;

void TForm_Vyber_Registru::Inicializace_Vyberu_Registru() {
  setWindowTitle(Lang_Text(6, 80));
  // BitBtn_Vlozeni_Param_Osa_2 takes the caption of the first insert button.
  BitBtn_Vlozeni_Param_Osa_2->setText(BitBtn_Vlozeni_Param_Osa_1->text());
  CategoryPanel_Basic_Skupiny_Param->Set_Texts(Lang_Text(6, 30), {Lang_Text(6, 32)});
  ListView_Parametry->setHeaderLabels({Lang_Text(6, 10), Lang_Text(6, 13), Lang_Text(6, 14)});
  ListView_Parametry->header()->resizeSection(0, Name_Column_Width);
  ListView_Parametry->header()->resizeSection(1, Unit_Column_Width);
  Fit_Header_Captions(ListView_Parametry->header());
  // Activates the layout so the list's viewport has its final width before the third column is
  // sized from it.
  layout()->activate();
  // rest is the viewport width left after the first two columns (as Fit_Header_Captions left
  // them), a scroll bar's width and one pixel. E.g. a 500 px viewport and a 17 px scroll bar give
  // 500 − 200 − 70 − 17 − 1 = 212; the column never goes below 50.
  const int rest = ListView_Parametry->viewport()->width() - ListView_Parametry->header()->sectionSize(0) -
                   ListView_Parametry->header()->sectionSize(1) - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 1;
  ListView_Parametry->header()->resizeSection(2, std::max(rest, 50));
  // The groups are filled after the panel's texts are set, and the panel group's height then
  // follows the filled list.
  CategoryPanel_Basic_Skupiny_Param->Fill_Group_CheckList(table_.T_Pole_Basic_Skupin_Param, true);
  CategoryPanelGroup_Skupiny_Param->Update_Height();
  index_.reserve(static_cast<size_t>(table_.Count()) + 1);
  Fill_Picker_List();
}

void TForm_Vyber_Registru::Fill_Picker_List() {
  const QString mask = Picker_Mask(Edit_Name_Mask->text(), CheckBox_Pred_Name_Mask->isChecked(),
                                    CheckBox_Za_Name_Mask->isChecked());
  std::vector<int> rows;
  // rows receives the table row of each matching parameter in list order; Unchanged leaves the
  // list, index_ and the user's selection as they are.
  const T_Register_Picker::TFill r = picker_.Fill(mask, CategoryPanel_Basic_Skupiny_Param->Lists(), rows);
  if (r == T_Register_Picker::TFill::Unchanged) return;
  // Painting is off while the list is cleared and refilled, and the items go in with one call;
  // index_ is rebuilt in step, so index_[i] is the table row of item i.
  ListView_Parametry->setUpdatesEnabled(false);
  ListView_Parametry->clear();
  index_.clear();
  QList<QTreeWidgetItem*> items;
  for (int row : rows) {
    const T_Def_Param& p = table_.T_Pole_Param[row];
    items << new QTreeWidgetItem(QStringList{p.Name, p.Unit_, p.Description});
    index_.push_back(row);
  }
  ListView_Parametry->addTopLevelItems(items);
  ListView_Parametry->setUpdatesEnabled(true);
}

// Items are scanned in list order, so rows reach the picker in the order shown; an item with no
// index_ entry is skipped, and with nothing selected an empty list is passed.
void TForm_Vyber_Registru::Insert_Selected(int axis) {
  std::vector<int> selected;
  for (int i = 0; i < ListView_Parametry->topLevelItemCount(); ++i)
    if (ListView_Parametry->topLevelItem(i)->isSelected() && i < static_cast<int>(index_.size()))
      selected.push_back(index_[static_cast<size_t>(i)]);
  picker_.Insert(selected, axis, insert_);
}

// Centres the dialog over the top-level window of its parent, e.g. a 1200×800 main window at (100,
// 50) and a 740×380 dialog frame give (330, 260); with no parent the dialog stays where it is.
void TForm_Vyber_Registru::Place_Window() {
  QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
  if (!main) return;
  const QRect m = main->frameGeometry();
  move(m.left() + (m.width() - frameGeometry().width()) / 2, m.top() + (m.height() - frameGeometry().height()) / 2);
}

void TForm_Vyber_Registru::Show_For_Insert(const T_Insert_Param& insert, bool axis_1, bool axis_2) {
  // The callback is kept until the next show, and every insert click until then uses it.
  insert_ = insert;
  BitBtn_Vlozeni_Param_Osa_1->setEnabled(axis_1);
  BitBtn_Vlozeni_Param_Osa_2->setEnabled(axis_2);
  Place_Window();
  show();
}

void TForm_Vyber_Registru::Vyber_Parametru_Pro_Vlozeni(const T_Insert_Param& insert, bool axis_1, bool axis_2) {
  Show_For_Insert(insert, axis_1, axis_2);
  // show() has already run; exec() then makes the dialog modal and returns only once it is closed.
  exec();
}

bool TForm_Vyber_Registru::eventFilter(QObject* watched, QEvent* event) {
  // A key release, so the edit already holds the new text when the list is refilled.
  if (watched == Edit_Name_Mask && event->type() == QEvent::KeyRelease) {
    // Esc closes the window; every other key release refills.
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) Fill_Picker_List();
  }
  // The base result is returned, so this filter consumes no event and Esc still reaches the
  // dialog.
  return QDialog::eventFilter(watched, event);
}
