// A fake window for the language text table: its controls in memory, keyed
// by name and tab index.
#pragma once

#include <QString>
#include <QStringList>
#include <map>

#include "Funkce_Jazyku.h"

// A window's controls in memory. A tool button keeps its hint apart from its
// caption, as the real one does.
struct Fake_Control {
  TControl_Kind kind = TControl_Kind::Caption;
  QString text;
  QString caption;  // tool buttons only: never touched by the table
  QStringList items;
  int index = -1;
  QString class_name;
};

class Fake_Binder : public TText_Binder {
 public:
  Fake_Control& Add(const QString& name, TControl_Kind kind, const QString& text, int tab = -1) {
    Fake_Control& c = controls[Key(name, tab)];
    c.kind = kind;
    c.text = text;
    return c;
  }
  // A control as its window is designed: the designed text, or the designed
  // items with the first one selected.
  Fake_Control& Add(const TText_Control& c) {
    Fake_Control& f = controls[Key(c.name, c.tab)];
    f.kind = c.kind;
    if (c.kind == TControl_Kind::Combo_Box) {
      f.items = c.designed;
      f.index = 0;
    } else {
      f.text = c.designed.value(0);
    }
    return f;
  }
  Fake_Control& At(const QString& name, int tab = -1) { return controls.at(Key(name, tab)); }

  TControl_Kind Kind(const TText_Control& c) override {
    auto it = controls.find(Key(c.name, c.tab));
    return it == controls.end() ? TControl_Kind::Missing : it->second.kind;
  }
  QString Class_Name(const TText_Control& c) override { return At(c.name, c.tab).class_name; }
  QString Text(const TText_Control& c) override { return At(c.name, c.tab).text; }
  void Set_Text(const TText_Control& c, const QString& text) override { At(c.name, c.tab).text = text; }
  QStringList Items(const TText_Control& c) override { return At(c.name, c.tab).items; }
  void Set_Items(const TText_Control& c, const QStringList& items) override {
    Fake_Control& f = At(c.name, c.tab);
    f.items = items;
    f.index = -1;  // a real combo box loses its selection when its items are replaced
  }
  int Item_Index(const TText_Control& c) override { return At(c.name, c.tab).index; }
  void Set_Item_Index(const TText_Control& c, int index) override { At(c.name, c.tab).index = index; }

  std::map<QString, Fake_Control> controls;

 private:
  static QString Key(const QString& name, int tab) { return name + QLatin1Char('#') + QString::number(tab); }
};
