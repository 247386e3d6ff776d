/*
 * Builds windows whose controls come from the text catalogue, and the external window that holds
 * the user-program page. TCatalogue_Form takes its object name from its class name and its title
 * from the catalogue entry with an empty control name. It then registers with the text table under
 * the same class name. Build_Catalogue_Controls adds one widget for each catalogue entry of that
 * class and stacks them in the first column of a grid. TForm_Externi_User_Prog passes close,
 * resize and move on to its TDetachable_Page, which moves the page and records the bounds into
 * Position.
 */
#include "Secondary_Forms.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "Choice_Boxes.h"
#include "Def_Textu.h"
#include "Funkce_Jazyku.h"
#include "Qt_Text_Binder.h"
#include "TForm1.h"
#include "Vcl_Controls.h"

TCatalogue_Form::TCatalogue_Form(const QString& window_class, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), class_(window_class) {
  setObjectName(window_class);
  // The entry with an empty control name stands for the window itself. Its first designed text
  // becomes the title; with no entry the title is left unset.
  const TText_Control* w = Find_Text_Control(window_class, QString());
  if (w) setWindowTitle(w->designed.value(0));
  binder_ = std::make_unique<TText_Binder_Registration>(window_class, this);
}

TCatalogue_Form::~TCatalogue_Form() = default;

void TCatalogue_Form::Build_Catalogue_Controls() {
  auto* grid = qobject_cast<QGridLayout*>(layout());
  // An existing grid layout is reused, so a second call adds to the same grid.
  if (!grid) grid = new QGridLayout(this);
  // New widgets start below the rows already in the grid.
  int row = grid->rowCount();
  auto add = [&](const TText_Control& c) {
    // Entries of other windows and unnamed entries are skipped. So is a name that is already a
    // child, including one added earlier in this same pass, which means an entry listed both in
    // the table and in the copies is built only once.
    if (c.window != class_ || c.name.isEmpty() || findChild<QObject*>(c.name)) return;
    QWidget* w = nullptr;
    const QString text = c.designed.value(0);
    // The catalogue kind picks button, tool button or combo box. Any other kind is chosen by the
    // name's prefix, and a label is the fallback.
    switch (c.kind) {
      case TControl_Kind::Button: w = new QPushButton(text, this); break;
      case TControl_Kind::Tool_Button: {
        auto* b = new QToolButton(this);
        Set_Hint(b, text);
        w = b;
        break;
      }
      case TControl_Kind::Combo_Box: {
        auto* cb = new TCombo_Box(this);
        // Every designed text of a combo box becomes one item, in order.
        cb->addItems(c.designed);
        w = cb;
        break;
      }
      default:
        if (c.name.startsWith(QLatin1String("GroupBox")))
          w = new QGroupBox(text, this);
        else if (c.name.startsWith(QLatin1String("CheckBox")))
          w = new QCheckBox(text, this);
        else if (c.name.startsWith(QLatin1String("Panel")))
          w = new TPanel(c.name, this, text);
        else {
          // The label is plain text, so a designed text is shown literally and never read as
          // markup.
          auto* l = new QLabel(this);
          l->setTextFormat(Qt::PlainText);
          l->setText(text);
          w = l;
        }
        break;
    }
    w->setObjectName(c.name);
    grid->addWidget(w, row++, 0);
  };
  for (const TText_Control_Entry& e : Text_Control_Entries()) add(e.control);
  for (const TText_Copy& c : Text_Copies()) add(c.target);
  // A stretch row below the last widget keeps the controls packed at the top.
  grid->setRowStretch(row, 1);
}

// ---- External user-program window --------------------------------------------

namespace {
// The user program's tab of the main tab strip.
constexpr int User_Prog_Tab = 3;

TDetachable_Page::TParts User_Prog_Parts(TForm1* main) {
  if (!main) return {};
  return {main->Panel_Podklad_User_Program, main->TabSheet_Hl_User_Program, main->ToolButton_Externi_User_Prog,
          main->IceTabSet_Hl, User_Prog_Tab, main->PageControlEx_Hl, [] { return Lang_Text(4, 4); }};
}
}  // namespace

// Position is declared before page_, so it already exists when the page object is given a
// reference to it.
TForm_Externi_User_Prog::TForm_Externi_User_Prog(TForm1* main)
    // No parent: a window of its own with its own taskbar entry.
    : TCatalogue_Form(QStringLiteral("TForm_Externi_User_Prog"), nullptr, Qt::Window),
      page_(this, Position, User_Prog_Parts(main)) {
  // The page keeps the main window's font while it is here.
  if (main) setFont(main->font());
}

TForm_Externi_User_Prog::~TForm_Externi_User_Prog() = default;

void TForm_Externi_User_Prog::Prepnuti_Do_Externiho_Okna() { page_.Switch(); }

void TForm_Externi_User_Prog::closeEvent(QCloseEvent* e) {
  page_.Closed();
  e->accept();
}

// The base class handles the event first. The page then records the new bounds.
void TForm_Externi_User_Prog::resizeEvent(QResizeEvent* e) {
  TCatalogue_Form::resizeEvent(e);
  page_.Bounds_Changed();
}

void TForm_Externi_User_Prog::moveEvent(QMoveEvent* e) {
  TCatalogue_Form::moveEvent(e);
  page_.Bounds_Changed();
}
