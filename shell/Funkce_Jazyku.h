// The language text table: every translatable text of the program, addressed
// by (group, item), groups 0..10 and items 0..300. The table is filled at
// start-up from the built-in defaults (Def_Textu), then from the language file
// (File_Func_Jazyku), and finally applied to the controls of the windows.
//
// Code that shows a text reads it with Lang_Text(group, item). Any identifier
// outside the table gives the unset mark "#$%&", as does an entry that nothing
// defined.
//
// Controls are reached through text binders: each window registers one binder
// for its class name ("TForm1", "TForm_Global_Param", ...) and the table gets
// and sets texts of its controls through it, so this module needs no widgets.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <map>

constexpr int Text_Group_Count = 11;  // groups 0..10
constexpr int Text_Item_Count = 301;  // items 0..300

// The text of an entry that nothing has defined.
const QString& Text_Unset_Mark();  // "#$%&"

// How a control carries its text.
enum class TControl_Kind {
  Missing,      // the window has no such control (binder answer only)
  Unsupported,  // the control is of a kind that takes no text (binder answer only)
  Caption,      // label, static text, panel, group box, check box, radio button: its caption
  Button,       // bit button, speed button: its caption
  Tab,          // one tab of a tab strip (TText_Control::tab is its index): the tab's caption
  Tool_Button,  // tool button: its hint (never its caption)
  Menu_Item,    // menu item: its caption
  Tab_Sheet,    // page of a page control: its caption
  Combo_Box,    // combo box: its items, joined with "\=" in the table
  Window,       // the caption of a window (name empty)
};

// One control that has a text in the table (or takes one by copy). The
// designed text is what the control shows as built; for a combo box the
// designed items.
struct TText_Control {
  QString window;                               // class name of the window: "TForm1", "TForm_Select_Axis", ...
  QString name;                                 // objectName of the control; empty for the window itself
  int tab = -1;                                 // index of the tab in a tab strip, -1 otherwise
  TControl_Kind kind = TControl_Kind::Caption;  // kind as designed
  QStringList designed;                         // designed caption (one text) or designed combo-box items
};

// Implemented by each window: gets and sets the texts of its controls.
// Text/Set_Text act on the property the kind names (a tool button's hint,
// a tab's caption, ...).
class TText_Binder {
 public:
  virtual ~TText_Binder() = default;
  // The kind of the control the window holds under this name (and tab index),
  // Missing when it has none, Unsupported when it takes no text.
  virtual TControl_Kind Kind(const TText_Control& c) = 0;
  // Class name of the control, shown when its kind is unsupported.
  virtual QString Class_Name(const TText_Control& c) = 0;
  virtual QString Text(const TText_Control& c) = 0;
  virtual void Set_Text(const TText_Control& c, const QString& text) = 0;
  // Combo boxes.
  virtual QStringList Items(const TText_Control& c) = 0;
  virtual void Set_Items(const TText_Control& c, const QStringList& items) = 0;
  virtual int Item_Index(const TText_Control& c) = 0;
  virtual void Set_Item_Index(const TText_Control& c, int index) = 0;
};

enum class TText_Mode { Define, Apply };

class TLanguage_Text_Table {
 public:
  TLanguage_Text_Table();

  // Bounds-checked read: the unset mark for an identifier outside the table.
  const QString& Lang_Text(int group, int item) const;
  // Bounds-checked write (language file reader). False outside the table.
  bool Set_Text(int group, int item, const QString& text);
  static bool In_Range(int group, int item);
  bool Is_Set(int group, int item) const;

  // Every entry := "#$%&".
  void Clear_Text_Table();
  // Error flag := false, mode := define, then Define_Texts.
  void Define_Default_Texts();
  // Error flag := false, mode := apply, then Define_Texts, then Apply_Form_Captions.
  void Apply_Texts();
  // Runs the definition list of Def_Textu in the current mode.
  void Define_Texts();
  // Error flag := false, mode := the mode; Def_Text and Def_Component_Text
  // then work in that mode (Define_Default_Texts and Apply_Texts begin so).
  void Begin_Definition(TText_Mode mode);
  // Sets the captions of the axis-selection and settings windows from the table.
  void Apply_Form_Captions();

  // Define mode: entry := Unescape_Text(text) after Check_Text_Definition.
  // Apply mode: nothing.
  void Def_Text(int group, int item, const QString& text);
  // Define mode: entry := the control's current text (its designed text when
  // its window has no binder or lacks the control). Apply mode: the control's
  // text := the entry (combo boxes: the "? - " rule for missing items).
  void Def_Component_Text(int group, int item, const TText_Control& control);
  // True when the identifier is in range and the entry still unset; otherwise
  // shows the message, sets the error flag and returns false.
  bool Check_Text_Definition(int group, int item);
  // Target's text := source's current text (both of one window). For combo
  // boxes the items and the selected index.
  void Copy_Control_Text(const TText_Control& source, const TText_Control& target);

  // Binders, by window class name. nullptr removes the window's binder.
  void Set_Text_Binder(const QString& window, TText_Binder* binder);
  TText_Binder* Text_Binder(const QString& window) const;

  TText_Mode Mode() const { return mode_; }
  bool Definition_Error() const { return error_; }

 private:
  std::array<std::array<QString, Text_Item_Count>, Text_Group_Count> table_;
  TText_Mode mode_ = TText_Mode::Define;
  bool error_ = false;
  std::map<QString, TText_Binder*> binders_;
};

// The program's one table.
TLanguage_Text_Table& Language_Text_Table();

// The functions below act on the program's table.
const QString& Lang_Text(int group, int item);
void Clear_Text_Table();
void Define_Default_Texts();
void Apply_Texts();
void Define_Texts();
void Apply_Form_Captions();
void Def_Text(int group, int item, const QString& text);
void Def_Component_Text(int group, int item, const TText_Control& control);
bool Check_Text_Definition(int group, int item);
