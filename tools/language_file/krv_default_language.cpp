// Writes the program's default language file, as the program's own rewrite of
// a language file writes it, and the flag picture beside it:
//   krv_default_language <folder>  ->  <folder>/English.lang, <folder>/English.png
// The build runs it so that a fresh program folder starts without a missing
// language file.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <cstdio>

#include "Def_Textu.h"
#include "File_Func_Jazyku.h"
#include "Funkce_Jazyku.h"

namespace {

// A small flag: white field with a red cross.
bool Write_Flag(const QString& file) {
  QImage img(36, 28, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  const QColor red(200, 16, 46);
  p.fillRect(15, 0, 6, 28, red);
  p.fillRect(0, 11, 36, 6, red);
  p.end();
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return false;
  if (!img.save(&out, "PNG")) return false;
  return out.commit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: krv_default_language <folder>\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  const QString folder = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "krv_default_language: cannot create %s\n", argv[1]);
    return 1;
  }
  Clear_Text_Table();
  Define_Default_Texts();
  if (!Save_Language_File(folder + QStringLiteral("/English.lang"))) {
    std::fprintf(stderr, "krv_default_language: cannot write English.lang\n");
    return 1;
  }
  if (!Write_Flag(folder + QStringLiteral("/English.png"))) {
    std::fprintf(stderr, "krv_default_language: cannot write English.png\n");
    return 1;
  }
  return 0;
}
