// The program's command line: "PAR:" and "PAR2:" name the parameter-definition
// files, and an argument may be one of the production access codes.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct TCommand_Line {
  QString def_file_1;  // first definition file (default: program folder + "Def_Parameters.par")
  QString def_file_2;  // second one, empty when none
};

// For every argument in order: a copy upper-cased (ASCII letters only) with
// one leading "/", "\" or "-" removed goes to access_code (before trimming);
// then, trimmed of blanks and control characters, a "PAR:" or "PAR2:" prefix
// (any letter case) names a definition file, taken only when file_exists
// agrees. The path keeps the case it was given in. Later arguments override
// earlier ones.
TCommand_Line Parse_Command_Line(const QStringList& arguments, const QString& program_folder,
                                 const std::function<bool(const QString&)>& file_exists,
                                 const std::function<void(const QString&)>& access_code);

// Upper-cases ASCII a..z only.
QString Ascii_Upper(const QString& s);
