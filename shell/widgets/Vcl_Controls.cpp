#include "Vcl_Controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

QColor Colour_From_TColor(uint32_t c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

// ---- TPanel ------------------------------------------------------------------

namespace {

// What assistive technology sees of a panel: a panel that shows a text, or
// one that holds no controls (a status panel before its first state), is a
// label named by the text it shows; a bare container is a pane. The shown
// text wins over any accessible name set on the panel; an empty panel
// without one is named by the label that names it (its buddy, the colour
// panels' "Color"), never by the title of the group box around it.
class TPanel_Accessible : public QAccessibleWidget {
 public:
  explicit TPanel_Accessible(TPanel* panel) : QAccessibleWidget(panel) {}

  QAccessible::Role role() const override { return Is_Label() ? QAccessible::StaticText : QAccessible::Pane; }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (Panel()->Is_Indicator()) {
      s.checkable = true;
      s.checked = Panel()->Lit();
    }
    return s;
  }

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    const QString shown = Panel()->Caption().trimmed();
    if (!shown.isEmpty()) return shown;
    if (!widget()->accessibleName().isEmpty()) return widget()->accessibleName();
    return Buddy_Text();
  }

 private:
  const TPanel* Panel() const { return static_cast<const TPanel*>(widget()); }
  // The text of the label beside the panel that names it (a colour panel's
  // "Color"), as for any other control with a buddy label.
  QString Buddy_Text() const {
    const QWidget* parent = widget()->parentWidget();
    if (!parent) return QString();
    for (const QLabel* l : parent->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
      if (l->buddy() == widget()) return l->text().remove(QLatin1Char('&')).trimmed();
    return QString();
  }
  bool Is_Label() const {
    return !Panel()->Caption().trimmed().isEmpty() ||
           Panel()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
  }
};

QAccessibleInterface* Panel_Accessible_Factory(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String(TPanel::staticMetaObject.className())) return nullptr;
  auto* panel = qobject_cast<TPanel*>(object);
  return panel ? new TPanel_Accessible(panel) : nullptr;
}

}  // namespace

TPanel::TPanel(const QString& name, QWidget* parent, const QString& caption) : QFrame(parent), caption_(caption) {
  static const bool factory_installed = (QAccessible::installFactory(&Panel_Accessible_Factory), true);
  Q_UNUSED(factory_installed);
  setObjectName(name);
}

void TPanel::Set_Caption(const QString& caption) {
  if (caption_ == caption) return;
  caption_ = caption;
  update();
  // Caption boxes over the panel paint its caption too.
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) w->update();
  // Screen readers announce the new text.
  QAccessibleEvent changed(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
}

void TPanel::Set_Lit(bool on) {
  if (indicator_ && lit_ == on) return;
  indicator_ = true;
  lit_ = on;
  QAccessible::State changed;
  changed.checked = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
}

void TPanel::Set_Caption_Alignment(Qt::Alignment a) {
  alignment_ = a;
  update();
}

void TPanel::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);
  if (caption_.isEmpty()) return;
  QPainter p(this);
  p.setPen(palette().color(foregroundRole()));
  // Plain text: drawText never interprets markup.
  p.drawText(contentsRect().adjusted(2, 0, -2, 0), static_cast<int>(alignment_) | Qt::TextSingleLine, caption_);
}

// ---- TIceTabSet ----------------------------------------------------------

TIceTabSet::TIceTabSet(const QString& name, QWidget* parent) : QTabBar(parent) {
  setObjectName(name);
  setDrawBase(false);
  setExpanding(false);
  setUsesScrollButtons(true);
}

bool TIceTabSet::Modified(int index) const { return tabData(index).toBool(); }

void TIceTabSet::Set_Modified(int index, bool modified) {
  if (index < 0 || index >= count()) return;
  setTabData(index, modified);
  // An unmodified tab goes back to the style's own text colour (an invalid
  // colour), whatever state the strip is in now.
  setTabTextColor(index, modified ? QColor(0xC0, 0xC0, 0xC0) : QColor());
}

// ---- TPageControlEx ------------------------------------------------------

TPageControlEx::TPageControlEx(const QString& name, QWidget* parent) : QStackedWidget(parent) {
  setObjectName(name);
  Set_Thick_Frame(true);
}

void TPageControlEx::Set_Thick_Frame(bool on) {
  thick_frame_ = on;
  setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame);
  setContentsMargins(0, 0, 0, 0);
}

// ---- TTabSheet -----------------------------------------------------------

TTabSheet::TTabSheet(const QString& name, const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption) {
  setObjectName(name);
}

void TTabSheet::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  emit Resized();
}

// ---- TSplitter -----------------------------------------------------------

TSplitter::TSplitter(const QString& name, Qt::Orientation orientation, int thickness, QWidget* parent)
    : QWidget(parent), orientation_(orientation) {
  setObjectName(name);
  if (orientation == Qt::Horizontal) {  // a horizontal bar moves up and down
    setFixedHeight(thickness);
    setCursor(Qt::SizeVerCursor);
  } else {
    setFixedWidth(thickness);
    setCursor(Qt::SizeHorCursor);
  }
}

bool TSplitter::Drag_By(int delta) {
  if (!panel_) return false;
  const bool vertical_size = side_ == TSide::Above || side_ == TSide::Below;
  const int current = vertical_size ? panel_->height() : panel_->width();
  int size = current;
  switch (side_) {
    case TSide::Above: size = current + delta; break;
    case TSide::Below: size = current - delta; break;
    case TSide::Left: size = current + delta; break;
    case TSide::Right: size = current - delta; break;
  }
  if (size == current) return false;
  if (Can_Resize && !Can_Resize(size)) return false;
  if (Apply_Size)
    Apply_Size(size);
  else if (vertical_size)
    panel_->setFixedHeight(size);
  else
    panel_->setFixedWidth(size);
  return true;
}

void TSplitter::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  press_pos_ = orientation_ == Qt::Horizontal ? e->globalPos().y() : e->globalPos().x();
  press_size_ = 0;
}

void TSplitter::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton)) return;
  const int pos = orientation_ == Qt::Horizontal ? e->globalPos().y() : e->globalPos().x();
  const int delta = pos - press_pos_;
  // Each accepted step moves the reference, so a refused step leaves the
  // panel where it was and the drag continues from there.
  if (delta != 0 && Drag_By(delta)) press_pos_ = pos;
}

void Set_Hint(QWidget* w, const QString& text) {
  w->setProperty("hint_text", text);
  w->setToolTip(text.isEmpty() ? QString()
                               : QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
                                     QStringLiteral("</p>"));
}

QString Hint(const QWidget* w) { return w->property("hint_text").toString(); }
