/*
 * Turns the argument list into the two definition-file paths, starting from the default file in
 * the program folder; each argument also goes, upper-cased, to the access-code callback.
 */
#include "Command_Line.h"

#include "Textove_Funkce.h"

QString Ascii_Upper(const QString& s) {
  QString r = s;
  for (QChar& c : r)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
  return r;
}

TCommand_Line Parse_Command_Line(const QStringList& arguments, const QString& program_folder,
                                 const std::function<bool(const QString&)>& file_exists,
                                 const std::function<void(const QString&)>& access_code) {
  TCommand_Line r;
  r.def_file_1 = program_folder + QStringLiteral("Def_Parameters.par");
  for (const QString& arg : arguments) {
    QString original = arg;
    Strip_Switch_Prefix(original);
    const QString upper = Ascii_Upper(original);
    if (access_code) access_code(upper);
    const QString text = Trim_Blanks(original);
    const QString key = Ascii_Upper(text);
    // Prefixes match on the upper-cased key while the path comes from text, so its case is kept;
    // "PAR2:" never also matches "PAR:".
    if (key.startsWith(QLatin1String("PAR:"))) {
      const QString path = text.mid(4);
      if (!path.isEmpty() && file_exists && file_exists(path)) r.def_file_1 = path;
    }
    if (key.startsWith(QLatin1String("PAR2:"))) {
      const QString path = text.mid(5);
      if (!path.isEmpty() && file_exists && file_exists(path)) r.def_file_2 = path;
    }
  }
  return r;
}
