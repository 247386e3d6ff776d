// Helpers of the window tests: a private program folder with the library and
// the definition file, a recorder that answers message boxes, screenshots.
#pragma once

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPixmap>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <deque>

#include "Message_Box_Recorder.h"
#include "MemTextFile.h"
#include "TForm1.h"
#include "Textove_Funkce.h"

// A program folder of its own: the library stand-in (variant "full",
// "without_last", "create_fails" or "" for none) and the shipped definition file.
class TProgram_Folder {
 public:
  explicit TProgram_Folder(const QString& library = QStringLiteral("full"), bool definitions = true) {
    root_ = dir_.path() + QLatin1Char('/');
    if (!library.isEmpty())
      QFile::copy(QStringLiteral(KRV_FAKE_COMM_DIR "/libkrv_fake_comm_") + library + QStringLiteral(".so"),
                  root_ + QStringLiteral("libKRL_Comm_Int_x64.so"));
    if (definitions) QFile::copy(QStringLiteral(KRV_DEF_PARAMETERS), root_ + QStringLiteral("Def_Parameters.par"));
    log_ = root_ + QStringLiteral("fake_comm.log");
    qputenv("KRV_FAKE_COMM_LOG", log_.toLocal8Bit());
    Set_App_Dir(dir_.path());
  }
  ~TProgram_Folder() {
    Set_App_Dir(QString());
    qunsetenv("KRV_FAKE_COMM_LOG");
  }
  QString Path(const QString& name = QString()) const { return root_ + name; }
  bool Write(const QString& name, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(Path(name)).path());
    QFile f(Path(name));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
  }
  QByteArray Read(const QString& name) const {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // A text file of the program, decoded as the program reads it.
  QString Read_Text(const QString& name) const { return TMemTextFile::Decode_Bytes(Read(name)); }
  // The calls the library stand-in saw.
  QStringList Library_Calls() const {
    return QString::fromLatin1(Read(QStringLiteral("fake_comm.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

 private:
  QTemporaryDir dir_;
  QString root_;
  QString log_;
};

