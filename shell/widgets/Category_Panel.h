// Category panels: a panel under a caption header that can be collapsed to
// its header, and a group that stacks such panels and takes their heights.
// The header's caption is plain text. A click on the header (beside its
// collapse button) is reported; the collapse button collapses and expands.
#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <vector>

class QToolButton;
class QVBoxLayout;

// The caption bar of a category panel: a button whose text is the caption.
class TCategory_Header : public QAbstractButton {
  Q_OBJECT
 public:
  explicit TCategory_Header(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

class TCategory_Panel : public QWidget {
  Q_OBJECT
 public:
  TCategory_Panel(const QString& name, const QString& caption, QWidget* parent = nullptr);

  QString Caption() const;
  void Set_Caption(const QString& caption);
  bool Collapsed() const { return collapsed_; }
  void Set_Collapsed(bool collapsed);

  // The panel's client area below the header; its children are placed by
  // the panel's owner.
  QWidget* Content() const { return content_; }
  TCategory_Header* Header() const { return header_; }
  QToolButton* Collapse_Button() const { return collapse_; }
  int Header_Height() const;
  // Height of the expanded panel, header included.
  void Set_Expanded_Height(int height);
  int Expanded_Height() const { return expanded_height_; }

 signals:
  void Header_Clicked();
  void Collapsed_Changed(bool collapsed);
  void Height_Changed();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Apply_Height();

  TCategory_Header* header_ = nullptr;
  QToolButton* collapse_ = nullptr;
  QWidget* content_ = nullptr;
  bool collapsed_ = false;
  int expanded_height_ = 0;
};

// Stacks its panels from the top; its height is that of all panels + 2.
class TCategory_Panel_Group : public QWidget {
  Q_OBJECT
 public:
  explicit TCategory_Panel_Group(const QString& name, QWidget* parent = nullptr);
  void Add_Panel(TCategory_Panel* panel);
  const std::vector<TCategory_Panel*>& Panels() const { return panels_; }
  // Header height of the group's panels.
  int Header_Height() const;
  // Height := sum of the panels' heights + 2.
  void Update_Height();

 private:
  QVBoxLayout* layout_ = nullptr;
  std::vector<TCategory_Panel*> panels_;
};
