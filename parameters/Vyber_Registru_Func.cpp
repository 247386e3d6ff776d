/*
 * Builds the picker's search mask, fills its list with the matching parameter rows and passes the
 * selected rows to an insert callback. Fill remembers the last invalid mask, so repeating that
 * mask leaves the list alone.
 */
#include "Vyber_Registru_Func.h"

#include "Textove_Funkce.h"

QString Picker_Mask(const QString& typed, bool star_before, bool star_after) {
  QString mask = typed;
  if (star_before) mask.prepend(QLatin1Char('*'));
  if (star_after) mask.append(QLatin1Char('*'));
  return mask;
}

T_Register_Picker::TFill T_Register_Picker::Fill(const QString& mask, const T_Group_Panel_Lists& groups,
                                                 std::vector<int>& rows) {
  if (!last_invalid_.isNull() && mask == last_invalid_) return TFill::Unchanged;
  rows.clear();
  bool valid = false;
  // Validity is probed by matching a fixed sample name; the match result itself is ignored.
  Matches_Mask(QStringLiteral("Sample"), mask, valid);
  if (!valid) {
    last_invalid_ = mask;
    return TFill::Invalid;
  }
  last_invalid_ = QString();
  for (int r = 0; r < table_.Count(); ++r) {
    const T_Def_Param& p = table_.T_Pole_Param[r];
    if (p.Unit_Type >= 128 || !groups.Group_Chosen(p.Basic_Group)) continue;
    bool ok = false;
    if (Matches_Mask(p.Name, mask, ok)) rows.push_back(r);
  }
  return TFill::Filled;
}

int T_Register_Picker::Insert(const std::vector<int>& selected, int button_axis,
                              const T_Insert_Param& callback) const {
  int calls = 0;
  if (!callback) return 0;
  for (int param : selected) {
    const int axis = Is_Common_Param(table_, param) ? 0 : button_axis;
    ++calls;
    // The call that reports full is counted too, so three selected rows with the target full on
    // the second give 2.
    if (callback(param, axis)) break;
  }
  return calls;
}
