// A one-line label that never shows its text cut. It asks its layout for the
// width of the widest text it is expected to show (a value display: the
// texts of its register type's extreme values); when it still gets less
// room than its text needs, it shows the text elided with "…" and carries
// the whole text in its hint. Its accessible name is the whole text (the
// label's own text, which it keeps).
#pragma once

#include <QLabel>
#include <QStringList>

class TFit_Label : public QLabel {
  Q_OBJECT
 public:
  explicit TFit_Label(QWidget* parent = nullptr);
  // The texts the label shall have room for besides its current one.
  void Set_Widest_Texts(const QStringList& texts);
  // The text as drawn at the current width, and whether it is cut.
  QString Shown_Text() const;
  bool Elided() const { return Shown_Text() != text(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  int Text_Width(const QString& text) const;
  // The hint follows the elision: the whole text while cut, none otherwise.
  void Update_Hint();

  int widest_ = 0;
  bool hint_set_ = false;
};
