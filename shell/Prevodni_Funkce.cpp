/*
 * Converts a value held as two 32-bit register halves to text by its type code, parses text back
 * into halves, and checks parsed values against limits. Text_Form is the one formatter and
 * Parse_Value the one parser; each parser case tries its accepted notations in turn through Step,
 * which turns a conversion exception into false. Str_To_Value strips spaces, parses, splits the
 * 64-bit result into halves and formats it again to give the normalised text. Check_Value_Range
 * wraps Str_To_Value, compares the value by type using exact integer or double comparisons, and
 * reports each failure in the message box. The decimals setting is one process-wide atomic, read
 * on every float and double format.
 */
#include "Prevodni_Funkce.h"

#include <QVector>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>

#include "Funkce_Jazyku.h"
#include "Konverzni_Funkce.h"
#include "Pom_Funkce.h"

namespace {

// Starts at 4; written only through Set_Float_Dec_Place, which clamps it, and read by every float,
// double and range-message format.
std::atomic<int> g_float_dec_place{4};

// -2 and -1 (a signed 8-bit code) are the second-row codes 254 and 255.
int Normal_Type(int type) { return (type >= -128 && type < 0) ? type + 256 : type; }

// The low half is cast to unsigned first so its sign does not spread into the high half: low = -1,
// high = 1 gives 0x1FFFFFFFF.
uint64_t Wide(int32_t low, int32_t high) {
  return (uint64_t(uint32_t(high)) << 32) | uint32_t(low);
}

// grouped picks the digit-grouping helpers. Temperature always shows one decimal, the second-row
// codes give fixed error texts, and any other unknown code gives "0".
QString Text_Form(int32_t low, int32_t high, int type, bool grouped) {
  namespace T = Unit_Type_Code;
  const uint32_t lo = uint32_t(low);
  const uint64_t wide = Wide(low, high);
  switch (Normal_Type(type)) {
    case T::Int32:
      return grouped ? Int_To_Str_Grouped(low) : QString::number(low);
    case T::Hex32:
      return QStringLiteral("0x") + (grouped ? Int_To_Hex_Grouped(low, 8)
                                             : QString::number(lo, 16).toUpper().rightJustified(8, QLatin1Char('0')));
    case T::Bin32:
      return QLatin1Char('b') + (grouped ? Int_To_Bin_Grouped(lo, 32) : Int_To_Bin(lo, 32));
    case T::Char4:
      return Code4_To_Str(low);
    case T::IPv4:
      return IPv4_To_Str(lo);
    case T::UInt32:
      return grouped ? UInt_To_Str_Grouped(lo) : QString::number(lo);
    case T::Float: {
      // The low register's bits are read as a single and widened to double for the shared
      // formatters, e.g. 0x3F800000 gives 1.0.
      const double v = std::bit_cast<float>(lo);
      return grouped ? Float_To_Str_Grouped(v, Float_Dec_Place()) : Float_To_Str_Dot(v, Float_Dec_Place());
    }
    case T::Int64:
      return grouped ? Int64_To_Str_Grouped(int64_t(wide)) : QString::number(int64_t(wide));
    case T::Hex64:
      return QStringLiteral("0x") +
             (grouped ? Int64_To_Hex_Grouped(int64_t(wide), 16)
                      : QString::number(wide, 16).toUpper().rightJustified(16, QLatin1Char('0')));
    case T::Bin64:
      return QLatin1Char('b') + (grouped ? Int64_To_Bin_Grouped(wide, 64) : Int64_To_Bin(wide, 64));
    case T::UInt64:
      return grouped ? UInt64_To_Str_Grouped(wide) : QString::number(wide);
    case T::Double: {
      const double v = std::bit_cast<double>(wide);
      return grouped ? Float_To_Str_Grouped(v, Float_Dec_Place()) : Float_To_Str_Dot(v, Float_Dec_Place());
    }
    case T::Enum:
      return QLatin1Char('>') + (grouped ? Int_To_Str_Grouped(low) : QString::number(low)) + QLatin1Char('<');
    case T::MAC:
      return MAC_To_Str(low, high);
    case T::Temperature: {
      const double v = std::bit_cast<double>(wide);
      return grouped ? Float_To_Str_Grouped(v, 1) : Float_To_Str_Dot(v, 1);
    }
    case T::Second_Row:
      return QStringLiteral("Error INT64");
    case T::Second_Row_Double:
      return QStringLiteral("Error DOUBLE");
    default:
      return QStringLiteral("0");
  }
}

// Runs one parse step; a conversion error makes it false.
template <class F>
bool Step(F f) {
  // Only EConvertError is caught; any other exception leaves Step and its caller.
  try {
    f();
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

bool Starts_With_B(const QString& t) { return t.startsWith(QLatin1Char('b')); }
bool Starts_With_Minus(const QString& t) { return t.startsWith(QLatin1Char('-')); }

// Parses by type into the 64-bit value (types of one register use the low
// half). False when every step fails.
bool Parse_Value(const QString& t, int type, uint64_t& wide) {
  namespace T = Unit_Type_Code;
  // The type must already be normalised (Str_To_Value does it): a raw -2 would reach default and
  // be refused.
  switch (type) {
    case T::Int32:
    case T::Enum: {
      // Decimal, "$" and "0x" texts are all integer texts of the hexadecimal parser.
      int32_t v = 0;
      // The binary parser runs only when the hexadecimal one failed and the text starts with "b",
      // e.g. "b101" gives 5.
      const bool ok = Step([&] { v = Hex_Str_To_Int(t); }) ||
                      (Starts_With_B(t) && Step([&] { v = int32_t(Bin_Str_To_Int(t.mid(1))); }));
      // A negative value is kept as its 32-bit pattern; the high half stays 0.
      wide = uint32_t(v);
      return ok;
    }
    case T::Hex32:
    case T::Bin32:
    case T::UInt32: {
      uint32_t v = 0;
      // The signed parser is skipped for texts starting with "-", so "-1" cannot come in as
      // 0xFFFFFFFF through it.
      const bool ok = Step([&] { v = Str_To_UInt32(t); }) ||
                      (!Starts_With_Minus(t) && Step([&] { v = uint32_t(Hex_Str_To_Int(t)); })) ||
                      (Starts_With_B(t) && Step([&] { v = Bin_Str_To_Int(t.mid(1)); }));
      wide = v;
      return ok;
    }
    case T::Char4: {
      uint32_t v = 0;
      // Only the first four characters count, each reduced to its low byte; a byte outside
      // 0x20..0x7E becomes a space and missing bytes stay 0, so "AB" gives 0x4241. This case never
      // fails.
      for (int i = 0; i < std::min<int>(4, t.size()); ++i) {
        uint32_t byte = t.at(i).unicode() & 0xFFu;
        if (byte < 0x20 || byte > 0x7E) byte = 0x20;
        v |= byte << (8 * i);
      }
      wide = v;
      return true;
    }
    case T::IPv4: {
      uint32_t v = 0;
      const bool ok = Step([&] { v = Str_To_IPv4(t); });
      wide = v;
      return ok;
    }
    case T::Float: {
      double d = 0;
      if (!Step([&] { d = Str_To_Float_No_Spaces(t); })) return false;
      // Rounded to single precision; a value that rounds beyond the largest
      // single is refused rather than stored as infinity.
      constexpr double overflow = 0x1.ffffffp127;  // halfway between FLT_MAX and 2^128
      if (std::fabs(d) >= overflow) return false;
      float f = 0;
      // Values between FLT_MAX and the halfway point are set to FLT_MAX with their sign, the float
      // they round to.
      if (std::fabs(d) > double(FLT_MAX)) {
        f = d < 0 ? -FLT_MAX : FLT_MAX;
      } else {
        f = static_cast<float>(d);
      }
      // The single's bits fill the low half; the high half stays 0.
      wide = std::bit_cast<uint32_t>(f);
      return true;
    }
    case T::Int64: {
      int64_t v = 0;
      const bool ok = Step([&] { v = Hex_Str_To_Int64(t); }) ||
                      (Starts_With_B(t) && Step([&] { v = int64_t(Bin_Str_To_Int64(t.mid(1))); }));
      wide = uint64_t(v);
      return ok;
    }
    case T::Hex64:
    case T::Bin64:
    case T::UInt64: {
      uint64_t v = 0;
      const bool ok = Step([&] { v = Str_To_UInt64(t); }) ||
                      (!Starts_With_Minus(t) && Step([&] { v = uint64_t(Hex_Str_To_Int64(t)); })) ||
                      (Starts_With_B(t) && Step([&] { v = Bin_Str_To_Int64(t.mid(1)); }));
      wide = v;
      return ok;
    }
    case T::Double:
    case T::Temperature: {
      double d = 0;
      if (!Step([&] { d = Str_To_Float_No_Spaces(t); })) return false;
      // Double and Temperature keep all 64 bits of the double across both halves.
      wide = std::bit_cast<uint64_t>(d);
      return true;
    }
    case T::MAC: {
      QString hex = t;
      // "00:1A:2B:3C:4D:5E" becomes "001A2B3C4D5E". The "$" added below makes the parser read even
      // all-digit texts as hexadecimal, and at most 12 digits keep the value within 48 bits.
      hex.remove(QLatin1Char(':')).remove(QLatin1Char('-')).remove(QLatin1Char('.')).remove(QLatin1Char(' '));
      if (hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) hex.remove(0, 2);
      if (hex.startsWith(QLatin1Char('$'))) hex.remove(0, 1);
      if (hex.isEmpty() || hex.size() > 12) return false;  // a MAC address has 48 bits
      int64_t v = 0;
      const bool ok = Step([&] { v = Hex_Str_To_Int64(QLatin1Char('$') + hex); });
      wide = uint64_t(v);
      return ok;
    }
    default:
      return false;
  }
}

// A 64-bit integer against a limit that arrives as a double, exactly: the
// integer is never rounded to a double (near 2^62 doubles are 1024 apart).
// A NaN limit sets no bound.
constexpr double Two63 = 9223372036854775808.0;
constexpr double Two64 = 18446744073709551616.0;

// minimum = -5.5 ceils to -5: v = -6 is below, v = -5 is not. A minimum at or under -2^63 leaves
// no int64 below it; one at or over 2^63 puts every value below.
bool Below(int64_t v, double minimum) {
  if (std::isnan(minimum) || minimum <= -Two63) return false;
  if (minimum >= Two63) return true;
  return v < static_cast<int64_t>(std::ceil(minimum));
}
// A maximum under -2^63 puts every value above; maximum = 7.9 floors to 7, so 8 is above.
bool Above(int64_t v, double maximum) {
  if (std::isnan(maximum) || maximum >= Two63) return false;
  if (maximum < -Two63) return true;
  return v > static_cast<int64_t>(std::floor(maximum));
}
// No unsigned value is below a minimum of 0 or less; minimum = 0.5 ceils to 1, so 0 is below.
bool Below(uint64_t v, double minimum) {
  if (std::isnan(minimum) || minimum <= 0) return false;
  if (minimum >= Two64) return true;
  return v < static_cast<uint64_t>(std::ceil(minimum));
}
// A negative maximum puts every unsigned value above it.
bool Above(uint64_t v, double maximum) {
  if (std::isnan(maximum) || maximum >= Two64) return false;
  if (maximum < 0) return true;
  return v > static_cast<uint64_t>(std::floor(maximum));
}
// Values of one register and floating-point values compare as doubles, which
// hold every 32-bit integer exactly.
bool Below(double v, double minimum) { return !std::isnan(minimum) && v < minimum; }
bool Above(double v, double maximum) { return !std::isnan(maximum) && v > maximum; }

}  // namespace

// Out-of-range settings are clamped, e.g. 20 to 15 and -3 to 0.
void Set_Float_Dec_Place(int decimals) { g_float_dec_place.store(std::clamp(decimals, 0, 15)); }

int Float_Dec_Place() { return g_float_dec_place.load(); }

QString Value_To_Str(int32_t low, int32_t high, int type) { return Text_Form(low, high, type, false); }

QString Value_To_Str_Grouped(int32_t low, int32_t high, int type) { return Text_Form(low, high, type, true); }

bool Str_To_Value(const QString& text, int type, int32_t& low, int32_t& high, QString& normalised,
                  bool grouped) {
  // Cleared first so that every false return leaves 0, 0 and an empty text.
  low = 0;
  high = 0;
  normalised.clear();
  type = Normal_Type(type);
  QString t = text;
  // Spaces are dropped anywhere, so "12 345" reads as 12345; for Char4 they are kept as
  // characters.
  if (type != Unit_Type_Code::Char4) t.remove(QLatin1Char(' '));
  // An empty or all-space text is refused before any parser runs.
  if (t.isEmpty()) return false;
  uint64_t wide = 0;
  if (!Parse_Value(t, type, wide)) return false;
  low = int32_t(uint32_t(wide));
  high = int32_t(uint32_t(wide >> 32));
  // The text is made from the parsed value, so "0x1f" for Hex32 comes back as "0x0000001F".
  normalised = Text_Form(low, high, type, grouped);
  return true;
}

bool Check_Value_Range(const QString& text, int type, int32_t& low, int32_t& high, QString& normalised,
                       bool grouped, double minimum, double maximum, const T_Limits_64* exact) {
  namespace T = Unit_Type_Code;
  // Normalised here as well because the switch below and the Float/Double test need 254 and 255
  // rather than -2 and -1.
  type = Normal_Type(type);
  int32_t lo = 0, hi = 0;
  QString norm;
  low = 0;
  high = 0;
  normalised.clear();
  if (!Str_To_Value(text, type, lo, hi, norm, grouped)) {
    Show_Message_Dialog(QLatin1Char('\'') + text + QLatin1Char('\'') + Lang_Text(0, 27), TMsg_Kind::Error, Btn_OK,
                        TMsg_Result::OK);
    return false;
  }
  // A NaN maximum replaces both limits, even a given minimum, with the type's finite extremes, so
  // an infinite double is refused as over range.
  if ((type == T::Float || type == T::Double) && std::isnan(maximum)) {
    const double extreme = type == T::Float ? double(FLT_MAX) : DBL_MAX;
    minimum = -extreme;
    maximum = extreme;
  }
  const uint64_t wide = Wide(lo, hi);
  // The generic lambda picks the Below/Above overload by the argument's type: double, int64_t or
  // uint64_t.
  auto outside = [&](auto value) { return Below(value, minimum) || Above(value, maximum); };
  bool out_of_range = false;
  switch (type) {
    case T::Int32:
    case T::Enum:
      out_of_range = outside(double(lo));
      break;
    case T::Hex32:
    case T::Bin32:
    case T::UInt32:
      out_of_range = outside(double(uint32_t(lo)));
      break;
    case T::Float:
      out_of_range = outside(double(std::bit_cast<float>(uint32_t(lo))));
      break;
    case T::Int64:
      // The exact limits' patterns are read signed for Int64, and the doubles then appear only in
      // the message.
      out_of_range = exact ? int64_t(wide) < int64_t(exact->minimum) || int64_t(wide) > int64_t(exact->maximum)
                           : outside(int64_t(wide));
      break;
    case T::Hex64:
    case T::Bin64:
    case T::UInt64:
      out_of_range = exact ? wide < exact->minimum || wide > exact->maximum : outside(wide);
      break;
    case T::Double:
    case T::Temperature:
      out_of_range = outside(std::bit_cast<double>(wide));
      break;
    default:  // 3, 4 and 13 have no range
      break;
  }
  if (out_of_range) {
    // Only Float and Double limits are printed with the decimals setting; a 64-bit integer limit
    // above 2^53 is shown as its rounded double.
    const int decimals = (type == T::Float || type == T::Double) ? Float_Dec_Place() : 0;
    Show_Message_Dialog(QLatin1Char('\'') + text + QLatin1Char('\'') + Lang_Text(0, 28) + QLatin1String(" (") +
                            Float_To_Str_Dot(minimum, decimals) + QLatin1String(" .. ") +
                            Float_To_Str_Dot(maximum, decimals) + QLatin1String(")."),
                        TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
    return false;
  }
  low = lo;
  high = hi;
  normalised = norm;
  return true;
}

// Reads from the lowest byte and stops at the first zero byte: 0x00004241 gives "AB", and a zero
// lowest byte gives "" whatever follows.
QString Code4_To_Str(int32_t value) {
  QString out;
  const uint32_t v = uint32_t(value);
  for (int i = 0; i < 4; ++i) {
    const uint32_t byte = (v >> (8 * i)) & 0xFFu;
    if (byte == 0) break;
    out += QChar(ushort(byte));
  }
  return out;
}

// The 16 bytes are read as one run ending at the first zero byte, so a zero in values[0] hides the
// other three values; {-1, -1, -1, -1} gives "-".
QString Codes4_To_Str(const int32_t values[4]) {
  constexpr uint32_t spaces = 0x20202020u;
  uint32_t v[4];
  bool all_spaces = true;
  for (int i = 0; i < 4; ++i) {
    v[i] = values[i] == -1 ? spaces : uint32_t(values[i]);
    all_spaces = all_spaces && v[i] == spaces;
  }
  if (all_spaces) return QStringLiteral("-");
  QString out;
  for (int i = 0; i < 16; ++i) {
    const uint32_t byte = (v[i / 4] >> (8 * (i % 4))) & 0xFFu;
    if (byte == 0) break;
    out += byte >= 0x80 ? QLatin1Char('.') : QChar(ushort(byte));
  }
  return out;
}

// toUcs4 counts a character outside the Basic Multilingual Plane as one, which becomes ".";
// characters past 16 are dropped, and unused bytes stay zero, where Codes4_To_Str stops.
void Str_To_Codes4(const QString& text, int32_t values[4]) {
  uint32_t v[4] = {0, 0, 0, 0};
  const QVector<uint> chars = text.toUcs4();
  for (int i = 0; i < std::min<int>(16, chars.size()); ++i) {
    const uint32_t byte = chars[i] < 0x80 ? chars[i] : uint32_t('.');
    v[i / 4] |= byte << (8 * (i % 4));
  }
  for (int i = 0; i < 4; ++i) values[i] = int32_t(v[i]);
}

// Bits of high above its low 16 are masked off; low 0x2B3C4D5E and high 0x1A give "001A2B3C4D5E",
// which is then split into colon-separated pairs.
QString MAC_To_Str(int32_t low, int32_t high) {
  const QString hex =
      QString::number(Wide(low, high) & 0xFFFFFFFFFFFFull, 16).toUpper().rightJustified(12, QLatin1Char('0'));
  QString out;
  for (int i = 0; i < 12; i += 2) {
    if (i > 0) out += QLatin1Char(':');
    out += hex.mid(i, 2);
  }
  return out;
}
