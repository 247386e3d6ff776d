// The text-table binder for real Qt windows: finds a control of a window by
// its objectName and gets or sets the text the control kind carries
// (caption, button text, tab caption, tool-button hint, menu-item caption,
// page caption, combo-box items, window title). Every text is plain text.
#pragma once

#include <QPointer>
#include <QWidget>

#include "Funkce_Jazyku.h"

class TQt_Text_Binder : public TText_Binder {
 public:
  explicit TQt_Text_Binder(QWidget* window) : window_(window) {}

  TControl_Kind Kind(const TText_Control& c) override;
  QString Class_Name(const TText_Control& c) override;
  QString Text(const TText_Control& c) override;
  void Set_Text(const TText_Control& c, const QString& text) override;
  QStringList Items(const TText_Control& c) override;
  void Set_Items(const TText_Control& c, const QStringList& items) override;
  int Item_Index(const TText_Control& c) override;
  void Set_Item_Index(const TText_Control& c, int index) override;

  // The control of the window under this name (the window itself for an
  // empty name), nullptr when there is none.
  QObject* Find(const QString& name) const;

 private:
  QPointer<QWidget> window_;
};

// Registers a binder for the window under its class name with the program's
// text table for as long as the returned object lives.
class TText_Binder_Registration {
 public:
  TText_Binder_Registration(const QString& window_class, QWidget* window);
  ~TText_Binder_Registration();
  TText_Binder_Registration(const TText_Binder_Registration&) = delete;
  TText_Binder_Registration& operator=(const TText_Binder_Registration&) = delete;

 private:
  QString class_;
  TQt_Text_Binder binder_;
};
