// TForm_Externi_Osc: the whole oscilloscope panel (chart, controls and
// settings) in a top-level window of its own, with its own taskbar entry
// and not owned by the main window, so it is neither minimised nor hidden
// with it. While the panel is out, the main window's oscilloscope tab is
// greyed and refuses to be selected, and ToolButton_Externi_Osc is down.
// Closing the window, releasing the button or shutting down gives the
// panel back to the oscilloscope sheet, with every control and its state.
#pragma once

#include <QWidget>
#include <memory>

#include "Detachable_Page.h"
#include "Fce_Form_Position.h"

class TForm1;
class TText_Binder_Registration;

class TForm_Externi_Osc : public QWidget {
  Q_OBJECT
 public:
  explicit TForm_Externi_Osc(TForm1* main);
  // Closes first: the panel goes back to the main window.
  ~TForm_Externi_Osc() override;

  // Prepnuti_Do_Externiho_Okna: by the down state of ToolButton_Externi_Osc,
  // the panel moves into this window (the parameters page shown instead
  // when the oscilloscope page was), or the window closes.
  void Prepnuti_Do_Externiho_Okna();
  // The panel is in this window.
  bool Detached() const { return page_.Holds_Page(); }

  // The window's last normal bounds and state, kept on every resize and
  // move for the window layouts.
  T_Form_Position Position;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;

 private:
  TDetachable_Page page_;  // after Position, which it records into
  std::unique_ptr<TText_Binder_Registration> binder_;
};
