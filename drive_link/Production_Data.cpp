/*
 * Finds the production registers in the parameter table, decides whether the production tab is
 * offered, and writes the serial number or user code to the drive. A text is packed into four
 * 32-bit words, written to the word registers of its section, and committed through the commit
 * register. After a 2 s wait the commit register is cleared, and the words are read back so the
 * caller can compare them.
 */
#include "Production_Data.h"

#include "Comm_Funkce.h"
#include "Def_Params.h"
#include "Funkce_Jazyku.h"
#include "Installation_Config.h"
#include "KRV_Drive_Commands.h"
#include "Link_Context.h"
#include "Param_Func.h"
#include "Pom_Funkce.h"
#include "Prevodni_Funkce.h"

TProduction_Registers Find_Production_Registers(const T_Param_Table& table) {
  TProduction_Registers r;
  int row = -1, axis = -1;
  // Support needs nine registers: the commit register at (17, 7) and four words per section at (0,
  // 20 + 4 × section + w). For example, section 1, word 2 is at index 30. One missing register
  // leaves Supported false.
  if (!Find_Param_By_Address(table, 17, 7, Any_Param_Type, row, axis)) return r;
  r.Commit = {row, axis};
  for (int section = 0; section < 2; ++section)
    for (int w = 0; w < 4; ++w) {
      if (!Find_Param_By_Address(table, 0, 20 + 4 * section + w, Any_Param_Type, row, axis)) return r;
      r.Words[section][w] = {row, axis};
    }
  r.Supported = true;
  return r;
}

void Check_Production_Access_Code(TProduction_Access& access, const QString& argument, int device_type) {
  // Only device type 0 accepts access codes.
  if (device_type != 0) return;
  const std::array<bool, 3> matched = Access_Codes_Matched(argument);
  if (matched[Access_Code_A]) access.Allowed = true;
  // Codes B and C also grant access, but each disables one section.
  if (matched[Access_Code_B]) {
    access.Section_Disabled[Section_User_Code] = true;
    access.Allowed = true;
  }
  if (matched[Access_Code_C]) {
    access.Section_Disabled[Section_Serial_Number] = true;
    access.Allowed = true;
  }
}

bool Production_Tab_Visible(const TProduction_Access& access, bool device_type_0) {
  return access.Allowed && device_type_0;
}

TCodes_Preview Preview_Codes(const QString& text) {
  int32_t words[4];
  Str_To_Codes4(text, words);
  TCodes_Preview p;
  p.Ascii = Codes4_To_Str(words);
  QStringList codes;
  // The cast makes a negative word print as eight hex digits; other words are zero-padded to at
  // least four.
  for (int32_t w : words) codes << QStringLiteral("%1").arg(static_cast<uint32_t>(w), 4, 16, QLatin1Char('0')).toUpper();
  p.Code = codes.join(QLatin1Char('-'));
  return p;
}

int32_t Commit_Value(TProduction_Section section) {
  return section == Section_Serial_Number ? krv_drive::Commit_Serial_Number : krv_drive::Commit_User_Code;
}

bool Write_Production_Text(TProduction_Section section, const QString& text, const TProduction_Registers& regs,
                           const std::function<void(int ms)>& wait_ms, std::array<int32_t, 4>& read_back) {
  const bool serial = section == Section_Serial_Number;
  const auto& words_at = regs.Words[section];
  int32_t words[4];
  Str_To_Codes4(text, words);
  auto fail = [serial] {
    Show_Message_Dialog(Lang_Text(9, serial ? 11 : 17), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return false;
  };
  // Each failing step shows the section's error box and returns false, and no later step runs.
  if (!regs.Supported) return fail();
  for (int w = 0; w < 4; ++w)
    if (!Write_Param_Value(words_at[w].first, words_at[w].second, words[w])) return fail();
  if (!Write_Param_Value(regs.Commit.first, regs.Commit.second, Commit_Value(section))) return fail();
  Add_Message_Text(Log_Rule(), Log_Colour::Black);
  Add_Message_Text(Lang_Text(9, serial ? 90 : 92) + QLatin1Char('\n'), Log_Colour::Black);
  Add_Message_Text(QStringLiteral("   - "), Log_Colour::Black);
  Add_Message_Text(Lang_Text(9, serial ? 91 : 93) + QStringLiteral("  "), Log_Colour::Black);
  Add_Message_Text(Preview_Codes(text).Ascii + QLatin1Char('\n'), Log_Colour::Blue);
  // The commit value stays set during the wait; the wait is skipped when no wait function is
  // given.
  if (wait_ms) wait_ms(2000);
  if (!Write_Param_Value(regs.Commit.first, regs.Commit.second, 0)) return fail();
  for (int w = 0; w < 4; ++w)
    if (!Read_Param_Value(words_at[w].first, words_at[w].second)) return fail();
  const T_Param_Table& table = *Link_Context().params;
  // The values come from the table filled by the reads above.
  for (int w = 0; w < 4; ++w) read_back[w] = table.Value(words_at[w].first, words_at[w].second);
  return true;
}
