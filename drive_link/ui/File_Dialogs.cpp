/*
 * Shows the open-file dialog through a runner that tests can replace, and derives the folder of a
 * chosen file.
 */
#include "File_Dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

TOpen_File_Runner& Open_File_Runner() {
  // A single function-local static, so a runner assigned through the returned reference serves
  // every later call.
  static TOpen_File_Runner runner = [](QWidget* parent, const QString& title, const QString& folder,
                                       const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
  };
  return runner;
}

QString Open_File_Name(QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
  return Open_File_Runner()(parent, title, folder, filter);
}

QString Folder_Of(const QString& file) {
  QString folder = QFileInfo(file).absolutePath();
  // Example: "/data/fw/a.pkg" gives "/data/fw/", while a root path already ends in "/" and gains
  // nothing.
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}
