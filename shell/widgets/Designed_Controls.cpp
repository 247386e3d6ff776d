#include "Designed_Controls.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include "Def_Textu.h"
#include "Funkce_Grafiky.h"
#include "Vcl_Controls.h"

namespace {

QString Designed(const QString& name) { return Designed_Text(QStringLiteral("TForm1"), name); }

}  // namespace

QToolButton* Make_Tool_Button(QWidget* parent, const QString& name, const QString& glyph, bool check) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(glyph);
  b->setCheckable(check);
  b->setAutoRaise(true);
  b->setFixedSize(27, 26);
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
