/*
 * Factory helpers that create Qt controls, set their object names and give them the text found
 * under that name for the window TForm1 through Designed_Text.
 */
#include "Designed_Controls.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "Def_Textu.h"
#include "Funkce_Grafiky.h"
#include "Vcl_Controls.h"

QString Designed(const QString& name) { return Designed_Text(QStringLiteral("TForm1"), name); }

QLabel* Make_Label(QWidget* parent, const QString& name, const QString& text) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  // Only a null text, the default argument, selects the designed text; an empty but non-null one
  // is kept as given.
  l->setText(text.isNull() ? Designed(name) : text);
  return l;
}

QPushButton* Make_Button(QWidget* parent, const QString& name, const QString& text) {
  auto* b = new QPushButton(text.isNull() ? Designed(name) : text, parent);
  b->setObjectName(name);
  // This keeps the button from becoming a dialog's default button when it gets the focus.
  b->setAutoDefault(false);
  return b;
}

QGroupBox* Make_Group(QWidget* parent, const QString& name) {
  auto* g = new QGroupBox(Designed(name), parent);
  g->setObjectName(name);
  return g;
}

QToolButton* Make_Tool_Button(QWidget* parent, const QString& name, const QString& glyph, bool check) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(glyph);
  b->setCheckable(check);
  b->setAutoRaise(true);
  b->setFixedSize(27, 26);
  // The designed text goes to the hint, since the button itself shows the glyph.
  Set_Hint(b, Designed(name));
  return b;
}

QAction* Make_Action(QMenu* menu, const QString& name, bool check) {
  auto* a = new QAction(Designed(name), menu);
  a->setObjectName(name);
  a->setCheckable(check);
  menu->addAction(a);
  return a;
}

TPanel* Make_Caption_Bar(QWidget* parent, const QString& name, const QString& paint_box) {
  auto* p = new TPanel(name, parent, Designed(name));
  p->setFixedHeight(20);
  auto* l = new QHBoxLayout(p);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new TCaption_Paint_Box(paint_box, p));
  return p;
}

void Link_Tabs_To_Pages(TIceTabSet* tabs, TPageControlEx* pages) {
  QObject::connect(tabs, &QTabBar::currentChanged, pages, [pages](int i) {
    // Ignores -1, which the tab bar reports when it has no current tab, and indices past the last
    // page. The equality test skips setting the page already shown.
    if (i >= 0 && i < pages->count() && pages->currentIndex() != i) pages->setCurrentIndex(i);
  });
}
