// The external oscilloscope window.
#include "Osc_Externi_Form.h"

#include <QCloseEvent>

#include "Funkce_Jazyku.h"
#include "Qt_Text_Binder.h"
#include "TForm1.h"
#include "Vcl_Controls.h"

namespace {
// The oscilloscope's tab of the main tab strip.
constexpr int Osc_Tab = 2;

TDetachable_Page::TParts Osc_Parts(TForm1* main) {
  if (!main) return {};
  return {main->Panel_Podklad_Osc, main->TabSheet_Hl_Osciloskop, main->ToolButton_Externi_Osc, main->IceTabSet_Hl,
          Osc_Tab, main->PageControlEx_Hl, [] { return Lang_Text(4, 2); }};
}
}  // namespace

TForm_Externi_Osc::TForm_Externi_Osc(TForm1* main)
    // No parent: a window of its own with its own taskbar entry.
    : QWidget(nullptr, Qt::Window), page_(this, Position, Osc_Parts(main)) {
  setObjectName(QStringLiteral("TForm_Externi_Osc"));
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);
  setFont(f);
  binder_ = std::make_unique<TText_Binder_Registration>(QStringLiteral("TForm_Externi_Osc"), this);
}

TForm_Externi_Osc::~TForm_Externi_Osc() = default;

void TForm_Externi_Osc::Prepnuti_Do_Externiho_Okna() { page_.Switch(); }

void TForm_Externi_Osc::closeEvent(QCloseEvent* e) {
  page_.Closed();
  e->accept();
}

void TForm_Externi_Osc::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  page_.Bounds_Changed();
}

void TForm_Externi_Osc::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  page_.Bounds_Changed();
}
