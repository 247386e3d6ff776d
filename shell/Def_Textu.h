// The definition list of the language text table: every entry with its
// built-in English default, or with the control whose designed text is the
// default, and the copies of captions between twin controls.
//
// The windows build their controls with the designed texts of this catalogue
// (Designed_Text / Designed_Items) so that the defaults live in one place.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "Funkce_Jazyku.h"

// Calls Def_Text / Def_Component_Text of the table for every entry in
// ascending order of group and item, then copies captions between twins.
void Define_Texts(TLanguage_Text_Table& table);

// A control with an entry of the table.
struct TText_Control_Entry {
  int group;
  int item;
  TText_Control control;
};

// A caption copy: target := source, in both modes, after the last entry.
struct TText_Copy {
  TText_Control source;
  TText_Control target;
};

// Every control entry, in definition order.
const std::vector<TText_Control_Entry>& Text_Control_Entries();
// Every caption copy, in the order they run.
const std::vector<TText_Copy>& Text_Copies();

// The catalogue entry of a control (also the target of a copy, with the
// designed text of its source); nullptr when the catalogue does not know it.
const TText_Control* Find_Text_Control(const QString& window, const QString& name, int tab = -1);
// Designed caption (hint of a tool button) of a control; empty when unknown.
QString Designed_Text(const QString& window, const QString& name, int tab = -1);
// Designed items of a combo box; empty when unknown.
QStringList Designed_Items(const QString& window, const QString& name);
