#include "Funkce_Rozlozeni.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Ini_Document.h"
#include "MemTextFile.h"

namespace {

const char* const Button_Keys[Layout_Button_Count] = {"Monitor", "Servis_Motion", "External_Osc", "External_Prog",
                                                      "Messages"};
const char* const Monitor_Sections[2] = {"Monitor_1", "Monitor_2"};

QString L(const char* text) { return QString::fromLatin1(text); }

// "Item_NN__" with NN counted from 1, two digits.
QString Item_Prefix(int n) { return QStringLiteral("Item_%1__").arg(n, 2, 10, QLatin1Char('0')); }

void Write_Position(TIni_Document& ini, const QString& section, const T_Form_Position& p) {
  ini.Write_Integer(section, L("Left"), p.Left);
  ini.Write_Integer(section, L("Top"), p.Top);
  ini.Write_Integer(section, L("Width"), p.Width);
  ini.Write_Integer(section, L("Height"), p.Height);
  ini.Write_Integer(section, L("WinState"), p.WinState);
}

void Write_Monitor(TIni_Document& ini, const QString& section, const T_Layout_Monitor& m) {
  ini.Write_Integer(section, L("Count"), int(m.Items.size()));
  for (size_t i = 0; i < m.Items.size(); ++i) {
    const QString k = Item_Prefix(int(i) + 1);
    const T_Layout_Monitor_Item& it = m.Items[i];
    ini.Write_Integer(section, k + L("Adr_Group"), it.Adr_Group);
    ini.Write_Integer(section, k + L("Adr_Item"), it.Adr_Item);
    ini.Write_Integer(section, k + L("Unit_Type"), it.Unit_Type);
    ini.Write_String(section, k + L("Info"), it.Info);
  }
  for (int c = 0; c < 3; ++c) ini.Write_Integer(section, QStringLiteral("Col_%1_Width").arg(c), m.Col_Width[size_t(c)]);
}

void Read_Monitor(const TIni_Document& ini, const QString& section, T_Layout_Monitor& m) {
  const int count = std::clamp(ini.Read_Integer(section, L("Count"), 0), 0, Layout_Max_Monitor_Items);
  m.Items.clear();
  for (int n = 1; n <= count; ++n) {
    const QString k = Item_Prefix(n);
    T_Layout_Monitor_Item it;
    it.Adr_Group = ini.Read_Integer(section, k + L("Adr_Group"), Layout_Missing_Address);
    it.Adr_Item = ini.Read_Integer(section, k + L("Adr_Item"), Layout_Missing_Address);
    it.Unit_Type = ini.Read_Integer(section, k + L("Unit_Type"), Layout_Any_Unit_Type);
    m.Items.push_back(it);
  }
  for (int c = 0; c < 3; ++c)
    m.Col_Width[size_t(c)] = ini.Read_Integer(section, QStringLiteral("Col_%1_Width").arg(c), m.Col_Width[size_t(c)]);
}

// The user-program file name as the layout keeps it. A value is read
// without the blanks at its ends, so a name that has blanks there is
// written between double quotes, and so is a name that is itself between
// quotes; a value between quotes is read without them. (A name from the
// file dialog is a whole path, which starts with "/": files of earlier
// versions never hold a quoted one and read as they always did.)
QString Quoted_File_Name(const QString& name) {
  const bool quoted = name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'));
  return quoted || name != name.trimmed() ? QLatin1Char('"') + name + QLatin1Char('"') : name;
}
QString Unquoted_File_Name(const QString& value) {
  const bool quoted = value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
  return quoted ? value.mid(1, value.size() - 2) : value;
}

}  // namespace

T_Form_Position Position_To_Save(const T_Form_Position& rec, const QRect& bounds, int state) {
  if (state == Win_Maximised) {
    T_Form_Position p = rec;
    p.WinState = Win_Maximised;
    p.Restoring = false;
    return p;
  }
  return T_Form_Position{bounds.x(), bounds.y(), bounds.width(), bounds.height(), state, false};
}

void Write_Layout(TIni_Document& ini, const T_Layout& l, const T_Layout_Blocks& blocks,
                  const std::function<void(TIni_Document&)>& osc_settings) {
  if (blocks.Forms) {
    Write_Position(ini, L("Main_Window"), l.Main_Window);
    for (int b = 0; b < Layout_Button_Count; ++b) ini.Write_Bool(L("Menu_Buttons"), L(Button_Keys[b]), l.Buttons[size_t(b)]);
    // Each panel's height under the other one's name, as stored files have it.
    ini.Write_Integer(L("Messages"), L("Height"), l.Panel_Dolni_2_Height);
    ini.Write_Integer(L("Servis_Motion"), L("Height"), l.Panel_Dolni_1_Height);
    for (int c = 0; c < 5; ++c)
      ini.Write_Integer(L("Parameters"), QStringLiteral("Width_Col_%1").arg(c), l.Param_Col_Width[size_t(c)]);
  }
  if (blocks.Monitors) {
    ini.Write_Integer(L("Monitors"), L("Width"), l.Panel_Pravy_Width);
    ini.Write_Integer(L("Monitors"), L("Height_1"), l.Panel_Monitor_1_Height);
    for (int m = 0; m < 2; ++m) Write_Monitor(ini, L(Monitor_Sections[m]), l.Monitor[size_t(m)]);
  }
  if (blocks.Osc) {
    Write_Position(ini, L("Oscilloscope"), l.Osc_Window);
    ini.Write_Integer(L("Oscilloscope"), L("Config_Height"), l.Osc_Config_Height);
    if (osc_settings) osc_settings(ini);
  }
  if (blocks.User_Prog) {
    Write_Position(ini, L("User_Prog"), l.User_Prog_Window);
    ini.Write_String(L("User_Prog"), L("File"), Quoted_File_Name(l.User_Prog_File));
  }
}

T_Layout Read_Layout(const TIni_Document& ini, const T_Layout& current) {
  T_Layout l = current;
  l.Main_Window = Read_Form_Position(ini, L("Main_Window"), current.Main_Window);
  for (int b = 0; b < Layout_Button_Count; ++b)
    l.Buttons[size_t(b)] = ini.Read_Bool(L("Menu_Buttons"), L(Button_Keys[b]), current.Buttons[size_t(b)]);
  l.Panel_Dolni_2_Height = ini.Read_Integer(L("Messages"), L("Height"), current.Panel_Dolni_2_Height);
  l.Panel_Dolni_1_Height = ini.Read_Integer(L("Servis_Motion"), L("Height"), current.Panel_Dolni_1_Height);
  for (int c = 0; c < 5; ++c)
    l.Param_Col_Width[size_t(c)] =
        ini.Read_Integer(L("Parameters"), QStringLiteral("Width_Col_%1").arg(c), current.Param_Col_Width[size_t(c)]);
  l.Panel_Pravy_Width = ini.Read_Integer(L("Monitors"), L("Width"), current.Panel_Pravy_Width);
  l.Panel_Monitor_1_Height = ini.Read_Integer(L("Monitors"), L("Height_1"), current.Panel_Monitor_1_Height);
  for (int m = 0; m < 2; ++m) Read_Monitor(ini, L(Monitor_Sections[m]), l.Monitor[size_t(m)]);
  l.Osc_Window = Read_Form_Position(ini, L("Oscilloscope"), current.Osc_Window);
  l.Osc_Config_Height = ini.Read_Integer(L("Oscilloscope"), L("Config_Height"), current.Osc_Config_Height);
  l.User_Prog_Window = Read_Form_Position(ini, L("User_Prog"), current.User_Prog_Window);
  if (ini.Value_Exists(L("User_Prog"), L("File")))
    l.User_Prog_File = Unquoted_File_Name(ini.Read_String(L("User_Prog"), L("File"), QString()));
  return l;
}

QString Auto_Layout_File(const QString& layout_folder) {
  QString f = layout_folder;
  if (!f.isEmpty() && !f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
  return f + Auto_Layout_File_Name();
}

bool Save_Layout_File(const TIni_Document& ini, const QString& file, QString* error) {
  return ini.Save_To_File(file, cfUNICODE, error, Layout_File_Max_Bytes);
}

qint64 Layout_File_Bytes(const TIni_Document& ini) {
  // UTF-16: the mark, then two bytes a character and CR LF after every line.
  qint64 bytes = 2;
  for (const QString& line : ini.Lines()) bytes += 2 * (qint64(line.size()) + 2);
  return bytes;
}

bool Load_Layout_File(TIni_Document& ini, const QString& file, QString* error) {
  QString why;
  const int r = ini.Load_From_File(file, Layout_File_Max_Bytes, &why);
  if (error) *error = r == TMemTextFile::Load_Read_Failed ? why : QString();
  return r == TMemTextFile::Load_OK;
}

bool Layout_Item_Address(const T_Layout_Monitor_Item& item, uint8_t& group, uint8_t& register_item) {
  if (item.Adr_Group < 0 || item.Adr_Group > 255 || item.Adr_Item < 0 || item.Adr_Item > 255) return false;
  group = uint8_t(item.Adr_Group);
  register_item = uint8_t(item.Adr_Item);
  return true;
}

namespace {

// True when the window lies inside the area (a window without a size lies
// in none).
bool Inside(const T_Form_Position& p, const QRect& a) {
  return p.Width > 0 && p.Height > 0 && p.Left >= a.left() && p.Top >= a.top() &&
         int64_t(p.Left) + p.Width <= int64_t(a.left()) + a.width() &&
         int64_t(p.Top) + p.Height <= int64_t(a.top()) + a.height();
}

// One axis of the move onto the area: the far edge first, so that the near
// one (the top-left corner) stays on it, also for a window without a size.
int Place_On(int position, int size, int area_start, int area_size) {
  const int64_t far = int64_t(area_start) + area_size - std::max(size, 1);
  return int(std::max<int64_t>(area_start, std::min<int64_t>(position, far)));
}

}  // namespace

T_Form_Position Place_In_Work_Area(T_Form_Position p, const std::vector<QRect>& work_areas, const QRect& primary) {
  // Sizes no window can have are held at the largest one first; the
  // positions are worked out in 64 bits.
  p.Width = std::clamp(p.Width, 0, Max_Window_Size);
  p.Height = std::clamp(p.Height, 0, Max_Window_Size);
  bool inside = false;
  for (const QRect& a : work_areas) inside = inside || Inside(p, a);
  if (!inside && !primary.isEmpty()) {
    p.Left = Place_On(p.Left, p.Width, primary.left(), primary.width());
    p.Top = Place_On(p.Top, p.Height, primary.top(), primary.height());
  }
  // Whatever the areas: the bounds stay a rectangle whose edges an int holds.
  p.Left = std::clamp(p.Left, std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max() - p.Width);
  p.Top = std::clamp(p.Top, std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max() - p.Height);
  return p;
}
