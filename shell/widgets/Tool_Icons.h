// The icons of the tool buttons and of the chart's zoom buttons, drawn for
// this program (SVG files built into it), chosen by the button's name.
#pragma once

#include <QIcon>
#include <QString>

class QWidget;

// The icon of the button of that name; null for a button without one.
// Names with an axis or list ending share their kind's icon
// (ToolButton_Delete_Param_A1, ToolButton_Delete_Channels).
QIcon Tool_Icon(const QString& button_name);
// The glyph the button of that name shows where it has no icon; empty for a
// button without one.
QString Tool_Glyph(const QString& button_name);

// Every button under root whose name has an icon shows it. A tool button
// keeps its text, its accessible name; a push button shows the icon alone
// and keeps its former text as its accessible name.
void Set_Tool_Icons(QWidget* root);
