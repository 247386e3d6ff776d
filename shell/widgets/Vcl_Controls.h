// Small widgets that play the part of the frame controls the windows are
// built from: a panel with a caption, a tab strip whose tabs can be marked
// modified, a page control without tabs, a page with a caption and a splitter
// bar that resizes one panel within limits.
#pragma once

#include <QFrame>
#include <QStackedWidget>
#include <QTabBar>
#include <QWidget>
#include <functional>

// A panel: a container that shows a one-line plain-text caption. Assistive
// technology reads a panel that shows a text as a label of that text and is
// told of every change.
class TPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TPanel(const QString& name, QWidget* parent = nullptr, const QString& caption = QString());
  QString Caption() const { return caption_; }
  void Set_Caption(const QString& caption);
  // Caption alignment (left by default, vertically centred).
  void Set_Caption_Alignment(Qt::Alignment a);
  // An indicator (a LED, an enable panel) shows on or off by its colour;
  // assistive technology reads it as the checked state of the label. Not an
  // indicator until the first call.
  void Set_Lit(bool on);
  bool Is_Indicator() const { return indicator_; }
  bool Lit() const { return lit_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QString caption_;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
  bool indicator_ = false;
  bool lit_ = false;
};

// Tab strip with a selected and a modified flag per tab. A modified tab is
// drawn in silver and refused by its owner.
class TIceTabSet : public QTabBar {
  Q_OBJECT
 public:
  explicit TIceTabSet(const QString& name, QWidget* parent = nullptr);
  bool Modified(int index) const;
  void Set_Modified(int index, bool modified);
};

// A page control whose pages are chosen from outside (no tab row, no frame).
class TPageControlEx : public QStackedWidget {
  Q_OBJECT
 public:
  explicit TPageControlEx(const QString& name, QWidget* parent = nullptr);
  bool Thick_Frame() const { return thick_frame_; }
  void Set_Thick_Frame(bool on);

 private:
  bool thick_frame_ = true;
};

// A page of a page control; its caption is the text it is known by.
class TTabSheet : public QWidget {
  Q_OBJECT
 public:
  TTabSheet(const QString& name, const QString& caption, QWidget* parent = nullptr);
  QString Caption() const { return caption_; }
  void Set_Caption(const QString& c) { caption_ = c; }

 signals:
  void Resized();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QString caption_;
};

// A splitter bar: dragging it asks Can_Resize with the new size of its
// panel and applies the size only when accepted.
class TSplitter : public QWidget {
  Q_OBJECT
 public:
  // The panel that the bar resizes, and where it lies relative to the bar.
  enum class TSide { Above, Below, Left, Right };
  TSplitter(const QString& name, Qt::Orientation orientation, int thickness, QWidget* parent = nullptr);
  void Set_Panel(QWidget* panel, TSide side) {
    panel_ = panel;
    side_ = side;
  }
  std::function<bool(int)> Can_Resize;   // accepted when true (null: always)
  std::function<void(int)> Apply_Size;   // sets the panel's size (null: fixed height/width)
  // Moves the bar by delta pixels as a drag would (positive: right/down).
  bool Drag_By(int delta);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  Qt::Orientation orientation_;
  QWidget* panel_ = nullptr;
  TSide side_ = TSide::Below;
  int press_pos_ = 0;
  int press_size_ = 0;
};

// The colours of the log and the painters: red in the low byte.
QColor Colour_From_TColor(uint32_t c);

// The hint (tool tip) of a control as plain text: tool tips would take text
// that looks like markup as rich text, so the text is kept apart and shown
// escaped.
void Set_Hint(QWidget* w, const QString& text);
QString Hint(const QWidget* w);
