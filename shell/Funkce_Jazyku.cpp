/*
 * Holds every translatable text in an 11 by 301 array and moves texts between that array and the
 * windows' controls through registered text binders. Define_Default_Texts and Apply_Texts both run
 * the same definition list from Def_Textu. The mode set by Begin_Definition decides whether
 * Def_Text and Def_Component_Text fill the array or push its entries into the controls. An entry
 * equal to the unset mark counts as undefined, which is how duplicate definitions are caught. The
 * free functions at the end act on one function-local static table.
 */
#include "Funkce_Jazyku.h"

#include "Def_Textu.h"
#include "Pom_Funkce.h"
#include "Textove_Funkce.h"

namespace {

const QString k_combo_missing_prefix = QStringLiteral("? - ");

// This is appended to each definition error message so the dialog names the group and item
// concerned.
QString Identifier_Lines(int group, int item) {
  return QStringLiteral("\n\nSkupina: ") + QString::number(group) + QStringLiteral("\nPolozka: ") +
         QString::number(item);
}

}  // namespace

const QString& Text_Unset_Mark() {
  // There is one shared instance, so Lang_Text can return a reference to it for identifiers
  // outside the table.
  static const QString mark = QStringLiteral("#$%&");
  return mark;
}

namespace {

// The entry of a combo box: its items, escaped, joined with the "\\=" separator.
QString Joined_Items(const QStringList& items) {
  // Starting from the mark gives the first item something to be joined to; Take_Escaped_Key then
  // cuts that leading key off, leaving only the escaped items.
  QString entry = Text_Unset_Mark();
  for (const QString& it : items) entry = Join_Key_Value(entry, Escape_Text(it));
  Take_Escaped_Key(entry);  // drops the leading mark
  return entry;
}

}  // namespace

// Every entry starts unset, so the first define run finds no duplicates.
TLanguage_Text_Table::TLanguage_Text_Table() { Clear_Text_Table(); }

bool TLanguage_Text_Table::In_Range(int group, int item) {
  return group >= 0 && group < Text_Group_Count && item >= 0 && item < Text_Item_Count;
}

const QString& TLanguage_Text_Table::Lang_Text(int group, int item) const {
  if (!In_Range(group, item)) return Text_Unset_Mark();
  return table_[group][item];
}

bool TLanguage_Text_Table::Set_Text(int group, int item, const QString& text) {
  if (!In_Range(group, item)) return false;
  table_[group][item] = text;
  return true;
}

bool TLanguage_Text_Table::Is_Set(int group, int item) const {
  return In_Range(group, item) && table_[group][item] != Text_Unset_Mark();
}

void TLanguage_Text_Table::Clear_Text_Table() {
  for (auto& group : table_)
    for (auto& entry : group) entry = Text_Unset_Mark();
}

void TLanguage_Text_Table::Begin_Definition(TText_Mode mode) {
  error_ = false;
  mode_ = mode;
}

void TLanguage_Text_Table::Define_Default_Texts() {
  // Define mode needs an unset table: running it a second time without Clear_Text_Table makes
  // Check_Text_Definition report the first entry as a duplicate, and the error flag then stops the
  // run.
  Begin_Definition(TText_Mode::Define);
  Define_Texts();
}

void TLanguage_Text_Table::Apply_Texts() {
  Begin_Definition(TText_Mode::Apply);
  Define_Texts();
  Apply_Form_Captions();
}

void TLanguage_Text_Table::Define_Texts() { ::Define_Texts(*this); }

void TLanguage_Text_Table::Apply_Form_Captions() {
  auto caption = [this](const QString& name, int group, int item) {
    if (TText_Binder* b = Text_Binder(name)) {
      const TText_Control window{name, QString(), -1, TControl_Kind::Window, {}};
      // The caption is set only when the binder reports the window itself (empty name) as a
      // Window; a window with no binder is skipped.
      if (b->Kind(window) == TControl_Kind::Window) b->Set_Text(window, Lang_Text(group, item));
    }
  };
  caption(QStringLiteral("TForm_Select_Axis"), 2, 60);
  const QString picker = QStringLiteral("TForm_Vyber_Registru");
  const TText_Control insert_1{picker, QStringLiteral("BitBtn_Vlozeni_Param_Osa_1"), -1, TControl_Kind::Button, {}};
  const TText_Control insert_2{picker, QStringLiteral("BitBtn_Vlozeni_Param_Osa_2"), -1, TControl_Kind::Button, {}};
  // This runs after the definition list in Apply_Texts, so insert_2 takes the caption that
  // insert_1 has just been given.
  Copy_Control_Text(insert_1, insert_2);
  caption(QStringLiteral("TForm_Global_Param"), 4, 50);
}

bool TLanguage_Text_Table::Check_Text_Definition(int group, int item) {
  QString message;
  if (!In_Range(group, item))
    message = QStringLiteral("Neplatná definice textu jazyku.");
  else if (table_[group][item] != Text_Unset_Mark())
    message = QStringLiteral("Duplicitní definice textu jazyku.");
  else
    return true;
  Show_Message_Dialog(message + Identifier_Lines(group, item), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
  error_ = true;
  return false;
}

void TLanguage_Text_Table::Def_Text(int group, int item, const QString& text) {
  // Once an error has been shown, every later definition in the run is ignored, so one fault
  // raises one dialog.
  if (error_) return;
  if (mode_ != TText_Mode::Define) return;
  if (!Check_Text_Definition(group, item)) return;
  table_[group][item] = Unescape_Text(text);
}

void TLanguage_Text_Table::Def_Component_Text(int group, int item, const TText_Control& control) {
  if (error_) return;
  // Apply mode skips the check because the entries are already set by then and would all read as
  // duplicates.
  if (mode_ == TText_Mode::Define && !Check_Text_Definition(group, item)) return;

  TText_Binder* binder = Text_Binder(control.window);
  TControl_Kind kind = binder ? binder->Kind(control) : TControl_Kind::Missing;

  // binder is non-null here, because a missing binder gives Missing.
  if (kind == TControl_Kind::Unsupported) {
    Show_Message_Dialog(QStringLiteral("Neznámý typ komponenty pro definici textu jazyku.") +
                            Identifier_Lines(group, item) + QStringLiteral("\nKomponenta: ") +
                            binder->Class_Name(control),
                        TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    error_ = true;
    return;
  }

  if (kind == TControl_Kind::Missing) {
    // No window (or the window lacks the control): the designed text stands in
    // for the control's own in define mode; apply mode has nothing to set.
    if (mode_ != TText_Mode::Define) return;
    table_[group][item] =
        control.kind == TControl_Kind::Combo_Box ? Joined_Items(control.designed) : control.designed.value(0);
    return;
  }

  if (kind == TControl_Kind::Combo_Box) {
    if (mode_ == TText_Mode::Define) {
      table_[group][item] = Joined_Items(binder->Items(control));
    } else {
      // The selection is read before the items are replaced and set again afterwards, so it
      // survives the new texts.
      const int selected = binder->Item_Index(control);
      QStringList items = binder->Items(control);
      QString copy = table_[group][item];
      for (QString& old : items) {
        // Each item takes the next escaped key of the entry; an empty text keeps the old item
        // marked with "? - ". The prefix is removed before it is added, so a second apply leaves
        // "? - Auto" unchanged instead of making it "? - ? - Auto".
        const QString text = Unescape_Text(Take_Escaped_Key(copy));
        if (!text.isEmpty()) {
          old = text;
        } else {
          if (old.startsWith(k_combo_missing_prefix)) old.remove(0, k_combo_missing_prefix.size());
          old.prepend(k_combo_missing_prefix);
        }
      }
      binder->Set_Items(control, items);
      binder->Set_Item_Index(control, selected);
    }
    return;
  }

  // Every other supported kind carries one text (a tool button its hint); the
  // binder knows which property the kind names.
  if (mode_ == TText_Mode::Define)
    table_[group][item] = binder->Text(control);
  else
    binder->Set_Text(control, table_[group][item]);
}

void TLanguage_Text_Table::Copy_Control_Text(const TText_Control& source, const TText_Control& target) {
  // Only controls of one window are copied, through that window's binder; a combo box and a
  // one-text control never copy into each other.
  if (source.window != target.window) return;
  TText_Binder* binder = Text_Binder(source.window);
  if (!binder) return;
  const TControl_Kind from = binder->Kind(source);
  const TControl_Kind to = binder->Kind(target);
  if (from == TControl_Kind::Missing || from == TControl_Kind::Unsupported || to == TControl_Kind::Missing ||
      to == TControl_Kind::Unsupported)
    return;
  if (from == TControl_Kind::Combo_Box && to == TControl_Kind::Combo_Box) {
    binder->Set_Items(target, binder->Items(source));
    binder->Set_Item_Index(target, binder->Item_Index(source));
  } else if (from != TControl_Kind::Combo_Box && to != TControl_Kind::Combo_Box) {
    binder->Set_Text(target, binder->Text(source));
  }
}

void TLanguage_Text_Table::Set_Text_Binder(const QString& window, TText_Binder* binder) {
  // The table keeps the raw pointer and never deletes it; a window that goes away must register
  // nullptr so that its binder is no longer reached.
  if (binder)
    binders_[window] = binder;
  else
    binders_.erase(window);
}

TText_Binder* TLanguage_Text_Table::Text_Binder(const QString& window) const {
  auto it = binders_.find(window);
  return it == binders_.end() ? nullptr : it->second;
}

TLanguage_Text_Table& Language_Text_Table() {
  // The table is built on first use, so texts can be read before any window exists.
  static TLanguage_Text_Table table;
  return table;
}

const QString& Lang_Text(int group, int item) { return Language_Text_Table().Lang_Text(group, item); }
void Clear_Text_Table() { Language_Text_Table().Clear_Text_Table(); }
void Define_Default_Texts() { Language_Text_Table().Define_Default_Texts(); }
void Apply_Texts() { Language_Text_Table().Apply_Texts(); }
void Define_Texts() { Language_Text_Table().Define_Texts(); }
void Apply_Form_Captions() { Language_Text_Table().Apply_Form_Captions(); }
void Def_Text(int group, int item, const QString& text) { Language_Text_Table().Def_Text(group, item, text); }
void Def_Component_Text(int group, int item, const TText_Control& control) {
  Language_Text_Table().Def_Component_Text(group, item, control);
}
bool Check_Text_Definition(int group, int item) { return Language_Text_Table().Check_Text_Definition(group, item); }
