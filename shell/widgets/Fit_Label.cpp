/*
 * Keeps a plain one-line label at least as wide as the widest of a set of texts. When the layout
 * still gives it less room, it draws the text elided at the right, and the whole text stays as the
 * label's text. Both sizeHint and minimumSizeHint return the widened width. Each paint and each
 * resize refreshes the hint, so the hint follows every width change and every repaint after a text
 * change.
 */
#include "Fit_Label.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "Vcl_Controls.h"

TFit_Label::TFit_Label(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
}

int TFit_Label::Text_Width(const QString& text) const { return fontMetrics().horizontalAdvance(text); }

void TFit_Label::Set_Widest_Texts(const QStringList& texts) {
  widest_ = 0;
  // An empty list leaves widest_ at 0, and the hint is then the label's own.
  for (const QString& t : texts) widest_ = std::max(widest_, Text_Width(t));
  updateGeometry();
}

QSize TFit_Label::sizeHint() const {
  QSize s = QLabel::sizeHint();
  // The frame on both sides is the widget width minus the contents width; it and both margins are
  // added to the widest text's width.
  const int frame = width() - contentsRect().width();
  s.setWidth(std::max(s.width(), widest_ + frame + 2 * margin()));
  return s;
}

QSize TFit_Label::minimumSizeHint() const { return sizeHint(); }

QString TFit_Label::Shown_Text() const {
  const int room = contentsRect().width() - 2 * margin();
  if (Text_Width(text()) <= room) return text();
  return fontMetrics().elidedText(text(), Qt::ElideRight, room);
}

void TFit_Label::Update_Hint() {
  if (Elided()) {
    // Compared first, so repeated paints of an unchanged text leave the hint alone.
    if (Hint(this) != text()) Set_Hint(this, text());
    hint_set_ = true;
  } else if (hint_set_) {
    Set_Hint(this, QString());
    hint_set_ = false;
  }
}

void TFit_Label::paintEvent(QPaintEvent*) {
  Update_Hint();
  QPainter p(this);
  drawFrame(&p);
  const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  style()->drawItemText(&p, r, QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(),
                        Shown_Text(), foregroundRole());
}

void TFit_Label::resizeEvent(QResizeEvent* e) {
  QLabel::resizeEvent(e);
  Update_Hint();
}
