/*
 * Loads and saves the program's global settings as an INI file next to the program. Load reads the
 * file into a document through TMemTextFile and reads each key with a default. A key that is not
 * in the file gets its default written into the document and sets new_items. The file is written
 * back only when keys were added or the Update_File request was reset, and never when the file
 * could not be read. Save loads the file first, so keys it does not set stay in place; it then
 * overwrites its own keys and writes with the encoding found.
 */
#include "INI_Parametry.h"

#include <algorithm>
#include <limits>
#include <new>

#include "Ini_Document.h"
#include "MemTextFile.h"
#include "Pom_Funkce.h"
#include "Prevodni_Funkce.h"
#include "Textove_Funkce.h"

namespace {

const QString Sec_Language = QStringLiteral("Language");
const QString Sec_Communication = QStringLiteral("Communication");
const QString Sec_Editation = QStringLiteral("Editation");
const QString Sec_Osc_Data_Export = QStringLiteral("Osc_Data_Export");
const QString Sec_Layout = QStringLiteral("Layout");
const QString Sec_Directory = QStringLiteral("Directory");

// A stored value equal to this sentinel reads as missing and is replaced by the default.
constexpr int Missing_Integer = std::numeric_limits<int>::min();
// A stored text equal to this one is likewise treated as missing and overwritten with the default.
const QString Missing_String = QStringLiteral("#$&");

// The Booleans of [Layout] and the folders of [Directory], in file order.
const struct {
  const char* key;
  // Load assigns and Save reads through the same member pointers, so both walk the same keys in
  // table order.
  bool TGlobal_Parameters::*flag;
} Layout_Flags[] = {{"Auto_Load_Save_Forms", &TGlobal_Parameters::Auto_Load_Save_Forms},
                    {"Auto_Load_Save_Monitors", &TGlobal_Parameters::Auto_Load_Save_Monitors},
                    {"Auto_Load_Save_Osc", &TGlobal_Parameters::Auto_Load_Save_Osc},
                    {"Auto_Load_Save_User_Prog", &TGlobal_Parameters::Auto_Load_Save_User_Prog}};

const struct {
  const char* key;
  QString TGlobal_Parameters::*folder;
} Folders[] = {{"Parameters", &TGlobal_Parameters::Parameters_Dir},
               {"Osciloscope", &TGlobal_Parameters::Osciloscope_Dir},
               {"Firmware", &TGlobal_Parameters::Firmware_Dir},
               {"Layout", &TGlobal_Parameters::Layout_Dir},
               {"User_Prog", &TGlobal_Parameters::User_Prog_Dir}};

// The default keeps the app-dir token, so the file stores it in that form; Load expands it after
// reading.
QString Default_Language_File() {
  return QLatin1String(App_Dir_Token()) + QStringLiteral("\\") + QStringLiteral("Language\\") +
         QStringLiteral("English") + QStringLiteral(".lang");
}
QString Default_Folder() { return QLatin1String(App_Dir_Token()) + QStringLiteral("\\"); }

// A default is written as -1 for true and 0 for false, but any nonzero value reads as true, for
// example 1 or 5.
bool Read_Ini_Bool(TIni_Document& ini, const QString& section, const QString& key, bool def, bool& new_items) {
  return Read_Ini_Integer(ini, section, key, def ? -1 : 0, new_items) != 0;
}

QString Read_Folder(TIni_Document& ini, const QString& key, bool& new_items) {
  // The default written into the file still holds the token; only the returned member is expanded.
  QString folder = Read_Ini_String(ini, Sec_Directory, key, Default_Folder(), new_items);
  Expand_App_Dir_In_Folder(folder);
  return folder;
}

// Files the program wrote as UTF-16 stay UTF-16; everything else is written
// as UTF-8 with a byte-order mark.
TEncodingFlag Save_Encoding(const TMemTextFile& file) {
  const TText_Encoding e = file.Loaded_Encoding();
  return (e == TText_Encoding::UTF16_LE || e == TText_Encoding::UTF16_BE) ? cfUNICODE : cfUTF8;
}

// Loads the settings file into the document (the file keeps the encoding
// found): a TMemTextFile result, the reason in error.
int Load_Settings(const QString& file_name, TMemTextFile& file, TIni_Document& ini, QString& error) {
  // Any result other than Load_OK returns before parsing and leaves the document empty; callers
  // treat only Load_Read_Failed as unreadable.
  int loaded = file.LoadFromFile(file_name, Settings_File_Max_Bytes);
  error = file.LastError();
  if (loaded != TMemTextFile::Load_OK) return loaded;
  try {
    // If memory runs out part-way, the partly filled document is cleared and the result becomes
    // Load_Read_Failed, so it is never written back.
    file.GetStringsToMemIni(ini);
  } catch (const std::bad_alloc&) {
    ini.Clear();
    error = Out_Of_Memory_Text();
    loaded = TMemTextFile::Load_Read_Failed;
  }
  return loaded;
}

void Log_Detail(const QString& text, uint32_t colour) {
  Add_Message_Text(QStringLiteral("   - "), Log_Colour::Black);
  Add_Message_Text(text + QLatin1Char('\n'), colour);
}

// A value outside its range: logged with the value used instead.
void Log_Limited(const QString& key, int value, int min, int max, const QString& unit) {
  // A value above max logs max as the one used, and a value below min logs min.
  const int used = std::clamp(value, min, max);
  Log_Detail(key + QStringLiteral("  ") + QString::number(value) + unit + QStringLiteral(" is out of range ") +
                 QString::number(min) + QStringLiteral("..") + QString::number(max) + unit + QStringLiteral(", ") +
                 QString::number(used) + unit + QStringLiteral(" is used"),
             Log_Colour::Magenta);
}

}  // namespace

int Read_Ini_Integer(TIni_Document& ini, const QString& section, const QString& key, int def, bool& new_items) {
  const int v = ini.Read_Integer(section, key, Missing_Integer);
  if (v != Missing_Integer) return v;
  // Writing the default here is what makes a later save add the key to the file.
  ini.Write_Integer(section, key, def);
  new_items = true;
  return def;
}

QString Read_Ini_String(TIni_Document& ini, const QString& section, const QString& key, const QString& def,
                        bool& new_items) {
  const QString v = ini.Read_String(section, key, Missing_String);
  if (v != Missing_String) return v;
  ini.Write_String(section, key, def);
  new_items = true;
  return def;
}

int TGlobal_Parameters::Limit_Time(int ms) { return std::clamp(ms, Min_Time_ms, Max_Time_ms); }

bool TGlobal_Parameters::Load(const QString& file_name) {
  using namespace Log_Colour;
  Add_Message_Text(Log_Rule(), Black);
  Add_Message_Text(QStringLiteral("Loading global parameters from INI files") + QStringLiteral(">>>>> ") +
                       QLatin1Char('\n'),
                   Black);
  Add_Message_Text(QStringLiteral("   - "), Black);
  Add_Message_Text(QStringLiteral("File:  "), Black);
  Add_Message_Text(file_name + QLatin1Char('\n'), Blue);

  TMemTextFile file;
  TIni_Document ini;
  QString read_error;
  // Any other result, including one that left the document empty, counts as readable: every key
  // then takes its default and the whole file is written anew.
  const bool readable = Load_Settings(file_name, file, ini, read_error) != TMemTextFile::Load_Read_Failed;

  bool new_items = false;
  bool reset_update = false;

  Language_File = Read_Ini_String(ini, Sec_Language, QStringLiteral("File"), Default_Language_File(), new_items);
  Expand_App_Dir_In_File_Name(Language_File);
  Update_File = Read_Ini_Bool(ini, Sec_Language, QStringLiteral("Update_File"), false, new_items);
  if (Update_File) {
    // The reset is written into the document, so it takes effect only through the save below.
    ini.Write_Integer(Sec_Language, QStringLiteral("Update_File"), 0);  // the request is used once
    reset_update = true;
  }

  Net_Adapter = Read_Ini_String(ini, Sec_Communication, QStringLiteral("Net_Adapter"), QString(), new_items);
  Scan_TimeOut = Read_Ini_Integer(ini, Sec_Communication, QStringLiteral("Scan_TimeOut"), 200, new_items);
  Comm_TimeOut = Read_Ini_Integer(ini, Sec_Communication, QStringLiteral("Comm_TimeOut"), 200, new_items);
  Monitoring_Periode = Read_Ini_Integer(ini, Sec_Communication, QStringLiteral("Monitoring_Periode"), 100, new_items);
  Swap_Scan_IP = Read_Ini_Bool(ini, Sec_Communication, QStringLiteral("Swap_Scan_IP"), false, new_items);
  Hide_Invalid_Adapters =
      Read_Ini_Bool(ini, Sec_Communication, QStringLiteral("Hide_Invalid_Adapters"), true, new_items);

  Fast_Input_Mode = Read_Ini_Bool(ini, Sec_Editation, QStringLiteral("Fast_Input_Mode"), false, new_items);
  Float_Dec_Place = Read_Ini_Integer(ini, Sec_Editation, QStringLiteral("Float_Dec_Place"), 4, new_items);
  // The raw value is kept so that the range check below can log what the file held.
  const int device_type = Read_Ini_Integer(ini, Sec_Editation, QStringLiteral("Device_Type"), 0, new_items);

  File_Encoding = Read_Ini_Integer(ini, Sec_Osc_Data_Export, QStringLiteral("File_Encoding"), 0, new_items);

  for (const auto& l : Layout_Flags)
    this->*l.flag = Read_Ini_Bool(ini, Sec_Layout, QLatin1String(l.key), false, new_items);

  for (const auto& f : Folders) this->*f.folder = Read_Folder(ini, QLatin1String(f.key), new_items);
  // Optional: a file without it is complete.
  Archive_Tool = ini.Read_String(Sec_Directory, QStringLiteral("Archive_Tool"), QString());

  // An encoding outside 0..1 silently becomes 0, with no log line.
  if (File_Encoding < 0 || File_Encoding > 1) File_Encoding = 0;
  Device_Type = std::clamp(device_type, 0, Max_Device_Type);

  // Write back what was added or reset; an unreadable file is never replaced.
  bool ok = readable;
  // An unreadable file is reported and left untouched, and Load returns false.
  if (!readable) {
    Log_Detail(QStringLiteral("File could not be read:  ") + read_error, Red);
  } else if (new_items || reset_update) {
    QString error;
    // Without an explicit encoding, a file that was read as UTF-16 stays UTF-16 and any other is
    // written as UTF-8.
    ok = ini.Save_To_File(file_name, Save_Encoding(file), &error, Settings_File_Max_Bytes);
    if (!ok) Log_Detail(QStringLiteral("File could not be written:  ") + error, Red);
  }

  const struct {
    const char* key;
    int value;
  } times[] = {{"Scan_TimeOut", Scan_TimeOut},
               {"Comm_TimeOut", Comm_TimeOut},
               {"Monitoring_Periode", Monitoring_Periode}};
  // The three times are only logged here; the members keep the values read from the file.
  for (const auto& t : times)
    if (t.value != Limit_Time(t.value))
      Log_Limited(QLatin1String(t.key), t.value, Min_Time_ms, Max_Time_ms, QStringLiteral(" ms"));
  if (device_type != Device_Type)
    Log_Limited(QStringLiteral("Device_Type"), device_type, 0, Max_Device_Type, QString());

  // New items are announced only when they really reached the file.
  if (new_items && ok) {
    Add_Message_Text(QStringLiteral("   - "), Black);
    Add_Message_Text_Style(QStringLiteral("New items added to file") + QLatin1Char('\n'), Magenta, TFont_Style::Bold);
  }
  Add_Message_Text(QStringLiteral(">>>>> "), Black);
  Add_Message_Text_Style(QStringLiteral("Reading completed"), Green, TFont_Style::Bold);
  Add_Message_Text(QStringLiteral(" <<<<<") + QLatin1Char('\n'), Black);
  return ok;
}

bool TGlobal_Parameters::Save(const QString& file_name) const {
  TMemTextFile file;
  TIni_Document ini;
  QString read_error;
  // Refusing here keeps a file that could not be read from being replaced by one that holds only
  // these keys.
  if (Load_Settings(file_name, file, ini, read_error) == TMemTextFile::Load_Read_Failed) {
    Add_Message_Text(QStringLiteral("Settings file could not be read:  ") + file_name + QStringLiteral("  (") +
                         read_error + QStringLiteral(")\n"),
                     Log_Colour::Red);
    return false;
  }

  // Collapsing reverses the expansion done in Load, so the paths go back to the file in token
  // form.
  ini.Write_String(Sec_Language, QStringLiteral("File"), Collapse_App_Dir(Language_File));
  ini.Write_String(Sec_Communication, QStringLiteral("Net_Adapter"), Net_Adapter);
  ini.Write_Integer(Sec_Communication, QStringLiteral("Scan_TimeOut"), Scan_TimeOut);
  ini.Write_Integer(Sec_Communication, QStringLiteral("Comm_TimeOut"), Comm_TimeOut);
  ini.Write_Integer(Sec_Communication, QStringLiteral("Monitoring_Periode"), Monitoring_Periode);
  ini.Write_Bool(Sec_Communication, QStringLiteral("Swap_Scan_IP"), Swap_Scan_IP);
  ini.Write_Bool(Sec_Communication, QStringLiteral("Hide_Invalid_Adapters"), Hide_Invalid_Adapters);
  ini.Write_Bool(Sec_Editation, QStringLiteral("Fast_Input_Mode"), Fast_Input_Mode);
  ini.Write_Integer(Sec_Editation, QStringLiteral("Float_Dec_Place"), Float_Dec_Place);
  ini.Write_Integer(Sec_Osc_Data_Export, QStringLiteral("File_Encoding"), File_Encoding);
  for (const auto& l : Layout_Flags) ini.Write_Bool(Sec_Layout, QLatin1String(l.key), this->*l.flag);
  for (const auto& f : Folders)
    ini.Write_String(Sec_Directory, QLatin1String(f.key), Collapse_App_Dir(this->*f.folder));
  // An empty value is written only when the key already exists, so Save never adds an empty
  // Archive_Tool key.
  if (!Archive_Tool.isEmpty() || ini.Value_Exists(Sec_Directory, QStringLiteral("Archive_Tool")))
    ini.Write_String(Sec_Directory, QStringLiteral("Archive_Tool"), Archive_Tool);

  QString error;
  if (!ini.Save_To_File(file_name, Save_Encoding(file), &error, Settings_File_Max_Bytes)) {
    Add_Message_Text(QStringLiteral("Settings file could not be written:  ") + file_name + QStringLiteral("  (") +
                         error + QStringLiteral(")\n"),
                     Log_Colour::Red);
    return false;
  }
  return true;
}

TGlobal_Parameters& Global_Parameters() {
  // This function-local static is built on the first call; every caller shares this single
  // instance.
  static TGlobal_Parameters parameters;
  return parameters;
}

QString Parameters_File_Name() { return App_Dir() + QStringLiteral("/Parameters.ini"); }

bool Load_Global_Parameters() {
  TGlobal_Parameters& p = Global_Parameters();
  const bool ok = p.Load(Parameters_File_Name());
  // The decimal places are applied even when Load returns false, using whatever value was read or
  // defaulted.
  Set_Float_Dec_Place(p.Float_Dec_Place);
  return ok;
}

bool Save_Global_Parameters() { return Global_Parameters().Save(Parameters_File_Name()); }
