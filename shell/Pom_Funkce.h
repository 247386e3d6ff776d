// The user-interface services every module uses to talk to the user: the
// message log, the one message box of the program. The logic modules call the
// functions below; the main window installs the sink that shows them, and
// tests install a recording sink.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>

// Colours are 32-bit values with red in the low byte and blue in the third.
namespace Log_Colour {
constexpr uint32_t Black = 0x000000;
constexpr uint32_t Blue = 0xFF0000;
constexpr uint32_t Red = 0x0000FF;
constexpr uint32_t Green = 0x008000;
constexpr uint32_t Magenta = 0xFF00FF;
constexpr uint32_t Maroon = 0x000080;
}  // namespace Log_Colour

enum class TFont_Style { Plain, Bold, Italic };

enum class TMsg_Kind { Warning, Error, Confirmation };
enum class TMsg_Result { Yes, No, OK };
// Buttons of a message box, combinable.
enum TMsg_Buttons : unsigned { Btn_Yes = 1, Btn_No = 2, Btn_OK = 4 };

class TMessage_Sink {
 public:
  virtual ~TMessage_Sink() = default;
  virtual void Add_Text(const QString& text, uint32_t colour, TFont_Style style) = 0;
  virtual TMsg_Result Ask(const QString& message, TMsg_Kind kind, unsigned buttons, TMsg_Result default_button) = 0;
};

// Installs the sink (nullptr: texts are dropped and every box answers its
// Esc answer: No where the box has No, OK otherwise). Returns the old sink.
TMessage_Sink* Set_Message_Sink(TMessage_Sink* sink);
TMessage_Sink* Message_Sink();

// Appends the text (it carries its own line feeds) in the colour, plain style.
void Add_Message_Text(const QString& text, uint32_t colour);
// The same with exactly one font style.
void Add_Message_Text_Style(const QString& text, uint32_t colour, TFont_Style style);
// Shows the modal message box and returns the button pressed.
TMsg_Result Show_Message_Dialog(const QString& message, TMsg_Kind kind, unsigned buttons,
                                TMsg_Result default_button);

// The answer of Esc or of closing the box: No where the box has No, OK otherwise.
inline TMsg_Result Escape_Answer(unsigned buttons) {
  return (buttons & Btn_No) ? TMsg_Result::No : TMsg_Result::OK;
}

// The frame of a log block: a rule of 108 "~" characters.
QString Log_Rule();

// Bad lines of a file that a log lists one by one; the rest are counted in
// one closing line.
constexpr int Max_Logged_Error_Lines = 1000;
class TError_Line_Count {
 public:
  // Counts a bad line: true while it is still to be listed.
  bool Count() { return ++count_ <= Max_Logged_Error_Lines; }
  int Not_Listed() const { return count_ > Max_Logged_Error_Lines ? count_ - Max_Logged_Error_Lines : 0; }

 private:
  int count_ = 0;
};
// The closing line "   - (<n> more lines with errors not listed)"; nothing
// when n is 0.
void Log_Error_Lines_Not_Listed(int n);

// ---- Window placement ------------------------------------------------------
// A message box and every secondary window is centred on the main window and,
// where it would cross an edge of the desktop (less the taskbar), moved 20
// pixels inside that edge.

// Edge of the taskbar: 0 left, 1 top, 2 right, 3 bottom, -1 not available.
enum TTaskbar_Edge : int { Taskbar_None = -1, Taskbar_Left = 0, Taskbar_Top = 1, Taskbar_Right = 2, Taskbar_Bottom = 3 };

// The taskbar as the difference between a screen and its work area: the side
// where the work area leaves the widest strip. Taskbar_None when the work area
// is the whole screen.
int Taskbar_From_Work_Area(const QRect& screen, const QRect& work_area, QRect* bar);
// Margins the taskbar takes from the desktop (all 0 for Taskbar_None).
QMargins Taskbar_Margins(int edge, const QRect& bar);
// The four edge corrections, in order: left, top, right, bottom (the right
// and bottom ones win when the window is larger than the space).
QPoint Fit_To_Work_Area(const QPoint& pos, const QSize& size, const QRect& desktop, const QMargins& margins);
// Centred on the main window, then fitted.
QPoint Center_On_Main_Form(const QRect& main, const QSize& size, const QRect& desktop, const QMargins& margins);
