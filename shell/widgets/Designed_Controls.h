// Controls of the main window built with their designed text: a control with
// an entry of the text catalogue (window TForm1) gets that entry's text, so
// the pages of every subsystem are built the same way and the text table
// later finds them by their object names.
#pragma once

#include <QString>

class QGroupBox;
class QPushButton;
class QWidget;
class TIceTabSet;
class TPageControlEx;
class TPanel;

// The designed text of a main-window control.
QString Designed(const QString& name);

// A push button with its designed text (or the given one); never a default
// button.
QPushButton* Make_Button(QWidget* parent, const QString& name, const QString& text = QString());
// A group box with its designed caption.
QGroupBox* Make_Group(QWidget* parent, const QString& name);
// A caption bar 20 pixels high: the caption box over the whole bar paints the
// panel's designed caption on the caption gradient.
TPanel* Make_Caption_Bar(QWidget* parent, const QString& name, const QString& paint_box);
// A tab strip over a page control: each tab shows the page of its index.
void Link_Tabs_To_Pages(TIceTabSet* tabs, TPageControlEx* pages);
