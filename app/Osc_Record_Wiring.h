// The oscilloscope page's file buttons (open, save, export as CSV) wired to
// the record-file front ends, with what those need from the windows: the
// file dialogs, the progress window, the time-base controls that a read
// record sets, the column widths of the channel, trigger and axis grids, and
// the external oscilloscope window that takes the focus back.
#pragma once

#include <QString>

class QWidget;
class TForm1;
class TForm_Progress_Okno;

// The dialog filter of a front end ("Name (*.ext)|*.ext") as Qt's file
// dialogs take it ("Name (*.ext)").
QString Osc_Qt_File_Filter(const QString& filter);

// Connects the buttons and fills Osc_Record_Hooks() and the column-width
// hooks of Osc_Settings_Hooks(). `external_osc`: the external oscilloscope
// window (may be null).
void Wire_Osc_Record_Files(TForm1& form, TForm_Progress_Okno& progress, QWidget* external_osc);
