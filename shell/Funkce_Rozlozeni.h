// Layout files: the user's arrangement of the working surface as one record
// (windows, panels, column widths, the monitored parameters, the external
// oscilloscope and user-program windows with the user-program file), written
// into and read back from an INI document, and saved as a ".layout" file in
// UTF-16 little-endian with a byte-order mark.
//
// Sections and keys, in the order written:
//   [Main_Window]   Left, Top, Width, Height, WinState
//   [Menu_Buttons]  Monitor, Servis_Motion, External_Osc, External_Prog, Messages (-1 / 0)
//   [Messages]      Height: the height of the manual-motion panel (Panel_Dolni_2)
//   [Servis_Motion] Height: the height of the message panel (Panel_Dolni_1)
//   [Parameters]    Width_Col_0 .. Width_Col_4
//   [Monitors]      Width, Height_1
//   [Monitor_1]     Count, Item_NN__Adr_Group, Item_NN__Adr_Item, Item_NN__Unit_Type,
//                   Item_NN__Info (NN = 01 .. Count), Col_0_Width .. Col_2_Width
//   [Monitor_2]     the same for the second grid
//   [Oscilloscope]  Left, Top, Width, Height, WinState, Config_Height, then the
//                   oscilloscope's settings part (written by its own module)
//   [User_Prog]     Left, Top, Width, Height, WinState, File (between double
//                   quotes when the name has blanks at its ends or is itself
//                   between quotes)
// The two panel heights sit under each other's section names; files already
// stored rely on that, so saving and loading keep it.
//
// Without widgets: the window side gathers the record from its controls and
// applies a record read back to them.
#pragma once

#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "Fce_Form_Position.h"

class TIni_Document;

// The extension of layout files (with its dot) and the automatic file's name.
inline QString Layout_Extension() { return QStringLiteral(".layout"); }
inline QString Auto_Layout_File_Name() { return QStringLiteral("AutoSave.layout"); }

// The largest layout file that is read (a layout holds a few hundred keys).
constexpr qint64 Layout_File_Max_Bytes = qint64(4) << 20;
// The largest width or height a window can have (Qt's limit).
constexpr int Max_Window_Size = (1 << 24) - 1;

// The most monitored parameters a grid holds; a larger Count in a file is
// read as this.
constexpr int Layout_Max_Monitor_Items = 30;
// Defaults of a monitored entry whose keys are missing (-9: any value type).
constexpr int Layout_Missing_Address = -1;
constexpr int Layout_Any_Unit_Type = -9;

// The blocks of a layout; a save writes, a load applies, the chosen ones.
struct T_Layout_Blocks {
  bool Forms = false;      // windows, panels, tool buttons, parameter grid columns
  bool Monitors = false;   // monitor panel sizes, monitored parameters, their columns
  bool Osc = false;        // external oscilloscope window, settings area, settings part
  bool User_Prog = false;  // external user-program window, file name
  bool Any() const { return Forms || Monitors || Osc || User_Prog; }
  static T_Layout_Blocks All() { return {true, true, true, true}; }
};

// One monitored parameter of a layout.
struct T_Layout_Monitor_Item {
  int Adr_Group = Layout_Missing_Address;  // address on the grid's axis
  int Adr_Item = Layout_Missing_Address;
  int Unit_Type = Layout_Any_Unit_Type;
  QString Info;  // for the reader of the file only: "group: name [unit]"
};

struct T_Layout_Monitor {
  std::vector<T_Layout_Monitor_Item> Items;  // in row order
  std::array<int, 3> Col_Width{};
};

// Tool buttons whose down state a layout keeps, in the order of the file.
enum T_Layout_Button : int { Btn_Monitor, Btn_Servis_Motion, Btn_External_Osc, Btn_External_Prog, Btn_Messages };
constexpr int Layout_Button_Count = 5;

struct T_Layout {
  // Forms.
  T_Form_Position Main_Window;
  std::array<bool, Layout_Button_Count> Buttons{};
  int Panel_Dolni_2_Height = 0;  // manual-motion panel: key Messages.Height
  int Panel_Dolni_1_Height = 0;  // message panel: key Servis_Motion.Height
  std::array<int, 5> Param_Col_Width{};
  // Monitors.
  int Panel_Pravy_Width = 0;
  int Panel_Monitor_1_Height = 0;
  std::array<T_Layout_Monitor, 2> Monitor;
  // Oscilloscope.
  T_Form_Position Osc_Window;
  int Osc_Config_Height = 0;
  // User program.
  T_Form_Position User_Prog_Window;
  QString User_Prog_File;
};

// The position a layout stores for a window: its current bounds and state
// (TWin_State), or, while it is maximised, the normal bounds its record
// remembers with state 2.
T_Form_Position Position_To_Save(const T_Form_Position& rec, const QRect& bounds, int state);

// Writes the chosen blocks into the document in the order above. The
// oscilloscope's settings part follows Config_Height through osc_settings
// (nothing when unset).
void Write_Layout(TIni_Document& ini, const T_Layout& layout, const T_Layout_Blocks& blocks,
                  const std::function<void(TIni_Document&)>& osc_settings = {});

// Reads every value of the file into a copy of current: a missing key (or a
// value that is no integer) keeps the current value. A Count is read within
// 0..30 and its items with the missing-entry defaults; a section without a
// Count has no items.
T_Layout Read_Layout(const TIni_Document& ini, const T_Layout& current);

// The automatic layout file of the layout folder.
QString Auto_Layout_File(const QString& layout_folder);

// Saves the document as the layout file (UTF-16 LE with the mark), replacing
// an old file in one step: a failed save leaves the old file as it was and
// returns false with the reason in *error.
bool Save_Layout_File(const TIni_Document& ini, const QString& file, QString* error = nullptr);
// The bytes Save_Layout_File writes for the document.
qint64 Layout_File_Bytes(const TIni_Document& ini);
// Loads a layout file; false when it is missing or cannot be read (not a
// regular file, larger than Layout_File_Max_Bytes, out of memory): the
// document then stays as it was and *error (when given) tells why a file
// that is there could not be read (empty for a missing one).
bool Load_Layout_File(TIni_Document& ini, const QString& file, QString* error = nullptr);

// The register address of a monitored entry: false for a group or an item
// outside 0..255 (also a missing one), which no parameter has.
bool Layout_Item_Address(const T_Layout_Monitor_Item& item, uint8_t& group, uint8_t& register_item);

// A window that lies inside none of the work areas after its 5 px
// correction (a layout written on another or a larger screen) is moved inside
// the primary work area, its top-left corner kept on it when it is larger;
// one inside a work area comes back as it is. The size is not changed, except
// that a negative one counts as 0 and one above Max_Window_Size as that;
// whatever the file held, left + width and top + height fit an int.
T_Form_Position Place_In_Work_Area(T_Form_Position p, const std::vector<QRect>& work_areas, const QRect& primary);
