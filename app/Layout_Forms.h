// The window side of layouts: gathers the layout record from the main
// window, the external oscilloscope and user-program windows and the monitor
// lists, applies a record read from a file to them, and runs the layout
// menu: load, save, the default layout and the four automatic flags. The
// automatic layout file is written when the program closes and read at
// start-up (the main window's bounds) and at the first connection of a run.
#pragma once

#include <QString>
#include <array>
#include <functional>

#include "Funkce_Rozlozeni.h"

class QAction;
class QWidget;
class TIni_Document;
class TProgram;

class TLayout_Forms {
 public:
  explicit TLayout_Forms(TProgram& program);

  // The layout menu's items and the automatic save on close.
  void Wire();

  // Load_Layout: the automatic file or one chosen in the open dialog. With
  // window_only, only the main window's bounds (start-up).
  void Load_Layout(bool automatic, bool window_only = false);
  // Save_Layout: the automatic file (the blocks whose flag is on) or one
  // chosen in the save dialog (every block). An oscilloscope part that a
  // load would refuse, or that takes the file past Layout_File_Max_Bytes, is
  // left out and the other blocks are saved; that is said in a box (the
  // automatic save: on standard error) and in the message log.
  void Save_Layout(bool automatic);
  // At every successful connection: the first call of the run shows the
  // automatic flags in the menu and loads the automatic layout when any
  // flag is on; true when it ran now.
  bool Auto_Load_Layout_Once();
  // On close: the automatic file when any flag is on.
  void Auto_Save_Layout();
  // At the end of start-up: the menu's check marks from the flags, and the
  // main window's bounds from the automatic file when forms are automatic.
  void Auto_Load_Main_Window_Position();
  // The click of the four automatic check items: when a mark differs from
  // its flag, all four marks become the flags and the settings are saved.
  void Update_Auto_Layout_Flags();
  // The snapshot of the start-up layout, and its restore (menu item
  // "Default Layout"): also empties the monitor grids and switches every
  // automatic flag off.
  void Store_Default_Layout();
  void Restore_Default_Layout();

  // The record of the windows and lists as they stand.
  T_Layout Gather() const;
  // The blocks the automatic flags choose.
  static T_Layout_Blocks Auto_Blocks();

  // The last layout file loaded or saved by hand.
  const QString& Current_File() const { return current_file_; }
  bool Auto_Load_Done() const { return auto_load_done_; }
  const T_Layout& Default_Layout() const { return default_; }

  // The open and save dialogs (save, title, filter "Text (.ext)|*.ext",
  // folder) -> the chosen file, empty when cancelled. Tests answer them
  // without a person.
  using TFile_Dialog_Runner =
      std::function<QString(bool save, const QString& title, const QString& filter, const QString& folder)>;
  static TFile_Dialog_Runner& File_Dialog_Runner();

 private:
  QString File_Dialog(bool save);
  QAction* Auto_Item(int index) const;
  void Show_Auto_Marks();
  void Apply_Forms(const T_Layout& l);
  void Apply_Monitors(const T_Layout& l);
  // The oscilloscope block; settings that are there but refused are said
  // (`file`, `automatic`: the load's) and change nothing of the oscilloscope.
  void Apply_Osc(const TIni_Document& ini, const T_Layout& l, const QString& file, bool automatic);
  void Apply_User_Prog(const TIni_Document& ini, const T_Layout& l);
  void Click_Tool_Buttons(const std::array<bool, Layout_Button_Count>& down);
  QWidget* Osc_Settings_Area() const;

  TProgram& program_;
  T_Layout default_;
  QString current_file_;
  bool auto_load_done_ = false;
};
