// The register picker's logic, without widgets: the name mask built from the
// typed text and the two "*" boxes, its validity (the last invalid mask is
// kept so that typing on does not refill until the mask is valid again),
// the parameters the list shows for the chosen basic groups, and the insert
// of the selected parameters through the caller's callback until it says
// the target is full.
//
// UI thread only.
#pragma once

#include <QString>
#include <vector>

#include "Param_Func.h"
#include "Param_Link.h"

// The mask: the typed text with "*" in front and / or behind.
QString Picker_Mask(const QString& typed, bool star_before, bool star_after);

class T_Register_Picker {
 public:
  explicit T_Register_Picker(const T_Param_Table& table) : table_(table) {}

  enum class TFill {
    Unchanged,  // the mask is the last invalid one: the list keeps its items
    Invalid,    // the mask is invalid: the list is empty
    Filled,     // rows holds the list
  };
  // Fill_Picker_List: the parameter rows, in table order, whose basic group
  // is chosen in the lists (its box ticked or its item highlighted, every
  // group when "All groups" is), whose name matches the mask and whose type
  // is below 128 (second rows of two-register values are never offered).
  TFill Fill(const QString& mask, const T_Group_Panel_Lists& groups, std::vector<int>& rows);
  const QString& Last_Invalid_Mask() const { return last_invalid_; }

  // Insert: the selected parameters in list order, each on axis 0 when it
  // is common, else on the button's axis, until the callback says the
  // target is full. Returns the number of callback calls.
  int Insert(const std::vector<int>& selected, int button_axis, const T_Insert_Param& callback) const;

 private:
  const T_Param_Table& table_;
  QString last_invalid_;
};
