/*
 * Builds collapsible category panels and a group that stacks them. Each panel owns a painted
 * header button, a collapse button inside the header and a content widget below it. Set_Collapsed
 * shows or hides the content, and Apply_Height fixes the panel's height to the header's height or
 * to the expanded height. The group recomputes its own fixed height whenever a panel's height
 * changes.
 */
#include "Category_Panel.h"

#include <QPainter>
#include <algorithm>
#include <QToolButton>
#include <QVBoxLayout>

#include "Funkce_Grafiky.h"
#include "Vcl_Controls.h"

namespace {

constexpr int Header_Height_Px = 22;
constexpr int Collapse_Button_Px = 20;

}  // namespace

// ---- Header -----------------------------------------------------------------------

TCategory_Header::TCategory_Header(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
}

QSize TCategory_Header::sizeHint() const { return QSize(100, Header_Height_Px); }

void TCategory_Header::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  Fill_Vertical_Gradient(p, r, Clr_Light_Gradient_Top, Clr_Gradient_Bottom);
  const QColor line = Colour_From_TColor(Clr_Border_Grey);
  p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), line);
  QFont f = font();
  f.setBold(true);
  p.setFont(f);
  p.setPen(Colour_From_TColor(Clr_Black));
  // Left of the collapse button, vertically centred as the cell painters do.
  const QRect area(r.left(), r.top(), r.width() - Collapse_Button_Px, r.height());
  Draw_Text_In_Rect(p, Cell_Text_Rect(area, font()), text(), TText_Align::Left);
}

// ---- Panel ------------------------------------------------------------------------

TCategory_Panel::TCategory_Panel(const QString& name, const QString& caption, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
  header_ = new TCategory_Header(this);
  header_->setObjectName(name + QStringLiteral("_Header"));
  collapse_ = new QToolButton(header_);
  collapse_->setObjectName(name + QStringLiteral("_Collapse"));
  collapse_->setAutoRaise(true);
  collapse_->setFocusPolicy(Qt::NoFocus);
  content_ = new QWidget(this);
  content_->setObjectName(name + QStringLiteral("_Content"));
  connect(header_, &QAbstractButton::clicked, this, &TCategory_Panel::Header_Clicked);
  connect(collapse_, &QToolButton::clicked, this, [this] { Set_Collapsed(!collapsed_); });
  Set_Caption(caption);
  // This is called with the state the panel already has, so no Collapsed_Changed is emitted. The
  // arrow, the button's name and hint, and the content's visibility are still set.
  Set_Collapsed(false);
  // Until Set_Expanded_Height is called, an expanded panel shows only its header.
  expanded_height_ = Header_Height_Px;
  Apply_Height();
}

QString TCategory_Panel::Caption() const { return header_->text(); }

void TCategory_Panel::Set_Caption(const QString& caption) {
  header_->setText(caption);
  header_->setAccessibleName(caption);
  setAccessibleName(caption);
  header_->update();
}

void TCategory_Panel::Set_Collapsed(bool collapsed) {
  const bool changed = collapsed != collapsed_;
  collapsed_ = collapsed;
  collapse_->setArrowType(collapsed ? Qt::DownArrow : Qt::UpArrow);
  collapse_->setAccessibleName(collapsed ? QStringLiteral("Expand") : QStringLiteral("Collapse"));
  Set_Hint(collapse_, collapse_->accessibleName());
  content_->setVisible(!collapsed);
  Apply_Height();
  if (changed) emit Collapsed_Changed(collapsed);
}

int TCategory_Panel::Header_Height() const { return Header_Height_Px; }

void TCategory_Panel::Set_Expanded_Height(int height) {
  // The height is clamped so the panel is never shorter than its header: Set_Expanded_Height(10)
  // stores 22.
  expanded_height_ = std::max(height, Header_Height_Px);
  Apply_Height();
}

void TCategory_Panel::Apply_Height() {
  const int h = collapsed_ ? Header_Height_Px : expanded_height_;
  // Skipped when the fixed height is already h, so Height_Changed, and with it the group's
  // Update_Height, only follows a real change.
  if (minimumHeight() == h && maximumHeight() == h) return;
  setFixedHeight(h);
  emit Height_Changed();
}

void TCategory_Panel::resizeEvent(QResizeEvent*) {
  header_->setGeometry(0, 0, width(), Header_Height_Px);
  // The button is 18 x 19 pixels at x = width - 20, y = 1, inside the header and clear of its
  // bottom line at y = 21.
  collapse_->setGeometry(width() - Collapse_Button_Px, 1, Collapse_Button_Px - 2, Header_Height_Px - 3);
  // The content keeps its expanded size while collapsed, since it is hidden then: an expanded
  // height of 150 gives content 128 high at y = 22.
  content_->setGeometry(0, Header_Height_Px, width(), std::max(0, expanded_height_ - Header_Height_Px));
}

// ---- Group ------------------------------------------------------------------------

TCategory_Panel_Group::TCategory_Panel_Group(const QString& name, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(1, 1, 1, 1);
  layout_->setSpacing(0);
  layout_->addStretch(1);
  Update_Height();
}

void TCategory_Panel_Group::Add_Panel(TCategory_Panel* panel) {
  panels_.push_back(panel);
  // Inserted before the stretch added by the constructor, so the stretch stays the last item and
  // the panels sit at the top.
  layout_->insertWidget(layout_->count() - 1, panel);
  connect(panel, &TCategory_Panel::Height_Changed, this, &TCategory_Panel_Group::Update_Height);
  Update_Height();
}

int TCategory_Panel_Group::Header_Height() const { return Header_Height_Px; }

void TCategory_Panel_Group::Update_Height() {
  // Starts at 2 for the layout's 1-pixel top and bottom margins: one panel at 150 and one
  // collapsed give 2 + 150 + 22 = 174.
  int h = 2;
  for (const TCategory_Panel* p : panels_) h += p->minimumHeight();  // panels have fixed heights
  setFixedHeight(h);
}
