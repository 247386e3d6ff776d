/*
 * Keeps the value lists of combo-box parameters in the table's T_Pole_ComboBoxu and converts
 * between list positions, stored values and display texts. Add_ComboBox_List has to run for a row
 * before Parse_ComboBox_Definition, because parsing finds the list through the index the add
 * stored in the row's Index_Do_Pom_Pole. The lookups go through List_At, which turns an index
 * outside the table into no list at all. The overloads without a table forward to Param_Table().
 */
#include "Param_ComboBox_Func.h"

#include "Konverzni_Funkce.h"
#include "Prevodni_Funkce.h"

namespace {

// Shared bounds check for the lookups; each caller treats nullptr as an empty list.
const T_Prvky_ComboBoxu* List_At(const T_Param_Table& table, int list_index) {
  if (list_index < 0 || list_index >= static_cast<int>(table.T_Pole_ComboBoxu.size())) return nullptr;
  return &table.T_Pole_ComboBoxu[list_index];
}

}  // namespace

int Add_ComboBox_List(T_Param_Table& table, int row) {
  table.T_Pole_ComboBoxu.emplace_back();
  // The new list is the last one, so its index is size - 1: with two lists present it gets 2. An
  // invalid row still gets a list, but no row points to it.
  const int index = static_cast<int>(table.T_Pole_ComboBoxu.size()) - 1;
  if (table.Valid_Row(row)) table.T_Pole_Param[row].Index_Do_Pom_Pole = index;
  return index;
}

bool Parse_ComboBox_Definition(T_Param_Table& table, int row, const QString& item12) {
  if (!table.Valid_Row(row)) return false;
  T_Def_Param& p = table.T_Pole_Param[row];
  const int index = p.Index_Do_Pom_Pole;
  // A row whose Index_Do_Pom_Pole was never set by Add_ComboBox_List fails here.
  if (index < 0 || index >= static_cast<int>(table.T_Pole_ComboBoxu.size())) return false;
  T_Prvky_ComboBoxu& list = table.T_Pole_ComboBoxu[index];

  const QStringList pieces = item12.split(QLatin1Char('\\'));
  p.Description = pieces.value(0).trimmed();
  for (int i = 1; i < pieces.size(); ++i) {
    const QString piece = pieces[i].trimmed();
    // An empty piece ends the list, so a trailing "\" adds nothing and any pieces after it are
    // ignored.
    if (piece.isEmpty()) break;
    const int eq = piece.indexOf(QLatin1Char('='));
    T_Prvek_ComboBoxu entry;
    // On a bad value the function returns with the earlier entries already appended and
    // Pocet_Prvku not updated.
    if (!Try_Hex_Str_To_Int((eq < 0 ? piece : piece.left(eq)).trimmed(), entry.Value)) return false;
    // The piece is trimmed as a whole but the text is not, so "1 = On" gives value 1 and text "
    // On".
    if (eq >= 0) entry.Text = piece.mid(eq + 1);
    list.Prvky.push_back(entry);
  }
  // Counts every entry of the list, including entries appended by earlier calls on the same list.
  list.Pocet_Prvku = static_cast<int32_t>(list.Prvky.size());
  return list.Pocet_Prvku > 0;
}

void Free_ComboBox_Lists(T_Param_Table& table) { table.T_Pole_ComboBoxu.clear(); }

T_ComboBox_Fill Fill_ComboBox_From_List(const T_Param_Table& table, int list_index, int32_t current_value) {
  T_ComboBox_Fill fill;
  const T_Prvky_ComboBoxu* list = List_At(table, list_index);
  if (!list) return fill;
  for (int i = 0; i < static_cast<int>(list->Prvky.size()); ++i) {
    fill.Texts.append(list->Prvky[i].Text);
    // There is no break, so a later entry with the same value replaces the selection.
    if (list->Prvky[i].Value == current_value) fill.Selected = i;
  }
  return fill;
}

bool Get_ComboBox_List_Value(const T_Param_Table& table, int list_index, int position, int32_t& value) {
  // Set before any check, so every failed lookup leaves 0.
  value = 0;
  const T_Prvky_ComboBoxu* list = List_At(table, list_index);
  if (!list || position < 0 || position >= static_cast<int>(list->Prvky.size())) return false;
  value = list->Prvky[position].Value;
  return true;
}

QString Get_ComboBox_List_Text(const T_Param_Table& table, int list_index, int32_t value) {
  if (const T_Prvky_ComboBoxu* list = List_At(table, list_index))
    for (const T_Prvek_ComboBoxu& e : list->Prvky)
      if (e.Value == value) return e.Text;
  return Value_To_Str_Grouped(value, 0, Unit_Type_Code::Enum);
}

// Wrappers that apply the table functions above to the program's table.
void Free_ComboBox_Lists() { Free_ComboBox_Lists(Param_Table()); }
T_ComboBox_Fill Fill_ComboBox_From_List(int list_index, int32_t current_value) {
  return Fill_ComboBox_From_List(Param_Table(), list_index, current_value);
}
bool Get_ComboBox_List_Value(int list_index, int position, int32_t& value) {
  return Get_ComboBox_List_Value(Param_Table(), list_index, position, value);
}
QString Get_ComboBox_List_Text(int list_index, int32_t value) {
  return Get_ComboBox_List_Text(Param_Table(), list_index, value);
}
