// The open-file dialog of the drive link's pages (firmware package, user
// program), behind a runner that tests replace to answer without a person.
#pragma once

#include <QString>
#include <functional>

class QWidget;

// Shows the dialog; the chosen file, or an empty text when cancelled.
QString Open_File_Name(QWidget* parent, const QString& title, const QString& folder, const QString& filter);

// The runner Open_File_Name uses (by default a QFileDialog).
using TOpen_File_Runner =
    std::function<QString(QWidget* parent, const QString& title, const QString& folder, const QString& filter)>;
TOpen_File_Runner& Open_File_Runner();

// The folder of a chosen file as the settings keep folders: with a final "/".
QString Folder_Of(const QString& file);
