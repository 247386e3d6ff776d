// A page of the main window that a tool button moves into a top-level window
// of its own and back: the oscilloscope panel and the user-program page.
//
// While the window holds the panel, the page's tab of the main tab strip is
// marked modified (its owner refuses it) and the button is down. Closing the
// window, releasing the button or destroying the window gives the panel back
// to its sheet, with every control and its state.
//
// The window keeps its own kind (a plain window or a dialog, its font, its
// Esc key) and forwards its close, resize and move events here.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>

#include "Fce_Form_Position.h"

class QCloseEvent;
class QToolButton;
class QWidget;
class TIceTabSet;
class TPageControlEx;
class TPanel;

class TDetachable_Page {
 public:
  struct TParts {
    TPanel* panel = nullptr;         // what moves
    QWidget* sheet = nullptr;        // the page of the main window that holds it at home
    QToolButton* button = nullptr;   // down while the window holds the panel
    TIceTabSet* tabs = nullptr;      // the main tab strip
    int tab = 0;                     // the sheet's tab in it
    TPageControlEx* pages = nullptr; // the main page control
    std::function<QString()> title;  // the window's title, asked at each move out
  };

  // Gives `window` a margin-less layout, makes it 1000 x 700 centred on the
  // primary monitor and records its bounds in `position`, which the window
  // keeps for the window layouts.
  TDetachable_Page(QWidget* window, T_Form_Position& position, TParts parts);
  ~TDetachable_Page();
  TDetachable_Page(const TDetachable_Page&) = delete;
  TDetachable_Page& operator=(const TDetachable_Page&) = delete;

  // Prepnuti_Do_Externiho_Okna: by the down state of the button, the panel
  // moves into the window (the first page shown instead when the sheet was),
  // or the window closes. A second move out keeps the one panel.
  void Switch();
  // The panel is in the window.
  bool Holds_Page() const;
  // The panel goes back to its sheet (nothing when it is there).
  void Put_Back();

  // The window's events: a close gives the panel back, releases the button
  // and, when the strip still has the tab, unmarks it; a resize or a move
  // records the bounds.
  void Closed();
  void Bounds_Changed();

 private:
  QWidget* window_;
  T_Form_Position& position_;
  QPointer<TPanel> panel_;
  QPointer<QWidget> sheet_;
  QPointer<QToolButton> button_;
  QPointer<TIceTabSet> tabs_;
  int tab_;
  QPointer<TPageControlEx> pages_;
  std::function<QString()> title_;
};
