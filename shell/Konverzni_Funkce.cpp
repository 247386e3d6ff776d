/*
 * Converts between numbers and text: integers to grouped decimal, hexadecimal and binary strings,
 * doubles to fixed or general decimal text, IPv4 addresses to and from dotted form, and the
 * parsers going the other way. The public functions clamp their counts and pass the work to the
 * helpers in the anonymous namespace. The hexadecimal and unsigned 32-bit parsers all go through
 * Parse_Int_Text and report failure either by a bool or by Raise, which builds the quoted
 * EConvertError message. Float output first rounds the magnitude to 15 significant digits with
 * Digits15, then lays those digits out by hand as a digit string.
 */
#include "Konverzni_Funkce.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "Textove_Funkce.h"

// Keeps a UTF-8 copy next to the QString so that what() can return a pointer that lives as long as
// the exception.
EConvertError::EConvertError(const QString& message) : message_(message), utf8_(message.toUtf8()) {}

namespace {

[[noreturn]] void Raise(const QString& quoted, const char* text) {
  // Builds the message as quote, input, quote, then the fixed text, e.g. Raise("12x", " is not
  // valid hexadecimal value.") gives "'12x' is not valid hexadecimal value.".
  throw EConvertError(QLatin1Char('\'') + quoted + QLatin1Char('\'') + QLatin1String(text));
}

// Inserts one space between groups of three digits, from the right.
QString Group_Digits(const QString& digits) {
  QString out;
  out.reserve(digits.size() + digits.size() / 3);
  const int n = digits.size();
  for (int i = 0; i < n; ++i) {
    // A space goes before each digit whose count of remaining digits is a multiple of three, so
    // "1234567" (n = 7) gets spaces before i = 1 and i = 4: "1 234 567".
    if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(' ');
    out += digits.at(i);
  }
  return out;
}

QString Group_Signed(bool negative, const QString& digits) {
  return negative ? QLatin1Char('-') + Group_Digits(digits) : Group_Digits(digits);
}

uint64_t Magnitude(int64_t value) {
  // Negating in unsigned arithmetic gives the magnitude of INT64_MIN (2^63) without signed
  // overflow.
  return value < 0 ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// Exactly `digits` hexadecimal digits of the value (higher digits are cut
// off), with a space before the last 4, 8 and 12 digits.
QString Hex_Grouped(uint64_t value, int digits) {
  static constexpr char Hex_Digits[] = "0123456789ABCDEF";
  QString out;
  out.reserve(digits + 3);
  for (int remaining = digits; remaining > 0; --remaining) {
    // With digits = 8 and value 255, the space lands when remaining reaches 4: "0000 00FF"; the
    // remaining < digits test keeps a leading space off when the count is exactly 4, 8 or 12.
    if (remaining < digits && (remaining == 4 || remaining == 8 || remaining == 12)) out += QLatin1Char(' ');
    // Each step shifts the wanted nibble to the bottom, so digits above the requested count are
    // simply never read.
    out += QLatin1Char(Hex_Digits[(value >> (4 * (remaining - 1))) & 0xFu]);
  }
  return out;
}

QString Bin(uint64_t value, int n, bool grouped) {
  QString out;
  out.reserve(n + n / 8);
  for (int bit = n - 1; bit >= 0; --bit) {
    out += ((value >> bit) & 1u) ? QLatin1Char('1') : QLatin1Char('0');
    // The space follows bit 8, 16 and so on, never bit 0: 0x1FF with n = 16 gives "00000001
    // 11111111".
    if (grouped && bit != 0 && bit % 8 == 0) out += QLatin1Char(' ');
  }
  return out;
}

bool Is_Digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// An integer text of `bits` (32 or 64) bits, see the header. The result is
// sign-extended to 64 bits.
bool Parse_Int_Text(const QString& text, int bits, int64_t& result) {
  const int n = text.size();
  int i = 0;
  while (i < n && text.at(i) == QLatin1Char(' ')) ++i;
  bool negative = false;
  if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
    negative = text.at(i) == QLatin1Char('-');
    ++i;
  }
  bool hex = false;
  if (i < n && (text.at(i) == QLatin1Char('$') || text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X'))) {
    hex = true;
    // A lone "x" or "X" counts as a hex prefix just like "$".
    i += 1;
  } else if (i + 1 < n && text.at(i) == QLatin1Char('0') &&
             (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
    hex = true;
    i += 2;
  }
  // Fails on empty text and on a sign or prefix with no digits after it.
  if (i >= n) return false;
  // For bits = 32 the mask is 0xFFFFFFFF; for 64 the shift by 64 would be undefined, so all ones
  // is written out instead.
  const uint64_t mask = bits == 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
  uint64_t value = 0;
  if (hex) {
    // Limits the digit count rather than the value, so leading zeros count: "$000000001" is
    // refused at 32 bits.
    if (n - i > bits / 4) return false;
    for (; i < n; ++i) {
      const int d = Hex_Digit(text.at(i));
      if (d < 0) return false;
      value = (value << 4) | uint64_t(d);
    }
    // A minus before hex digits gives the two's complement within the width: "-$1" at 32 bits is
    // 0xFFFFFFFF, which then sign-extends to -1.
    if (negative) value = (uint64_t(0) - value) & mask;
    if (bits == 32) {
      // Through int32_t so the 32-bit bit pattern sign-extends: "$FFFFFFFF" yields -1, not
      // 4294967295.
      result = static_cast<int32_t>(static_cast<uint32_t>(value));
    } else {
      result = static_cast<int64_t>(value);
    }
    return true;
  }
  // The bound is 2^(bits-1) for a negative text and one less for a positive one, so both
  // "-2147483648" and "2147483647" fit 32 bits.
  const uint64_t limit = (uint64_t(1) << (bits - 1)) - (negative ? 0 : 1);
  for (; i < n; ++i) {
    if (!Is_Digit(text.at(i))) return false;
    const unsigned d = text.at(i).unicode() - '0';
    // Tests before multiplying so value*10+d can never pass limit; since limit is at least 2^31-1,
    // limit - d cannot wrap.
    if (value > (limit - d) / 10) return false;
    value = value * 10 + d;
  }
  // value may be 2^63 for a negative 64-bit text; negating in unsigned arithmetic reaches
  // INT64_MIN without signed overflow.
  result = negative ? static_cast<int64_t>(uint64_t(0) - value) : static_cast<int64_t>(value);
  return true;
}

uint64_t Parse_Bin(const QString& text, int width) {
  uint64_t value = 0;
  int k = 0;
  // Walks from the right so k is the bit number of each digit; blanks anywhere are skipped and
  // empty text gives 0.
  for (int i = text.size() - 1; i >= 0; --i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) continue;
    if (c != QLatin1Char('0') && c != QLatin1Char('1')) Raise(text, " is not valid binary value.");
    // Counts digits, not value, so leading zeros beyond the width are refused as well.
    if (k >= width) Raise(text, " is not valid binary value.");
    if (c == QLatin1Char('1')) value |= uint64_t(1) << k;
    ++k;
  }
  return value;
}

// Digits and decimal exponent of |value| rounded to 15 significant digits:
// |value| = d.dddddddddddddd x 10^exponent.
void Digits15(double magnitude, std::string& digits, int& exponent) {
  // 14 decimals after the point give 15 significant digits; the text is parsed back into a digit
  // string and an exponent.
  const QByteArray e = QByteArray::number(magnitude, 'e', 14);  // "d.dddddddddddddde+XX"
  digits.clear();
  int i = 0;
  for (; i < e.size() && e.at(i) != 'e'; ++i)
    if (e.at(i) != '.') digits += e.at(i);
  // For 1234.5 the text is "1.23450000000000e+03", giving digits "123450000000000" and exponent 3.
  exponent = e.mid(i + 1).toInt();
  // Near the largest double the rounded text would lie beyond the double
  // range and could not be read back: cut instead of rounding up.
  if (exponent == 308 && digits > "179769313486231") digits = "179769313486231";
}

QString Special_Text(double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString General_Form(double value) {
  if (!std::isfinite(value)) return Special_Text(value);
  if (value == 0) return QStringLiteral("0");
  std::string digits;
  int exponent = 0;
  Digits15(std::fabs(value), digits, exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out;
  // Exponent form outside 1e-5 up to below 1e15, e.g. 1.5e-7 gives "1.5E-7" and 1e20 gives "1E20".
  if (exponent < -5 || exponent >= 15) {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += '.' + digits.substr(1);
    out += 'E' + std::to_string(exponent);
  } else if (exponent >= 0) {
    std::string int_part = digits.substr(0, std::min<size_t>(digits.size(), size_t(exponent) + 1));
    // Pads the integer part with zeros when the digits run out: 1.2e5 has digits "12", exponent 5,
    // giving "120000".
    int_part.resize(size_t(exponent) + 1, '0');
    out = int_part;
    if (digits.size() > size_t(exponent) + 1) out += '.' + digits.substr(size_t(exponent) + 1);
  } else {
    // Puts -exponent-1 zeros after the point: 1.2e-5 gives "0.000012".
    out = "0." + std::string(size_t(-exponent - 1), '0') + digits;
  }
  if (value < 0) out.insert(out.begin(), '-');
  return QString::fromLatin1(out.data(), int(out.size()));
}

QString Fixed_Form(double value, int decimals) {
  if (!std::isfinite(value)) return Special_Text(value);
  // From 1e15 on the 15 digits no longer reach the decimal point, so the general form is used.
  if (std::fabs(value) >= 1e15) return General_Form(value);
  std::string n;  // round(|value| x 10^decimals) as decimal digits
  if (value == 0) {
    n = "0";
  } else {
    std::string digits;
    int exponent = 0;
    Digits15(std::fabs(value), digits, exponent);
    // The 15 digits stand for d.ddd x 10^exponent, i.e. an integer times 10^(exponent-14);
    // multiplying by 10^decimals adds decimals to that power.
    const int shift = exponent - 14 + decimals;  // |value| x 10^decimals = digits x 10^shift
    if (shift >= 0) {
      n = digits + std::string(size_t(shift), '0');
    } else if (-shift > 15) {
      n = "0";
    } else {
      const size_t keep = size_t(15 + shift);
      n = keep ? digits.substr(0, keep) : "0";
      // Rounds half up on the first dropped digit and carries through nines: 2.345 with 2 decimals
      // gives shift -12, keep 3, n "234", dropped '5', so "235" and then "2.35"; with keep 0, n
      // starts as "0" and can round to "1".
      if (digits[keep] >= '5') {
        int i = int(n.size()) - 1;
        while (i >= 0 && n[size_t(i)] == '9') n[size_t(i--)] = '0';
        if (i < 0) {
          n.insert(n.begin(), '1');
        } else {
          ++n[size_t(i)];
        }
      }
    }
  }
  const size_t first = n.find_first_not_of('0');
  const bool zero = first == std::string::npos;
  n = zero ? "0" : n.substr(first);
  // Left-pads so there is at least one integer digit: n "5" with 2 decimals becomes "005", printed
  // "0.05".
  if (n.size() < size_t(decimals) + 1) n.insert(0, size_t(decimals) + 1 - n.size(), '0');
  std::string out = n.substr(0, n.size() - size_t(decimals));
  if (decimals > 0) out += '.' + n.substr(n.size() - size_t(decimals));
  // The sign is left off when every digit is zero, so -0.001 with 2 decimals prints "0.00".
  if (value < 0 && !zero) out.insert(out.begin(), '-');
  return QString::fromLatin1(out.data(), int(out.size()));
}

}  // namespace

int Hex_Digit(QChar c) {
  const ushort u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// ---- Formatting ----

QString Int_To_Str_Padded(int32_t value, int width, QChar fill) {
  const QString digits = QString::number(Magnitude(value));
  const QString sign = value < 0 ? QStringLiteral("-") : QString();
  // A NUL fill or a width not larger than the digit count returns the text unpadded.
  if (width <= 0 || fill.isNull() || digits.size() >= width) return sign + digits;
  return sign + QString(width - digits.size(), fill) + digits;
}

QString Int_To_Str_Grouped(int32_t value) { return Group_Signed(value < 0, QString::number(Magnitude(value))); }

QString Int64_To_Str_Grouped(int64_t value) { return Group_Signed(value < 0, QString::number(Magnitude(value))); }

QString UInt_To_Str_Grouped(uint32_t value) { return Group_Digits(QString::number(value)); }

QString UInt64_To_Str_Grouped(uint64_t value) { return Group_Digits(QString::number(value)); }

QString Int_To_Hex_Grouped(int32_t value, int digits) {
  // The cast keeps the two's-complement bits, so -1 with 8 digits gives "FFFF FFFF".
  return Hex_Grouped(static_cast<uint32_t>(value), std::clamp(digits, 1, 8));
}

QString Int64_To_Hex_Grouped(int64_t value, int digits) {
  return Hex_Grouped(static_cast<uint64_t>(value), std::clamp(digits, 1, 16));
}

QString Int_To_Bin(uint32_t value, int n) { return Bin(value, std::clamp(n, 0, 32), false); }

QString Int64_To_Bin(uint64_t value, int n) { return Bin(value, std::clamp(n, 0, 64), false); }

QString Int_To_Bin_Grouped(uint32_t value, int n) { return Bin(value, std::clamp(n, 0, 32), true); }

QString Int64_To_Bin_Grouped(uint64_t value, int n) { return Bin(value, std::clamp(n, 0, 64), true); }

QString Float_To_Str_Dot(double value, int decimals) {
  if (decimals < 0) return General_Form(value);
  // Above 15 decimals the 15 significant digits run out, so more would only add zeros.
  return Fixed_Form(value, std::min(decimals, 15));
}

QString Float_To_Str_Grouped(double value, int decimals) {
  const QString text = Float_To_Str_Dot(value, decimals);
  // Groups only the leading run of digits after an optional minus; the fraction, an exponent part
  // and "INF" or "NAN" pass through unchanged.
  const int start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
  int end = start;
  while (end < text.size() && Is_Digit(text.at(end))) ++end;
  return text.left(start) + Group_Digits(text.mid(start, end - start)) + text.mid(end);
}

QString IPv4_To_Str(uint32_t value) {
  return QStringLiteral("%1.%2.%3.%4")
      .arg(value & 0xFF)
      .arg((value >> 8) & 0xFF)
      .arg((value >> 16) & 0xFF)
      .arg((value >> 24) & 0xFF);
}

uint32_t Swap_Bytes32(uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// ---- Parsing ----

bool Dec_Str_To_Int(const QString& text, int32_t& value) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
    negative = text.at(i) == QLatin1Char('-');
    ++i;
  }
  if (i >= text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (!Is_Digit(text.at(i))) return false;
    v = v * 10 + (text.at(i).unicode() - '0');
    // The cap at 2^31 keeps v inside int64 while still letting "-2147483648" through; a positive
    // 2^31 is refused at the next range check.
    if (v > int64_t(INT32_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return false;
  value = int32_t(v);
  return true;
}

uint32_t Str_To_UInt32(const QString& text) {
  int64_t value = 0;
  // Parses at 64 bits so that "$FFFFFFFF" means 4294967295 rather than -1; a negative result is
  // then refused as out of range.
  if (!Parse_Int_Text(text, 64, value))
    throw EConvertError(QLatin1Char('\'') + text + QLatin1String("' is not a valid integer value"));
  if (value < 0 || value > int64_t(0xFFFFFFFFu)) Raise(text, " is not valid unsigned integer value.");
  return static_cast<uint32_t>(value);
}

uint64_t Str_To_UInt64(const QString& text) {
  QString t = Trim_Blanks(text);
  if (t.startsWith(QLatin1Char('+'))) t.remove(0, 1);
  if (t.isEmpty()) Raise(t, " is not valid unsigned long integer value.");
  uint64_t value = 0;
  for (QChar c : t) {
    if (!Is_Digit(c)) Raise(t, " is not valid unsigned long integer value.");
    const unsigned d = c.unicode() - '0';
    // Checks before multiplying so value*10+d never wraps past 18446744073709551615.
    if (value > (~uint64_t(0) - d) / 10) Raise(t, " is not valid unsigned long integer value.");
    value = value * 10 + d;
  }
  return value;
}

int32_t Hex_Str_To_Int(const QString& text) {
  int64_t value = 0;
  if (!Parse_Int_Text(text, 32, value)) Raise(text, " is not valid hexadecimal value.");
  return static_cast<int32_t>(value);
}

bool Try_Hex_Str_To_Int(const QString& text, int32_t& value) {
  int64_t v = 0;
  if (!Parse_Int_Text(text, 32, v)) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int64_t Hex_Str_To_Int64(const QString& text) {
  int64_t value = 0;
  if (!Parse_Int_Text(text, 64, value)) Raise(text, " is not valid hexadecimal value.");
  return value;
}

uint32_t Bin_Str_To_Int(const QString& text) { return static_cast<uint32_t>(Parse_Bin(text, 32)); }

uint64_t Bin_Str_To_Int64(const QString& text) { return Parse_Bin(text, 64); }

double Str_To_Float(const QString& text) {
  QString t = text;
  // Accepts a decimal comma by turning every "," into "." before parsing, so "1,5" reads as 1.5.
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  const int n = t.size();
  int i = 0;
  while (i < n && t.at(i) == QLatin1Char(' ')) ++i;
  bool negative = false;
  if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) negative = t.at(i++) == QLatin1Char('-');
  // The sign is kept apart and applied at the end, so from_chars only ever sees an unsigned
  // number.
  std::string number;  // the unsigned number in ASCII for from_chars
  int int_digits = 0, frac_digits = 0;
  for (; i < n && Is_Digit(t.at(i)); ++i, ++int_digits) number += char(t.at(i).unicode());
  if (i < n && t.at(i) == QLatin1Char('.')) {
    number += '.';
    for (++i; i < n && Is_Digit(t.at(i)); ++i, ++frac_digits) number += char(t.at(i).unicode());
  }
  // Refuses texts with neither integer nor fraction digits, such as "." or "-".
  if (int_digits + frac_digits == 0) Raise(t, " is not valid numeric value.");
  long exponent = 0;
  if (i < n && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
    number += 'e';
    ++i;
    bool exp_negative = false;
    if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
      exp_negative = t.at(i) == QLatin1Char('-');
      number += char(t.at(i++).unicode());
    }
    int exp_digits = 0;
    for (; i < n && Is_Digit(t.at(i)); ++i, ++exp_digits) {
      number += char(t.at(i).unicode());
      // Clamped at 1000000 so long cannot overflow on a huge exponent; the size is only used later
      // to tell overflow from underflow.
      exponent = std::min(exponent * 10 + (t.at(i).unicode() - '0'), 1000000L);
    }
    if (exp_digits == 0) Raise(t, " is not valid numeric value.");
    if (exp_negative) exponent = -exponent;
  }
  if (i != n) Raise(t, " is not valid numeric value.");

  double value = 0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), value);
  // from_chars must consume the whole assembled number; anything short of that is a bad text.
  if (r.ptr != number.data() + number.size()) Raise(t, " is not valid numeric value.");
  if (r.ec == std::errc::result_out_of_range) {
    // Out of range either way: a leading digit at or above 10^0 x 10^exponent
    // means overflow, below means an underflow to zero.
    const std::string mantissa = number.substr(0, number.find('e'));
    long lead = -1;  // decimal exponent of the first nonzero digit
    long pos = int_digits - 1;
    // Finds the power of ten of the first nonzero digit: "0.001e-400" gives lead -3, and -3 + -400
    // < 0 means underflow, while "1e400" gives 0 + 400, an overflow.
    for (char c : mantissa) {
      if (c == '.') continue;
      if (c != '0') {
        lead = pos;
        break;
      }
      --pos;
    }
    if (lead + exponent >= 0) Raise(t, " is not valid numeric value.");
    // An underflow is accepted as zero rather than refused.
    value = 0;
  } else if (r.ec != std::errc()) {
    Raise(t, " is not valid numeric value.");
  }
  if (!std::isfinite(value)) Raise(t, " is not valid numeric value.");
  return negative ? -value : value;
}

double Str_To_Float_No_Spaces(const QString& text) {
  QString t = text;
  // Drops digit-group spaces first, so "1 234,5" parses as 1234.5.
  t.remove(QLatin1Char(' '));
  return Str_To_Float(t);
}

uint32_t Str_To_IPv4(const QString& text) {
  const auto fail = [&]() { Raise(text, " is not valid IPv4 address."); };
  const QStringList parts = text.split(QLatin1Char('.'));
  // Empty text is refused explicitly; more than four parts cannot be an address.
  if (text.isEmpty() || parts.size() > 4) fail();
  uint32_t numbers[4] = {0, 0, 0, 0};
  for (int p = 0; p < parts.size(); ++p) {
    const QString& s = parts.at(p);
    int base = 10, i = 0;
    // Each part may be hex with "0x", octal with a leading 0, else decimal; a lone "0" stays
    // decimal.
    if (s.size() >= 2 && s.at(0) == QLatin1Char('0') && (s.at(1) == QLatin1Char('x') || s.at(1) == QLatin1Char('X'))) {
      base = 16;
      i = 2;
    } else if (s.size() >= 2 && s.at(0) == QLatin1Char('0')) {
      base = 8;
      i = 1;
    }
    // Catches an empty part such as in "1..2" and a bare "0x".
    if (i >= s.size()) fail();
    uint64_t value = 0;
    for (; i < s.size(); ++i) {
      const int d = Hex_Digit(s.at(i));
      // Hex_Digit reads all hex digits, so this check also refuses 8 and 9 in octal and letters in
      // decimal.
      if (d < 0 || d >= base) fail();
      value = value * uint64_t(base) + uint64_t(d);
      // Checked after each digit so value stays below 2^36 and cannot wrap.
      if (value > 0xFFFFFFFFu) fail();
    }
    numbers[p] = static_cast<uint32_t>(value);
  }
  // Every number but the last is one byte; the last fills the remaining bytes.
  const int count = parts.size();
  uint32_t host = 0;
  for (int p = 0; p < count - 1; ++p) {
    if (numbers[p] > 0xFF) fail();
    // Earlier parts fill the high bytes in order: "10.1" puts 10 in bits 24-31.
    host |= numbers[p] << (24 - 8 * p);
  }
  const int last_bits = 32 - 8 * (count - 1);
  // The last part may fill all bits left: in "10.1" it has 24 bits, so up to 16777215; for a
  // single part all 32 bits are open.
  if (last_bits < 32 && numbers[count - 1] >= (uint32_t(1) << last_bits)) fail();
  host |= numbers[count - 1];
  if (host == 0xFFFFFFFFu) fail();
  // host holds the first number in the top byte; swapping moves it into bits 0-7 as the rest of
  // the code expects.
  return Swap_Bytes32(host);
}
