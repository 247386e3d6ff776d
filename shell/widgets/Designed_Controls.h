// Controls built with their designed text from the text catalogue (window
// TForm1): a control with an entry there gets that entry's text, so the pages
// of every subsystem are built the same way and the text table later finds
// them by their object names.
#pragma once

#include <QString>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;
class TIceTabSet;
class TPageControlEx;
class TPanel;

// The designed text of a main-window control.
QString Designed(const QString& name);

// A plain-text label with its designed text (or the given one).
QLabel* Make_Label(QWidget* parent, const QString& name, const QString& text = QString());
// A push button with its designed text (or the given one); never a default
// button.
QPushButton* Make_Button(QWidget* parent, const QString& name, const QString& text = QString());
// A group box with its designed caption.
QGroupBox* Make_Group(QWidget* parent, const QString& name);
// A flat tool button (27 x 26) showing a glyph, its designed text as hint.
QToolButton* Make_Tool_Button(QWidget* parent, const QString& name, const QString& glyph, bool check = false);
// A menu item with its designed caption, added to the menu.
QAction* Make_Action(QMenu* menu, const QString& name, bool check = false);
// A caption bar 20 pixels high: the caption box over the whole bar paints the
// panel's designed caption on the caption gradient.
TPanel* Make_Caption_Bar(QWidget* parent, const QString& name, const QString& paint_box);
// A tab strip over a page control: each tab shows the page of its index.
void Link_Tabs_To_Pages(TIceTabSet* tabs, TPageControlEx* pages);
