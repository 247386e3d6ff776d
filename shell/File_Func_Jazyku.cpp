/*
 * Reads and writes language files against a TLanguage_Text_Table and logs each run as a block in
 * the message log. Parse_Language_Line splits one line into group, item and unescaped text, and
 * Language_Line builds the same form back, so a saved file reads in unchanged. Load_Language_File
 * reads the file into memory, skips comment lines, stores every line that parses and logs the bad
 * ones. Save_Language_File writes every set entry through the same memory file. The labels and
 * results in the log and dialogs come from group 0 of the table, so they follow the language it
 * holds at the time.
 */
#include "File_Func_Jazyku.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "Konverzni_Funkce.h"
#include "MemTextFile.h"
#include "Pom_Funkce.h"
#include "Textove_Funkce.h"

namespace {

void Log_Block_Head(const TLanguage_Text_Table& table, const QString& title, const QString& file_name) {
  Add_Message_Text(Log_Rule(), Log_Colour::Black);
  Add_Message_Text(title + QStringLiteral(" >>>>> \n"), Log_Colour::Black);
  Add_Message_Text(QStringLiteral("   - ") + table.Lang_Text(0, 10) + QStringLiteral("  "), Log_Colour::Black);
  Add_Message_Text(file_name + QLatin1Char('\n'), Log_Colour::Blue);
}

void Log_Result(const QString& result, uint32_t colour) {
  Add_Message_Text(QStringLiteral(">>>>> "), Log_Colour::Black);
  Add_Message_Text_Style(result, colour, TFont_Style::Bold);
  Add_Message_Text(QStringLiteral(" <<<<<\n"), Log_Colour::Black);
}

void Log_Problem(const QString& problem) {
  Add_Message_Text(QStringLiteral("   - "), Log_Colour::Black);
  Add_Message_Text_Style(problem + QLatin1Char('\n'), Log_Colour::Red, TFont_Style::Bold);
}

// One error dialog serves both loading and saving; the reason gets its own line only when one is
// given.
void Show_File_Error(const TLanguage_Text_Table& table, const QString& message, const QString& file_name,
                     const QString& reason = QString()) {
  QString text = message + QStringLiteral("\n\n") + table.Lang_Text(0, 10) + QLatin1Char(' ') + file_name;
  if (!reason.isEmpty()) text += QLatin1Char('\n') + reason;
  Show_Message_Dialog(text, TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
}

}  // namespace

TLang_Line_Error Parse_Language_Line(const QString& line, int& group, int& item, QString& text) {
  // The key is everything before the first '='; the text is everything after it, untrimmed. For
  // "3_7 = x" the key trims to "3_7", giving group 3 and item 7, while the text " x" keeps its
  // leading space.
  const int eq = line.indexOf(QLatin1Char('='));
  if (eq < 0) return Lang_Line_No_Equals;
  const QString key = line.left(eq).trimmed();
  const int us = key.indexOf(QLatin1Char('_'));
  if (us < 0) return Lang_Line_Bad_Identifier;
  int g = 0;
  int i = 0;
  if (!Dec_Str_To_Int(key.left(us), g) || !Dec_Str_To_Int(key.mid(us + 1), i))
    return Lang_Line_Bad_Identifier;
  if (!TLanguage_Text_Table::In_Range(g, i)) return Lang_Line_Identifier_Range;
  // The outputs are written only once the whole key has passed, so on any error the caller's
  // variables keep their values.
  group = g;
  item = i;
  text = Unescape_Text(line.mid(eq + 1));
  return Lang_Line_OK;
}

QString Language_Line(int group, int item, const QString& text) {
  // Zero-padded to two and three digits: group 3, item 7 gives "03_007=", which
  // Parse_Language_Line reads back as 3 and 7.
  return QStringLiteral("%1_%2=").arg(group, 2, 10, QLatin1Char('0')).arg(item, 3, 10, QLatin1Char('0')) +
         Escape_Text(text);
}

bool Load_Language_File(const QString& file_name, TLanguage_Text_Table& table, bool* missing) {
  Log_Block_Head(table, table.Lang_Text(0, 50), file_name);

  TMemTextFile file;
  const int loaded = file.LoadFromFile(file_name, Language_File_Max_Bytes);
  // This is set before the result is checked, so the caller learns that the file is missing even
  // though the load fails.
  if (missing) *missing = loaded == TMemTextFile::Load_Not_Found;
  if (loaded != TMemTextFile::Load_OK) {
    // Why a file that is there cannot be read (too large, not a regular file).
    const QString reason = loaded == TMemTextFile::Load_Read_Failed ? file.LastError() : QString();
    Log_Problem(table.Lang_Text(0, 20));
    if (!reason.isEmpty()) Log_Problem(reason);
    Log_Result(table.Lang_Text(0, 51), Log_Colour::Magenta);
    Show_File_Error(table, table.Lang_Text(0, 52), file_name, reason);
    return false;
  }

  TError_Line_Count errors;
  bool any_error = false;
  int line_number = 0;
  QString line;
  while (file.Readln(line)) {
    ++line_number;
    // line_number is already counted for skipped comment lines, so logged numbers match the file.
    if (Strip_Comment(line)) continue;
    int group = 0;
    int item = 0;
    QString text;
    const TLang_Line_Error e = Parse_Language_Line(line, group, item, text);
    if (e == Lang_Line_OK) {
      // A later line with the same identifier overwrites an earlier one.
      table.Set_Text(group, item, text);
      continue;
    }
    any_error = true;
    // Every bad line marks the file as faulty, but it is logged here only while errors.Count() is
    // non-zero; the rest are reported as a total after the loop.
    if (!errors.Count()) continue;
    Add_Message_Text(QStringLiteral("   - ") + table.Lang_Text(0, 11) + QStringLiteral("  "), Log_Colour::Black);
    Add_Message_Text_Style(QString::number(line_number), Log_Colour::Red, TFont_Style::Bold);
    Add_Message_Text(QStringLiteral(":  "), Log_Colour::Black);
    Add_Message_Text_Style(line, Log_Colour::Red, TFont_Style::Bold);
    // The error code picks its message from group 0: Lang_Line_No_Equals (1) reads item 57,
    // Lang_Line_Identifier_Range (3) reads item 59.
    Add_Message_Text(QStringLiteral("   [") + table.Lang_Text(0, 56 + e) + QStringLiteral("]\n"), Log_Colour::Black);
  }

  Log_Error_Lines_Not_Listed(errors.Not_Listed());
  Log_Result(table.Lang_Text(0, 51), Log_Colour::Green);
  // The file still counts as read: the table keeps every good line, and the dialog only warns
  // about the bad ones.
  if (any_error) Show_File_Error(table, table.Lang_Text(0, 52), file_name);
  return true;
}

bool Save_Language_File(const QString& file_name, const TLanguage_Text_Table& table) {
  Log_Block_Head(table, table.Lang_Text(0, 53), file_name);

  TMemTextFile file;
  // Entries are written in ascending group, then item order, and unset entries are left out.
  for (int group = 0; group < Text_Group_Count; ++group)
    for (int item = 0; item < Text_Item_Count; ++item)
      if (table.Is_Set(group, item)) file.Writeln(Language_Line(group, item, table.Lang_Text(group, item)));

  if (file.SaveToFile(file_name, cfUNICODE, Language_File_Max_Bytes)) {
    Log_Result(table.Lang_Text(0, 54), Log_Colour::Green);
    return true;
  }
  // Why a file in a folder that is there was not written (not a regular
  // file, larger than a language file may be, ...); a missing folder is said
  // by "File can not be created." alone.
  const QString reason = QFileInfo(file_name).absoluteDir().exists() ? file.LastError() : QString();
  Log_Problem(table.Lang_Text(0, 19));
  if (!reason.isEmpty()) Log_Problem(reason);
  Log_Result(table.Lang_Text(0, 55), Log_Colour::Magenta);
  Show_File_Error(table, table.Lang_Text(0, 55), file_name, reason);
  return false;
}
