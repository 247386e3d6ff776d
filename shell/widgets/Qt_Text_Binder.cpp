/*
 * Lets the language text table read and write the texts of one window's controls, each found by
 * object name plus, for a tab bar, a tab index. Find resolves the name in the window. Kind sorts
 * the control by its Qt class, and Text and Set_Text branch in the same order, so a QToolButton is
 * matched before QAbstractButton and its text is its hint. A TText_Binder_Registration makes its
 * binder the table's binder for a window class while it lives.
 */
#include "Qt_Text_Binder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include "Vcl_Controls.h"

QObject* TQt_Text_Binder::Find(const QString& name) const {
  if (!window_) return nullptr;
  // An empty name means the window itself; its own object name is checked apart because findChild
  // searches only below the window.
  if (name.isEmpty()) return window_.data();
  if (window_->objectName() == name) return window_.data();
  return window_->findChild<QObject*>(name);
}

TControl_Kind TQt_Text_Binder::Kind(const TText_Control& c) {
  QObject* o = Find(c.name);
  if (!o) return TControl_Kind::Missing;
  if (c.name.isEmpty()) return TControl_Kind::Window;
  if (auto* tabs = qobject_cast<QTabBar*>(o)) {
    // A tab bar needs a tab index: a negative one is unsupported, one at or past the count is
    // missing.
    if (c.tab < 0) return TControl_Kind::Unsupported;
    return c.tab < tabs->count() ? TControl_Kind::Tab : TControl_Kind::Missing;
  }
  if (qobject_cast<QAction*>(o)) return TControl_Kind::Menu_Item;
  if (qobject_cast<QToolButton*>(o)) return TControl_Kind::Tool_Button;
  // Check boxes and radio buttons are tested before QAbstractButton, so they count as captions,
  // not buttons; the order of these casts decides the kind.
  if (qobject_cast<QCheckBox*>(o) || qobject_cast<QRadioButton*>(o)) return TControl_Kind::Caption;
  if (qobject_cast<QAbstractButton*>(o)) return TControl_Kind::Button;
  if (qobject_cast<QLabel*>(o) || qobject_cast<QGroupBox*>(o) || qobject_cast<TPanel*>(o))
    return TControl_Kind::Caption;
  if (qobject_cast<TTabSheet*>(o)) return TControl_Kind::Tab_Sheet;
  if (qobject_cast<QComboBox*>(o)) return TControl_Kind::Combo_Box;
  return TControl_Kind::Unsupported;
}

QString TQt_Text_Binder::Class_Name(const TText_Control& c) {
  QObject* o = Find(c.name);
  return o ? QString::fromLatin1(o->metaObject()->className()) : QString();
}

QString TQt_Text_Binder::Text(const TText_Control& c) {
  QObject* o = Find(c.name);
  if (!o) return QString();
  if (c.name.isEmpty()) return window_->windowTitle();
  if (auto* t = qobject_cast<QTabBar*>(o)) return t->tabText(c.tab);
  if (auto* a = qobject_cast<QAction*>(o)) return a->text();
  if (auto* b = qobject_cast<QToolButton*>(o)) return Hint(b);
  if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
  if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
  if (auto* p = qobject_cast<TPanel*>(o)) return p->Caption();
  if (auto* s = qobject_cast<TTabSheet*>(o)) return s->Caption();
  return QString();
}

void TQt_Text_Binder::Set_Text(const TText_Control& c, const QString& text) {
  QObject* o = Find(c.name);
  if (!o) return;
  if (c.name.isEmpty()) {
    window_->setWindowTitle(text);
  } else if (auto* t = qobject_cast<QTabBar*>(o)) {
    // A tab index out of range leaves the tab bar unchanged.
    if (c.tab >= 0 && c.tab < t->count()) t->setTabText(c.tab, text);
  } else if (auto* a = qobject_cast<QAction*>(o)) {
    a->setText(text);
  } else if (auto* b = qobject_cast<QToolButton*>(o)) {
    Set_Hint(b, text);
  } else if (auto* b = qobject_cast<QAbstractButton*>(o)) {
    b->setText(text);
  } else if (auto* l = qobject_cast<QLabel*>(o)) {
    // Plain text format, so a text containing markup shows literally instead of as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
  } else if (auto* g = qobject_cast<QGroupBox*>(o)) {
    g->setTitle(text);
  } else if (auto* p = qobject_cast<TPanel*>(o)) {
    p->Set_Caption(text);
  } else if (auto* s = qobject_cast<TTabSheet*>(o)) {
    s->Set_Caption(text);
  }
}

QStringList TQt_Text_Binder::Items(const TText_Control& c) {
  QStringList r;
  if (auto* cb = qobject_cast<QComboBox*>(Find(c.name)))
    for (int i = 0; i < cb->count(); ++i) r << cb->itemText(i);
  return r;
}

void TQt_Text_Binder::Set_Items(const TText_Control& c, const QStringList& items) {
  auto* cb = qobject_cast<QComboBox*>(Find(c.name));
  if (!cb) return;
  // Signals are blocked while the items are replaced, so clear and addItems send no index changes
  // to the window's handlers.
  const QSignalBlocker block(cb);
  cb->clear();
  cb->addItems(items);
}

int TQt_Text_Binder::Item_Index(const TText_Control& c) {
  auto* cb = qobject_cast<QComboBox*>(Find(c.name));
  // -1 when the name finds no combo box, the same as an empty combo box.
  return cb ? cb->currentIndex() : -1;
}

void TQt_Text_Binder::Set_Item_Index(const TText_Control& c, int index) {
  // Unlike Set_Items, signals are not blocked here, so an index change reaches connected slots.
  if (auto* cb = qobject_cast<QComboBox*>(Find(c.name))) cb->setCurrentIndex(index);
}

TText_Binder_Registration::TText_Binder_Registration(const QString& window_class, QWidget* window)
    : class_(window_class), binder_(window) {
  Language_Text_Table().Set_Text_Binder(class_, &binder_);
}

TText_Binder_Registration::~TText_Binder_Registration() {
  // Unregisters only while the table still points at this binder, so a later registration for the
  // same class is not undone.
  if (Language_Text_Table().Text_Binder(class_) == &binder_) Language_Text_Table().Set_Text_Binder(class_, nullptr);
}
