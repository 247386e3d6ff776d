// Controls built with their designed text from the text catalogue: the main
// window's table, where the controls of every page it shows have theirs.
#pragma once

#include <QString>

class QAction;
class QMenu;
class QToolButton;
class QWidget;
class TPanel;

// A flat tool button (27 x 26) showing a glyph, its designed text as hint.
QToolButton* Make_Tool_Button(QWidget* parent, const QString& name, const QString& glyph, bool check = false);
// A menu item with its designed caption, added to the menu.
QAction* Make_Action(QMenu* menu, const QString& name, bool check = false);
// A caption bar: the designed caption in white on the dark grey gradient that
// the caption box (paint_box) over the whole bar paints.
TPanel* Make_Caption_Bar(QWidget* parent, const QString& name, const QString& paint_box);
