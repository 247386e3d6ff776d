// The secondary windows of the program block. Each is created once at
// start-up and lives until the program ends; each carries the named controls
// that the text table binds (with their designed texts), so a language file
// renames them. The modules that own their behaviour fill them in.
#pragma once

#include <QDialog>
#include <memory>

#include "BubbleInfo.h"
#include "Detachable_Page.h"
#include "Fce_Form_Position.h"
#include "Param_File_Forms.h"

class TText_Binder_Registration;
class TForm1;

// A window whose controls are built from the text catalogue's entries for its
// class name, registered with the text table under that name.
class TCatalogue_Form : public QDialog {
  Q_OBJECT
 public:
  TCatalogue_Form(const QString& window_class, QWidget* parent, Qt::WindowFlags flags = Qt::Dialog);
  ~TCatalogue_Form() override;

 protected:
  // Adds every catalogue control of the window that it does not hold yet.
  void Build_Catalogue_Controls();

 private:
  QString class_;
  std::unique_ptr<TText_Binder_Registration> binder_;
};

// TForm_Progress_Okno: see Progress_Okno.h (drive link).

// TForm_Vyber_Registru: see Vyber_Registru.h (parameters).

// TForm_Select_Axis, TForm_Load_Error_Info: see Param_File_Forms.h.

// TForm_Osc_Line_Point: see Osc_Line_Point.h (oscilloscope).

// TForm_Externi_Osc: see Osc_Externi_Form.h.

// TForm_BubbleInfo: see BubbleInfo.h.

// The user-program page in a window of its own (own taskbar entry, not owned
// by the main window); client 1000 x 700 as designed, centred on the primary
// monitor when created. While it holds the page, tab 3 of the main tab strip
// is marked modified (refused) and ToolButton_Externi_User_Prog is down.
class TForm_Externi_User_Prog : public TCatalogue_Form {
  Q_OBJECT
 public:
  explicit TForm_Externi_User_Prog(TForm1* main);
  // Closes first: the page goes back to the main window.
  ~TForm_Externi_User_Prog() override;
  // Moves the user-program page into this window (the parameter page shown
  // instead when the user-program page was), or closes the window, by the
  // down state of ToolButton_Externi_User_Prog.
  void Prepnuti_Do_Externiho_Okna();
  // The page is in this window.
  bool Holds_Page() const { return page_.Holds_Page(); }

  // The window's last normal bounds and state, kept on every resize and
  // move for the window layouts.
  T_Form_Position Position;

 protected:
  // The page goes back to its tab, the button is released and, when the
  // strip still has the tab, tab 3 is no longer marked.
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  // Esc closes the window as its close button does (a dialog would only
  // hide, keeping the page).
  void reject() override { close(); }

 private:
  TDetachable_Page page_;  // after Position, which it records into
};
