// Drive register values to texts and back by value type (Unit_Type), the
// range check of an edited value, and the text forms of character codes and
// MAC addresses.
//
// A value is two 32-bit halves: low (the parameter's own register) and high
// (the next register, used by the two-register types 7 to 11 and 13). The
// 64-bit value is high x 2^32 + low (low unsigned). Type codes may arrive as
// signed 8-bit numbers: -2 and -1 are the second-row codes 254 and 255.
//
// Nothing here raises: a conversion error becomes a false result, and
// Check_Value_Range tells the user in the message box.
#pragma once

#include <QString>
#include <cstdint>

// Value types (Unit_Type codes).
namespace Unit_Type_Code {
constexpr int Int32 = 0;
constexpr int Hex32 = 1;
constexpr int Bin32 = 2;
constexpr int Char4 = 3;
constexpr int IPv4 = 4;
constexpr int UInt32 = 5;
constexpr int Float = 6;
constexpr int Int64 = 7;
constexpr int Hex64 = 8;
constexpr int Bin64 = 9;
constexpr int UInt64 = 10;
constexpr int Double = 11;
constexpr int Enum = 12;
constexpr int MAC = 13;
constexpr int Temperature = 14;
constexpr int Second_Row = 254;         // second row of types 7 to 10 and 13
constexpr int Second_Row_Double = 255;  // second row of type 11
}  // namespace Unit_Type_Code

// Decimals of float and double values (types 6 and 11); the settings file's
// Float_Dec_Place of [Editation], default 4. Clamped to 0..15.
void Set_Float_Dec_Place(int decimals);
int Float_Dec_Place();

// Plain text of the value by type ("0" for an unknown type).
QString Value_To_Str(int32_t low, int32_t high, int type);
// The same with digit grouping.
QString Value_To_Str_Grouped(int32_t low, int32_t high, int type);

// True when the text is a valid value of the type; low and high then hold it
// and normalised its text form (grouped when grouped is set). Otherwise false
// with low = high = 0 and normalised empty.
bool Str_To_Value(const QString& text, int type, int32_t& low, int32_t& high, QString& normalised,
                  bool grouped);

// The limits of a 64-bit integer value exactly, as the 64-bit patterns of the
// minimum and the maximum (read signed for type 7, unsigned for 8 to 10).
// Doubles cannot hold every such limit: above 2^53 they round it.
struct T_Limits_64 {
  uint64_t minimum = 0;
  uint64_t maximum = 0;
};

// Str_To_Value plus the limits (inclusive). On a bad text or a value out of
// range shows the error box ("'text' is not valid value." / "'text' is over
// range (min .. max).") and returns false; low, high and normalised are then
// 0, 0 and empty. A NaN limit sets no bound on its side; for types 6 and 11 a
// NaN maximum stands for the type's whole finite range. The 64-bit integers
// (types 7 to 10) are compared as integers: with the exact limits when they
// are given (the doubles then serve only the message), else exactly with the
// doubles' values.
bool Check_Value_Range(const QString& text, int type, int32_t& low, int32_t& high, QString& normalised,
                       bool grouped, double minimum, double maximum, const T_Limits_64* exact = nullptr);

// Up to four characters: the bytes from the lowest, each as the character of
// that code (Latin-1), stopping before the first zero byte.
QString Code4_To_Str(int32_t value);
// The 16 bytes of the four values (first value first, each from its lowest
// byte) up to the first zero byte, one character per byte, bytes from 0x80 on
// shown as "."; a value -1 counts as four spaces; all four spaces give "-".
QString Codes4_To_Str(const int32_t values[4]);
// At most 16 characters, one byte each (non-ASCII as "."), the rest zero,
// packed into four values (first character in the lowest byte of values[0]).
void Str_To_Codes4(const QString& text, int32_t values[4]);
// The MAC text of the low 48 bits of high x 2^32 + low: "00:1A:2B:3C:4D:5E".
QString MAC_To_Str(int32_t low, int32_t high);
