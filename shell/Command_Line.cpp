#include "Command_Line.h"

QString Ascii_Upper(const QString& s) {
  QString r = s;
  for (QChar& c : r)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
  return r;
}

namespace {

QString Strip_Prefix(const QString& s) {
  if (!s.isEmpty() && (s[0] == QLatin1Char('/') || s[0] == QLatin1Char('\\') || s[0] == QLatin1Char('-')))
    return s.mid(1);
  return s;
}

bool Blank(QChar c) { return c.unicode() <= 32; }

// Removes spaces and control characters at both ends.
QString Trim_Blanks(const QString& s) {
  int a = 0, b = s.size();
  while (a < b && Blank(s[a])) ++a;
  while (b > a && Blank(s[b - 1])) --b;
  return s.mid(a, b - a);
}

}  // namespace

TCommand_Line Parse_Command_Line(const QStringList& arguments, const QString& program_folder,
                                 const std::function<bool(const QString&)>& file_exists,
                                 const std::function<void(const QString&)>& access_code) {
  TCommand_Line r;
  r.def_file_1 = program_folder + QStringLiteral("Def_Parameters.par");
  for (const QString& arg : arguments) {
    const QString original = Strip_Prefix(arg);
    const QString upper = Ascii_Upper(original);
    if (access_code) access_code(upper);
    const QString text = Trim_Blanks(original);
    const QString key = Ascii_Upper(text);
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
