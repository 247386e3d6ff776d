// Window positions kept in layout files: the last normal bounds and state of
// a window, read back inside the desktop area that the taskbar leaves free.
#pragma once

#include <QMargins>
#include <QRect>
#include <QString>
#include <cstdint>

class TIni_Document;

// Window states as layout files store them.
enum TWin_State : int { Win_Normal = 0, Win_Minimised = 1, Win_Maximised = 2 };

struct T_Form_Position {
  int Left = 0, Top = 0, Width = 0, Height = 0;  // the last normal bounds
  int WinState = Win_Normal;
  bool Restoring = false;  // a position is being applied: resizes do not record it
};

// Left, Top, Width, Height and WinState of the section; a missing key keeps
// the value of `current`.
T_Form_Position Read_Form_Position(const TIni_Document& ini, const QString& section, const T_Form_Position& current);

// A 64-bit value held within the range of an int.
int Clamp_To_Int(int64_t v);

// The position to apply: the bounds moved 5 pixels inside each edge of the
// desktop (less the taskbar's margins) that they cross, the size as read; a
// minimised state becomes normal. Any values: the edges are computed in 64
// bits and a position beyond an int is held at the int's end.
T_Form_Position Correct_Form_Position(T_Form_Position p, const QRect& desktop, const QMargins& margins);

// Store_Form_Bounds, the resize handler of a window's record: nothing while
// a position is being applied; the bounds when the window is in its normal
// or minimised state (a maximised window keeps its last normal bounds); the
// state always.
void Store_Form_Bounds(T_Form_Position& rec, const QRect& bounds, int state);
