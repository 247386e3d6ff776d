// Feeds arbitrary bytes to the layout reader as a ".layout" file.
//
// Whatever the file holds: a monitor list has at most 30 entries; a section
// that is missing leaves every value of its block as it was; every window
// position, corrected and placed as the program applies it (on a desktop
// left of the origin and on one right of it), keeps a size of 0 to
// Max_Window_Size and edges that an int holds, and lies on a work area or
// has its top-left corner on the primary one; an entry's address is a
// register byte or none; the record read
// and written back (every block) reads back as the same record, also through
// a saved and reloaded file, so the writer and the reader agree on every
// record a file can give (the panel heights under each other's sections
// included).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "Funkce_Rozlozeni.h"
#include "Fuzz_Files.h"
#include "Ini_Document.h"

namespace {

T_Layout Current() {
  T_Layout c;
  c.Main_Window = {11, 12, 1264, 937, Win_Normal, false};
  c.Buttons = {true, false, true, false, true};
  c.Panel_Dolni_2_Height = 160;
  c.Panel_Dolni_1_Height = 80;
  c.Param_Col_Width = {1, 2, 3, 4, 5};
  c.Panel_Pravy_Width = 299;
  c.Panel_Monitor_1_Height = 329;
  c.Monitor[0].Col_Width = {6, 7, 8};
  c.Monitor[1].Col_Width = {9, 10, 11};
  c.Osc_Window = {21, 22, 1000, 700, Win_Normal, false};
  c.Osc_Config_Height = 230;
  c.User_Prog_Window = {31, 32, 1000, 700, Win_Normal, false};
  c.User_Prog_File = QStringLiteral("current.krvu");
  return c;
}

bool Same_Position(const T_Form_Position& a, const T_Form_Position& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height && a.WinState == b.WinState;
}

// Equal as a file keeps them (the Info texts are not read back).
bool Same(const T_Layout& a, const T_Layout& b) {
  if (!Same_Position(a.Main_Window, b.Main_Window) || a.Buttons != b.Buttons ||
      a.Panel_Dolni_2_Height != b.Panel_Dolni_2_Height || a.Panel_Dolni_1_Height != b.Panel_Dolni_1_Height ||
      a.Param_Col_Width != b.Param_Col_Width || a.Panel_Pravy_Width != b.Panel_Pravy_Width ||
      a.Panel_Monitor_1_Height != b.Panel_Monitor_1_Height || !Same_Position(a.Osc_Window, b.Osc_Window) ||
      a.Osc_Config_Height != b.Osc_Config_Height || !Same_Position(a.User_Prog_Window, b.User_Prog_Window) ||
      a.User_Prog_File != b.User_Prog_File)
    return false;
  for (int m = 0; m < 2; ++m) {
    const T_Layout_Monitor& x = a.Monitor[size_t(m)];
    const T_Layout_Monitor& y = b.Monitor[size_t(m)];
    if (x.Col_Width != y.Col_Width || x.Items.size() != y.Items.size()) return false;
    for (size_t i = 0; i < x.Items.size(); ++i)
      if (x.Items[i].Adr_Group != y.Items[i].Adr_Group || x.Items[i].Adr_Item != y.Items[i].Adr_Item ||
          x.Items[i].Unit_Type != y.Items[i].Unit_Type)
        return false;
  }
  return true;
}

// The window placed as the program places it, on the work areas.
void Check_Placement(const T_Form_Position& stored, const QRect& desktop, const std::vector<QRect>& areas) {
  const QRect primary = areas.front();
  const T_Form_Position p =
      Place_In_Work_Area(Correct_Form_Position(stored, desktop, QMargins(0, 0, 0, 40)), areas, primary);
  FUZZ_CHECK(p.Width >= 0 && p.Width <= Max_Window_Size && p.Height >= 0 && p.Height <= Max_Window_Size);
  FUZZ_CHECK(int64_t(p.Left) + p.Width <= std::numeric_limits<int>::max());
  FUZZ_CHECK(int64_t(p.Top) + p.Height <= std::numeric_limits<int>::max());
  FUZZ_CHECK(p.Left > std::numeric_limits<int>::min() && p.Top > std::numeric_limits<int>::min());
  bool inside = false;
  for (const QRect& a : areas) inside = inside || a.contains(QRect(p.Left, p.Top, std::max(p.Width, 1), std::max(p.Height, 1)));
  FUZZ_CHECK(inside || primary.contains(QPoint(p.Left, p.Top)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString file = Fuzz_Path(QStringLiteral("input.layout"));
  Write_Fuzz_File(file, QByteArray(reinterpret_cast<const char*>(data), int(size)));
  TIni_Document ini;
  if (!Load_Layout_File(ini, file)) return 0;
  static const T_Layout current = Current();
  const T_Layout l = Read_Layout(ini, current);

  for (const T_Layout_Monitor& m : l.Monitor) {
    FUZZ_CHECK(m.Items.size() <= size_t(Layout_Max_Monitor_Items));
    for (const T_Layout_Monitor_Item& it : m.Items) {
      uint8_t group = 0, item = 0;
      const bool bytes = it.Adr_Group >= 0 && it.Adr_Group <= 255 && it.Adr_Item >= 0 && it.Adr_Item <= 255;
      FUZZ_CHECK(Layout_Item_Address(it, group, item) == bytes);
      if (bytes) FUZZ_CHECK(group == it.Adr_Group && item == it.Adr_Item);
    }
  }
  const std::vector<QRect> left_of_origin = {QRect(-1920, 0, 1920, 1040), QRect(0, 0, 1366, 728)};
  const std::vector<QRect> right_of_origin = {QRect(0, 0, 1366, 728), QRect(1366, 0, 1920, 1040)};
  for (const T_Form_Position& w : {l.Main_Window, l.Osc_Window, l.User_Prog_Window}) {
    Check_Placement(w, QRect(-1920, 0, 3286, 1080), left_of_origin);
    Check_Placement(w, QRect(0, 0, 3286, 1080), right_of_origin);
  }
  if (!ini.Section_Exists(QStringLiteral("Main_Window"))) FUZZ_CHECK(Same_Position(l.Main_Window, current.Main_Window));
  if (!ini.Section_Exists(QStringLiteral("Menu_Buttons"))) FUZZ_CHECK(l.Buttons == current.Buttons);
  if (!ini.Section_Exists(QStringLiteral("Messages"))) FUZZ_CHECK(l.Panel_Dolni_2_Height == current.Panel_Dolni_2_Height);
  if (!ini.Section_Exists(QStringLiteral("Servis_Motion")))
    FUZZ_CHECK(l.Panel_Dolni_1_Height == current.Panel_Dolni_1_Height);
  if (!ini.Section_Exists(QStringLiteral("Parameters"))) FUZZ_CHECK(l.Param_Col_Width == current.Param_Col_Width);
  if (!ini.Section_Exists(QStringLiteral("User_Prog"))) FUZZ_CHECK(l.User_Prog_File == current.User_Prog_File);
  for (int m = 0; m < 2; ++m)
    if (!ini.Section_Exists(m == 0 ? QStringLiteral("Monitor_1") : QStringLiteral("Monitor_2"))) {
      FUZZ_CHECK(l.Monitor[size_t(m)].Items.empty());
      FUZZ_CHECK(l.Monitor[size_t(m)].Col_Width == current.Monitor[size_t(m)].Col_Width);
    }

  // Written and read back: the same record, in memory and through a file.
  TIni_Document out;
  Write_Layout(out, l, T_Layout_Blocks::All());
  FUZZ_CHECK(Same(Read_Layout(out, T_Layout{}), l));
  const QString again = Fuzz_Path(QStringLiteral("again.layout"));
  FUZZ_CHECK(Save_Layout_File(out, again));
  TIni_Document back;
  FUZZ_CHECK(Load_Layout_File(back, again));
  FUZZ_CHECK(Same(Read_Layout(back, T_Layout{}), l));
  return 0;
}
