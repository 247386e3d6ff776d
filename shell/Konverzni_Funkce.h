// Number-to-text and text-to-number conversions of the program.
//
// Every number written as text uses "." as the decimal separator whatever the
// locale; long numbers can be grouped with a space between digit groups; every
// parser is strict and throws EConvertError whose message quotes the input:
// "'" + input + "'" + a fixed English text (" is not valid hexadecimal value."
// and its kin). Hexadecimal digits written here are upper case. No function
// keeps state.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <exception>

// The conversion error: raised by the parsers, carries the message text.
class EConvertError : public std::exception {
 public:
  explicit EConvertError(const QString& message);
  const QString& Message() const { return message_; }
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  QString message_;
  QByteArray utf8_;
};

// ---- Formatting ----

// Decimal text left-filled with fill to the width; a minus sign stays in front
// of the fill and is not counted (-5, 3, '0' -> "-005"). Width <= 0 or fill
// NUL gives the plain text; a wider text is unchanged.
QString Int_To_Str_Padded(int32_t value, int width, QChar fill);

// Decimal texts grouped by three digits from the right ("-1 234 567").
QString Int_To_Str_Grouped(int32_t value);
QString Int64_To_Str_Grouped(int64_t value);
QString UInt_To_Str_Grouped(uint32_t value);
QString UInt64_To_Str_Grouped(uint64_t value);

// The value as exactly `digits` hexadecimal digits (two's complement; the
// count clamped to 1..8, resp. 1..16; higher digits are cut off, so 0x12345
// with 4 digits gives "2345"), with a space before the last 4, 8 and 12
// digits when the count exceeds 4, 8 and 12 (255, 8 -> "0000 00FF").
QString Int_To_Hex_Grouped(int32_t value, int digits);
QString Int64_To_Hex_Grouped(int64_t value, int digits);

// The low n bits (n clamped to 0..32, resp. 0..64) as "0"/"1", most
// significant first.
QString Int_To_Bin(uint32_t value, int n);
QString Int64_To_Bin(uint64_t value, int n);
// The same with a space after every digit whose bit number is a nonzero
// multiple of 8.
QString Int_To_Bin_Grouped(uint32_t value, int n);
QString Int64_To_Bin_Grouped(uint64_t value, int n);

// decimals >= 0 (clamped to 15): fixed notation with exactly that many
// decimals, from the value rounded to 15 significant digits; magnitudes from
// 1e15 on fall back to the general form. decimals < 0: the shortest general
// form with at most 15 significant digits, exponent form ("1.5E-7", "1E20")
// below 1e-5 and from 1e15 on. A value that rounds to zero never shows "-".
// Infinity and NaN give "INF", "-INF" and "NAN". Always "." as the separator.
QString Float_To_Str_Dot(double value, int decimals);
// Float_To_Str_Dot with its leading integer digits grouped by three.
QString Float_To_Str_Grouped(double value, int decimals);

// Dotted decimal text; bits 0-7 are the first number.
QString IPv4_To_Str(uint32_t value);
uint32_t Swap_Bytes32(uint32_t value);
inline bool Int_To_Bool(int32_t value) { return value != 0; }
// -1 for true, 0 for false (the form of Booleans in settings and layout files).
inline int32_t Bool_To_Int(bool value) { return value ? -1 : 0; }

// A strict decimal 32-bit integer: optional "+" or "-", at least one digit,
// nothing else (no spaces). False, value untouched, for any other text.
bool Dec_Str_To_Int(const QString& text, int32_t& value);

// ---- Parsing (each throws EConvertError on a bad text) ----
//
// An integer text: optional leading spaces, optional "+" or "-", then decimal
// digits or one of the prefixes "$", "x", "X", "0x", "0X" followed by 1 to 8
// (32 bits), resp. 1 to 16 (64 bits) hexadecimal digits of either case;
// nothing may follow. A decimal value must fit the signed target; hexadecimal
// digits give the bit pattern ("$FFFFFFFF" is -1).

// A signed 64-bit integer text whose value is 0..4294967295.
// "' is not valid unsigned integer value." when out of range;
// "'<text>' is not a valid integer value" when no integer text at all.
uint32_t Str_To_UInt32(const QString& text);
// Trimmed; optional "+", then decimal digits only, at most 18446744073709551615.
// " is not valid unsigned long integer value." (quoting the trimmed text
// without its "+").
uint64_t Str_To_UInt64(const QString& text);
// The value of a hexadecimal digit (either letter case), or -1.
int Hex_Digit(QChar c);
// An integer text fitting 32, resp. 64 bits. " is not valid hexadecimal value."
int32_t Hex_Str_To_Int(const QString& text);
// The same without raising: false, value untouched, where Hex_Str_To_Int would raise.
bool Try_Hex_Str_To_Int(const QString& text, int32_t& value);
int64_t Hex_Str_To_Int64(const QString& text);
// "0", "1", space and tab; at most 32, resp. 64 digits; empty gives 0.
// " is not valid binary value."
uint32_t Bin_Str_To_Int(const QString& text);
uint64_t Bin_Str_To_Int64(const QString& text);
// Every "," becomes "."; then optional leading spaces, optional sign, digits
// with an optional "." and fraction, optional exponent; nothing may follow; a
// value beyond the double range is refused. " is not valid numeric value."
double Str_To_Float(const QString& text);
// Every space removed, then Str_To_Float.
double Str_To_Float_No_Spaces(const QString& text);
// Dotted IPv4 text in the forms a.b.c.d, a.b.c, a.b and a (each number
// decimal, octal with a leading 0 or hexadecimal with 0x); the first number
// lands in bits 0-7. 255.255.255.255 is refused. " is not valid IPv4 address."
uint32_t Str_To_IPv4(const QString& text);
