// Value lists of type-12 parameters: a signed 32-bit value chosen by name from
// the value and text pairs of the parameter's definition. The lists live in
// the parameter table (T_Pole_ComboBoxu); a type-12 row's Index_Do_Pom_Pole is
// the index of its list. UI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "Def_Params.h"

// Appends an empty list and stores its index in the row's Index_Do_Pom_Pole.
// Returns the index.
int Add_ComboBox_List(T_Param_Table& table, int row);

// Item 12 of a type-12 definition: the description, then "\"-separated pieces
// "value=text" (a piece without "=" gives the value with an empty text); the
// list ends at the first empty piece. Stores the description in the row and
// appends the pairs to the row's list. True when the list then has at least
// one entry; false when it is empty or a value is no integer.
bool Parse_ComboBox_Definition(T_Param_Table& table, int row, const QString& item12);

// Empties every list and the table.
void Free_ComboBox_Lists(T_Param_Table& table);

// What a combo box shows for a list: every entry's text in list order and the
// entry selected for the current value (the last entry with that value; -1
// when none has it). A list index outside the table gives no texts.
struct T_ComboBox_Fill {
  QStringList Texts;
  int Selected = -1;
};
T_ComboBox_Fill Fill_ComboBox_From_List(const T_Param_Table& table, int list_index, int32_t current_value);

// The value of the entry at the position; false and 0 when the list index or
// the position is outside the table.
bool Get_ComboBox_List_Value(const T_Param_Table& table, int list_index, int position, int32_t& value);

// The text of the first entry with the value; when none has it (or the list
// index is outside the table) ">" + the value grouped by thousands + "<".
QString Get_ComboBox_List_Text(const T_Param_Table& table, int list_index, int32_t value);

// The same on the program's table.
void Free_ComboBox_Lists();
T_ComboBox_Fill Fill_ComboBox_From_List(int list_index, int32_t current_value);
bool Get_ComboBox_List_Value(int list_index, int position, int32_t& value);
QString Get_ComboBox_List_Text(int list_index, int32_t value);
