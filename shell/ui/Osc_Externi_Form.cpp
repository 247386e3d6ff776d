// The external oscilloscope window.
#include "Osc_Externi_Form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "Funkce_Jazyku.h"
#include "Main_Window_Sizing.h"
#include "Qt_Text_Binder.h"
#include "TForm1.h"
#include "Vcl_Controls.h"

namespace {
// The oscilloscope's tab of the main tab strip.
constexpr int Osc_Tab = 2;
}  // namespace

// Sets up a margin-free vertical layout that is empty until the oscilloscope panel is moved into
// it. The window starts at 1000 x 700, is positioned from the primary screen's geometry and its
// frame size, and ends by recording its bounds.
TForm_Externi_Osc::TForm_Externi_Osc(TForm1* main)
    // No parent: a window of its own with its own taskbar entry.
    : QWidget(nullptr, Qt::Window), main_(main) {
  setObjectName(QStringLiteral("TForm_Externi_Osc"));
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);
  setFont(f);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  resize(1000, 700);
  if (QScreen* s = QGuiApplication::primaryScreen()) move(Center_On_Rect(s->geometry(), frameGeometry().size()));
  binder_ = std::make_unique<TText_Binder_Registration>(QStringLiteral("TForm_Externi_Osc"), this);
  Store_Bounds();
}

// Returns the panel to the main window first, because as a child of this window Qt would delete it
// together with the window.
TForm_Externi_Osc::~TForm_Externi_Osc() { Put_Panel_Back(); }

bool TForm_Externi_Osc::Detached() const {
  // The panel counts as detached only while this window is its parent; a null main_ or panel gives
  // false.
  return main_ && main_->Panel_Podklad_Osc && main_->Panel_Podklad_Osc->parentWidget() == this;
}

// Follows the tool button's state. If the button is unchecked, the window closes. If there is no
// panel or it is already here, the window is only shown. Otherwise the panel moves in from the
// oscilloscope tab.
void TForm_Externi_Osc::Prepnuti_Do_Externiho_Okna() {
  if (!main_) return;
  if (!main_->ToolButton_Externi_Osc->isChecked()) {
    close();  // the close event puts the panel back
    return;
  }
  TPanel* panel = main_->Panel_Podklad_Osc;
  if (!panel || Detached()) {
    show();
    return;
  }
  // Removing the panel from the tab sheet's layout first keeps that layout from holding an entry
  // for a widget that lives elsewhere.
  if (main_->TabSheet_Hl_Osciloskop->layout()) main_->TabSheet_Hl_Osciloskop->layout()->removeWidget(panel);
  panel->setParent(this);
  layout()->addWidget(panel);
  // setParent hides a widget, so it must be shown again.
  panel->show();
  setWindowTitle(Lang_Text(4, 2));
  show();
  // Marks tab 2 as modified and, when the oscilloscope page was current, moves the tab strip to
  // index 1.
  main_->IceTabSet_Hl->Set_Modified(Osc_Tab, true);
  if (main_->PageControlEx_Hl->currentWidget() == main_->TabSheet_Hl_Osciloskop)
    main_->IceTabSet_Hl->setCurrentIndex(1);
}

void TForm_Externi_Osc::Put_Panel_Back() {
  if (!Detached()) return;
  TPanel* panel = main_->Panel_Podklad_Osc;
  layout()->removeWidget(panel);
  panel->setParent(main_->TabSheet_Hl_Osciloskop);
  if (main_->TabSheet_Hl_Osciloskop->layout()) main_->TabSheet_Hl_Osciloskop->layout()->addWidget(panel);
  panel->show();
}

void TForm_Externi_Osc::closeEvent(QCloseEvent* e) {
  Put_Panel_Back();
  if (main_) {
    main_->ToolButton_Externi_Osc->setChecked(false);
    // The count check keeps Set_Modified from being called with a tab index beyond the strip's
    // end.
    if (main_->IceTabSet_Hl->count() > Osc_Tab) main_->IceTabSet_Hl->Set_Modified(Osc_Tab, false);
  }
  e->accept();
}

void TForm_Externi_Osc::Store_Bounds() {
  const int state = isMaximized() ? Win_Maximised : (isMinimized() ? Win_Minimised : Win_Normal);
  Store_Form_Bounds(Position, geometry(), state);
}

// Every resize and every move stores the bounds again.
void TForm_Externi_Osc::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Store_Bounds();
}

void TForm_Externi_Osc::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  Store_Bounds();
}
