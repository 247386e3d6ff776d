/*
 * Moves a page's panel between its sheet in a page control and a separate top-level window,
 * following a checkable button. Switch moves the panel into the window when the button is checked
 * and closes the window when it is not; Closed and the destructor put the panel back. Holds_Page,
 * true while the window is the panel's parent, tells which way a move is due.
 */
#include "Detachable_Page.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "Main_Window_Sizing.h"
#include "Vcl_Controls.h"

namespace {
// The tab shown instead of a sheet whose panel moved out: the parameters.
constexpr int Home_Tab = 1;
}  // namespace

TDetachable_Page::TDetachable_Page(QWidget* window, T_Form_Position& position, TParts parts)
    : window_(window),
      position_(position),
      panel_(parts.panel),
      sheet_(parts.sheet),
      button_(parts.button),
      tabs_(parts.tabs),
      tab_(parts.tab),
      pages_(parts.pages),
      title_(std::move(parts.title)) {
  auto* l = new QVBoxLayout(window_);
  l->setContentsMargins(0, 0, 0, 0);
  // The window opens at 1000 x 700, centred on the primary screen when there is one.
  window_->resize(1000, 700);
  if (QScreen* s = QGuiApplication::primaryScreen())
    window_->move(Center_On_Rect(s->geometry(), window_->frameGeometry().size()));
  Bounds_Changed();
}

TDetachable_Page::~TDetachable_Page() { Put_Back(); }

bool TDetachable_Page::Holds_Page() const { return panel_ && panel_->parentWidget() == window_; }

void TDetachable_Page::Switch() {
  if (!button_) return;
  if (!button_->isChecked()) {
    window_->close();  // the close event puts the panel back
    return;
  }
  if (!panel_) {
    window_->show();
    return;
  }
  if (!Holds_Page()) {
    if (sheet_ && sheet_->layout()) sheet_->layout()->removeWidget(panel_);
    panel_->setParent(window_);
    window_->layout()->addWidget(panel_);
    panel_->show();
  }
  if (title_) window_->setWindowTitle(title_());
  window_->show();
  if (tabs_) tabs_->Set_Modified(tab_, true);
  // When the sheet was the current page, the strip switches to Home_Tab, since the sheet's panel
  // now lies in the window.
  if (tabs_ && pages_ && sheet_ && pages_->currentWidget() == sheet_) tabs_->setCurrentIndex(Home_Tab);
}

void TDetachable_Page::Put_Back() {
  // Does nothing unless the window holds the panel, so Closed and the destructor may both call it.
  if (!Holds_Page() || !sheet_) return;
  window_->layout()->removeWidget(panel_);
  panel_->setParent(sheet_);
  if (sheet_ && sheet_->layout()) sheet_->layout()->addWidget(panel_);
  panel_->show();
}

void TDetachable_Page::Closed() {
  Put_Back();
  if (button_) button_->setChecked(false);
  if (tabs_ && tabs_->count() > tab_) tabs_->Set_Modified(tab_, false);
}

void TDetachable_Page::Bounds_Changed() {
  const int state =
      window_->isMaximized() ? Win_Maximised : (window_->isMinimized() ? Win_Minimised : Win_Normal);
  Store_Form_Bounds(position_, window_->geometry(), state);
}
