// Number formatting and strict parsing. Runs under a German default locale
// (decimal comma) after a QCoreApplication exists, so every "." below proves
// the conversions ignore the locale.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "Konverzni_Funkce.h"

// Readable QString values in failure messages.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The message of the conversion error the call raises, or "<no error>".
QString Error_Of(const std::function<void()>& call) {
  // Only EConvertError is caught, so any other exception leaves the helper and fails the test
  // instead of being turned into a message; a normal return gives the sentinel text, which lets a
  // success be compared with EXPECT_EQ like any message.
  try {
    call();
  } catch (const EConvertError& e) {
    return e.Message();
  }
  return QStringLiteral("<no error>");
}

TEST(Locale, DefaultLocaleUsesComma) {
  // ASSERT, not EXPECT: without a comma locale the "." checks below would prove nothing, so the
  // test stops here.
  ASSERT_EQ(QLocale().decimalPoint(), QLatin1Char(','));
  // The locale-aware form gives "2,500" for the same value, in contrast with the conversion on the
  // next line.
  EXPECT_EQ(QLocale().toString(2.5, 'f', 3), QStringLiteral("2,500"));
  EXPECT_EQ(Float_To_Str_Dot(2.5, 3), QStringLiteral("2.500"));
  EXPECT_EQ(Float_To_Str_Grouped(-1234.5, 1), QStringLiteral("-1 234.5"));
  EXPECT_DOUBLE_EQ(Str_To_Float(QStringLiteral("2.5")), 2.5);
  // Str_To_Float reads both "." and "," as the decimal separator, so "2,5" and "2.5" give the same
  // 2.5.
  EXPECT_DOUBLE_EQ(Str_To_Float(QStringLiteral("2,5")), 2.5);
}

// ---- Formatting ----

TEST(Format, IntToStrPadded) {
  // Each row is a value, a digit width, a fill character and the expected text.
  struct Case {
    int32_t value;
    int width;
    QChar fill;
    const char* expected;
  } cases[] = {
      {7, 3, QLatin1Char('0'), "007"},
      {-5, 3, QLatin1Char('0'), "-005"},
      {-5, 2, QLatin1Char(' '), "- 5"},
      {123, 0, QLatin1Char('0'), "123"},
      {123, 5, QChar(0), "123"},
      {123, -4, QLatin1Char('0'), "123"},
      {12345, 3, QLatin1Char('0'), "12345"},
      {12345, 5, QLatin1Char('0'), "12345"},
      {std::numeric_limits<int32_t>::min(), 12, QLatin1Char('0'), "-002147483648"},
  };
  // Streaming the value and width into the failure message names the row that failed.
  for (const auto& c : cases)
    EXPECT_EQ(Int_To_Str_Padded(c.value, c.width, c.fill), QString::fromUtf8(c.expected)) << c.value << " " << c.width;
}

// Thousands are grouped with spaces from the right, and the minus sign stays outside the groups:
// -123 is "-123", never "- 123".
TEST(Format, DecimalGrouping) {
  EXPECT_EQ(Int_To_Str_Grouped(-123), QStringLiteral("-123"));
  EXPECT_EQ(Int_To_Str_Grouped(-123456), QStringLiteral("-123 456"));
  EXPECT_EQ(Int_To_Str_Grouped(1234), QStringLiteral("1 234"));
  EXPECT_EQ(Int_To_Str_Grouped(999), QStringLiteral("999"));
  EXPECT_EQ(Int_To_Str_Grouped(0), QStringLiteral("0"));
  // INT32_MIN has a magnitude one above INT32_MAX, so this row shows the digits come out whole for
  // it.
  EXPECT_EQ(Int_To_Str_Grouped(std::numeric_limits<int32_t>::min()), QStringLiteral("-2 147 483 648"));
  EXPECT_EQ(Int_To_Str_Grouped(std::numeric_limits<int32_t>::max()), QStringLiteral("2 147 483 647"));
  EXPECT_EQ(UInt_To_Str_Grouped(0xFFFFFFFFu), QStringLiteral("4 294 967 295"));
  EXPECT_EQ(UInt_To_Str_Grouped(100000u), QStringLiteral("100 000"));
  EXPECT_EQ(Int64_To_Str_Grouped(std::numeric_limits<int64_t>::min()), QStringLiteral("-9 223 372 036 854 775 808"));
  EXPECT_EQ(Int64_To_Str_Grouped(-1000), QStringLiteral("-1 000"));
  EXPECT_EQ(UInt64_To_Str_Grouped(~uint64_t(0)), QStringLiteral("18 446 744 073 709 551 615"));
}

// Hex digits are upper case, grouped by four from the right; a leftover digit forms a short first
// group, so 0x12345 with 5 digits is "1 2345".
TEST(Format, HexGrouping) {
  EXPECT_EQ(Int_To_Hex_Grouped(255, 8), QStringLiteral("0000 00FF"));
  EXPECT_EQ(Int_To_Hex_Grouped(255, 4), QStringLiteral("00FF"));
  EXPECT_EQ(Int_To_Hex_Grouped(255, 5), QStringLiteral("0 00FF"));
  // Exactly the requested digit count: higher digits are cut off.
  EXPECT_EQ(Int_To_Hex_Grouped(0x12345, 4), QStringLiteral("2345"));
  EXPECT_EQ(Int_To_Hex_Grouped(0x12345, 5), QStringLiteral("1 2345"));
  // A negative value shows its two's-complement bits: -1 with 8 digits is all F.
  EXPECT_EQ(Int_To_Hex_Grouped(-1, 8), QStringLiteral("FFFF FFFF"));
  EXPECT_EQ(Int_To_Hex_Grouped(-1, 2), QStringLiteral("FF"));
  // A digit count of 0 is clamped to 1, so only the lowest nibble of 0xAB, "B", is shown.
  EXPECT_EQ(Int_To_Hex_Grouped(0xAB, 0), QStringLiteral("B"));          // clamped to 1
  EXPECT_EQ(Int_To_Hex_Grouped(255, 40), QStringLiteral("0000 00FF"));  // clamped to 8
  EXPECT_EQ(Int64_To_Hex_Grouped(255, 16), QStringLiteral("0000 0000 0000 00FF"));
  EXPECT_EQ(Int64_To_Hex_Grouped(-1, 16), QStringLiteral("FFFF FFFF FFFF FFFF"));
  EXPECT_EQ(Int64_To_Hex_Grouped(0xABC, 12), QStringLiteral("0000 0000 0ABC"));
  EXPECT_EQ(Int64_To_Hex_Grouped(0xABC, 13), QStringLiteral("0 0000 0000 0ABC"));
  EXPECT_EQ(Int64_To_Hex_Grouped(1, 99), QStringLiteral("0000 0000 0000 0001"));  // clamped to 16
  // Twelve digits keep the low 48 bits: 0x123456789ABCDEF0 becomes "5678 9ABC DEF0".
  EXPECT_EQ(Int64_To_Hex_Grouped(0x123456789ABCDEF0, 12), QStringLiteral("5678 9ABC DEF0"));
  EXPECT_EQ(Int64_To_Hex_Grouped(-1, 5), QStringLiteral("F FFFF"));
  EXPECT_EQ(Int64_To_Hex_Grouped(0x1122334455, 1), QStringLiteral("5"));
}

// Int_To_Bin gives the lowest `digits` bits, highest first, with zeros kept; the grouped form uses
// groups of eight counted from the right, so 12 digits are "0000 00000101".
TEST(Format, Binary) {
  // uint32_t(-1) with 4 digits keeps only the low four bits, "1111".
  EXPECT_EQ(Int_To_Bin(uint32_t(-1), 4), QStringLiteral("1111"));
  EXPECT_EQ(Int_To_Bin(0x80000000u, 32), QStringLiteral("1") + QString(31, QLatin1Char('0')));
  // A width of 0 or below yields an empty string, not a single digit.
  EXPECT_EQ(Int_To_Bin(5, 0), QString());
  EXPECT_EQ(Int_To_Bin(5, -3), QString());
  EXPECT_EQ(Int_To_Bin(5, 40), Int_To_Bin(5, 32));  // clamped to the width of the type
  EXPECT_EQ(Int_To_Bin_Grouped(5, 32), QStringLiteral("00000000 00000000 00000000 00000101"));
  EXPECT_EQ(Int_To_Bin_Grouped(5, 12), QStringLiteral("0000 00000101"));
  EXPECT_EQ(Int_To_Bin_Grouped(5, 8), QStringLiteral("00000101"));
  EXPECT_EQ(Int64_To_Bin(0x8000000000000001ull, 64), QStringLiteral("1") + QString(62, QLatin1Char('0')) + "1");
  // 80 requested digits are clamped to the 64 bits of the type.
  EXPECT_EQ(Int64_To_Bin(0xFull, 80).size(), 64);
  EXPECT_EQ(Int64_To_Bin_Grouped(0x8000000000000001ull, 64),
            QStringLiteral("10000000 00000000 00000000 00000000 00000000 00000000 00000000 00000001"));
}

// A decimals count of zero or more gives fixed notation, rounded half away from zero (2.5 gives
// "3", -2.5 gives "-3"); a negative count gives the shortest form of at most 15 significant
// digits.
TEST(Format, FloatToStrDot) {
  const double inf = std::numeric_limits<double>::infinity();
  // Each row is a value, a decimals count and the exact expected text.
  struct Case {
    double value;
    int decimals;
    const char* expected;
  } cases[] = {
      {2.5, 3, "2.500"},
      {123.45, 2, "123.45"},
      {0.125, 2, "0.13"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.5, 0, "1"},
      {0.04, 0, "0"},
      {9.9999, 2, "10.00"},
      {999.9996, 3, "1000.000"},
      {0.1, 15, "0.100000000000000"},
      {123.456, 15, "123.456000000000000"},  // 15 significant digits, then zeros
      {5, 20, "5.000000000000000"},          // decimals clamped to 15
      {-0.0001, 0, "0"},                     // never "-0"
      {-1e-9, 0, "0"},
      {-0.0, 2, "0.00"},
      {-0.004, 2, "0.00"},
      {-10 - 1e-9, 0, "-10"},
      {255 + 1e-9, 0, "255"},
      {123456789012345.0, 1, "123456789012345.0"},
      {1e15, 2, "1E15"},  // from 1e15 on the general form
      {-3.4028234663852886e38, 4, "-3.40282346638529E38"},
      {DBL_MAX, 4, "1.79769313486231E308"},  // cut, so the text stays a valid double
      {0.1, -1, "0.1"},
      {1.0 / 3, -1, "0.333333333333333"},
      {-3.25, -1, "-3.25"},
      {1e20, -1, "1E20"},
      {1.5e-7, -1, "1.5E-7"},
      {0.00001, -1, "0.00001"},
      {0.000001, -1, "1E-6"},
      {123456789012345.0, -1, "123456789012345"},
      {1500000, -1, "1500000"},
      {-0.0, -1, "0"},
      {inf, 2, "INF"},
      {-inf, -1, "-INF"},
      {std::nan(""), 2, "NAN"},
  };
  // The value and the decimals count in the message name the failing row.
  for (const auto& c : cases)
    EXPECT_EQ(Float_To_Str_Dot(c.value, c.decimals), QString::fromLatin1(c.expected)) << c.value << " " << c.decimals;
}

// Only the integer part is grouped; the fraction, the exponent form and NAN are printed as
// Float_To_Str_Dot prints them.
TEST(Format, FloatToStrGrouped) {
  EXPECT_EQ(Float_To_Str_Grouped(-1234.5, 1), QStringLiteral("-1 234.5"));
  EXPECT_EQ(Float_To_Str_Grouped(123.45, 2), QStringLiteral("123.45"));
  EXPECT_EQ(Float_To_Str_Grouped(1234567.891, 2), QStringLiteral("1 234 567.89"));
  EXPECT_EQ(Float_To_Str_Grouped(-1234, 0), QStringLiteral("-1 234"));
  EXPECT_EQ(Float_To_Str_Grouped(123456, -1), QStringLiteral("123 456"));
  // 1e20 reaches the exponent form, so no grouping applies and the text is "1E20".
  EXPECT_EQ(Float_To_Str_Grouped(1e20, 2), QStringLiteral("1E20"));
  EXPECT_EQ(Float_To_Str_Grouped(std::nan(""), 2), QStringLiteral("NAN"));
}

// IPv4_To_Str takes the first octet from the lowest byte: 0x0100A8C0 splits into C0, A8, 00, 01,
// i.e. 192.168.0.1.
TEST(Format, SmallHelpers) {
  EXPECT_EQ(IPv4_To_Str(0x0100A8C0u), QStringLiteral("192.168.0.1"));
  EXPECT_EQ(IPv4_To_Str(0xFFFFFFFFu), QStringLiteral("255.255.255.255"));
  EXPECT_EQ(Swap_Bytes32(0x12345678u), 0x78563412u);
  // Any nonzero integer is true, and true converts back to -1, not 1.
  EXPECT_TRUE(Int_To_Bool(-7));
  EXPECT_FALSE(Int_To_Bool(0));
  EXPECT_EQ(Bool_To_Int(true), -1);
  EXPECT_EQ(Bool_To_Int(false), 0);
}

// ---- Parsing ----

struct Parse_Case {
  // The text handed to the parser.
  const char* text;
  bool ok;
  // The result is converted to uint64_t, so a signed result is sign-extended: an int32_t -1
  // arrives as all 64 bits set, which is why rows write uint64_t(int64_t(-1)).
  uint64_t value;       // the result's bits when ok
  // The exact text of the EConvertError; nullptr in the rows that succeed.
  const char* message;  // the exact message when not ok
};

// Works for any parser taking a QString and returning an integer type; `name` goes into each
// message because several parsers share this runner.
template <class F>
void Run_Cases(const char* name, F parse, std::initializer_list<Parse_Case> cases) {
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    if (c.ok) {
      // `got` stays 0 if the call throws; the error check above it already reports that case.
      uint64_t got = 0;
      EXPECT_EQ(Error_Of([&] { got = uint64_t(parse(text)); }), QStringLiteral("<no error>")) << name << " " << c.text;
      EXPECT_EQ(got, c.value) << name << " " << c.text;
    } else {
      // A failing row must raise exactly the given message; a wrong message or no error at all
      // both fail here.
      EXPECT_EQ(Error_Of([&] { parse(text); }), QString::fromUtf8(c.message)) << name << " " << c.text;
    }
  }
}

// Leading spaces, '+', and "0x" or "$" prefixes are accepted, trailing spaces are not; a number
// outside the unsigned 32-bit range gets the "unsigned" message, while letters, a fraction and a
// decimal beyond 64 bits get the general one.
TEST(Parse, StrToUInt32) {
  Run_Cases("Str_To_UInt32", Str_To_UInt32,
            {
                {"0", true, 0, nullptr},
                {"4294967295", true, 4294967295u, nullptr},
                {"0x10", true, 16, nullptr},
                {"$FFFFFFFF", true, 4294967295u, nullptr},
                {"  12", true, 12, nullptr},
                {"+5", true, 5, nullptr},
                {"4294967296", false, 0, "'4294967296' is not valid unsigned integer value."},
                {"-1", false, 0, "'-1' is not valid unsigned integer value."},
                {"$FFFFFFFFFFFFFFFF", false, 0, "'$FFFFFFFFFFFFFFFF' is not valid unsigned integer value."},
                {"abc", false, 0, "'abc' is not a valid integer value"},
                {"", false, 0, "'' is not a valid integer value"},
                {"12 ", false, 0, "'12 ' is not a valid integer value"},
                {"1.5", false, 0, "'1.5' is not a valid integer value"},
                {"99999999999999999999", false, 0, "'99999999999999999999' is not a valid integer value"},
            });
}

// Spaces are trimmed at both ends, and the message quotes the trimmed text without its '+' sign: "
// +7x " is reported as '7x' and "+" as ''. No hex prefix is accepted.
TEST(Parse, StrToUInt64) {
  Run_Cases("Str_To_UInt64", Str_To_UInt64,
            {
                {"+42", true, 42, nullptr},
                {" 42 ", true, 42, nullptr},
                {"007", true, 7, nullptr},
                {"18446744073709551615", true, ~uint64_t(0), nullptr},
                {"18446744073709551616", false, 0, "'18446744073709551616' is not valid unsigned long integer value."},
                // 3e18 x 10 wraps to a number above the partial value
                {"30000000000000000000", false, 0, "'30000000000000000000' is not valid unsigned long integer value."},
                {"", false, 0, "'' is not valid unsigned long integer value."},
                {"+", false, 0, "'' is not valid unsigned long integer value."},
                {" +7x ", false, 0, "'7x' is not valid unsigned long integer value."},
                {"-1", false, 0, "'-1' is not valid unsigned long integer value."},
                {"0x10", false, 0, "'0x10' is not valid unsigned long integer value."},
                {"1 000", false, 0, "'1 000' is not valid unsigned long integer value."},
            });
}

// Without a prefix the digits are decimal ("12" is twelve, "FF" is refused); "$", "0x", "0X", "x"
// or "X" selects hex, after optional leading spaces and one '-'. Hex text may use all 32 bits as a
// bit pattern, but decimal text must fit int32_t.
TEST(Parse, HexStrToInt) {
  const std::initializer_list<Parse_Case> hex32 = {
                {"0xFFFFFFFF", true, uint64_t(int64_t(-1)), nullptr},
                {"12", true, 12, nullptr},
                {"$7fffffff", true, 0x7FFFFFFF, nullptr},
                {"x10", true, 16, nullptr},
                {"X10", true, 16, nullptr},
                {"0X1f", true, 31, nullptr},
                {"  -$10", true, uint64_t(int64_t(-16)), nullptr},
                {"-$80000000", true, uint64_t(int64_t(INT32_MIN)), nullptr},
                {"2147483647", true, 2147483647, nullptr},
                {"-2147483648", true, uint64_t(int64_t(INT32_MIN)), nullptr},
                {"0x00000001", true, 1, nullptr},
                {"12a", false, 0, "'12a' is not valid hexadecimal value."},
                {"2147483648", false, 0, "'2147483648' is not valid hexadecimal value."},
                {"-2147483649", false, 0, "'-2147483649' is not valid hexadecimal value."},
                {"0x123456789", false, 0, "'0x123456789' is not valid hexadecimal value."},
                {"0x", false, 0, "'0x' is not valid hexadecimal value."},
                {"$", false, 0, "'$' is not valid hexadecimal value."},
                {"", false, 0, "'' is not valid hexadecimal value."},
                {"-", false, 0, "'-' is not valid hexadecimal value."},
                {"1 ", false, 0, "'1 ' is not valid hexadecimal value."},
                {"0x-1", false, 0, "'0x-1' is not valid hexadecimal value."},
                {"--1", false, 0, "'--1' is not valid hexadecimal value."},
                {"0x1G", false, 0, "'0x1G' is not valid hexadecimal value."},
                {"FF", false, 0, "'FF' is not valid hexadecimal value."},
            };
  // The same table serves the raising parser here and the non-raising form below.
  Run_Cases("Hex_Str_To_Int", Hex_Str_To_Int, hex32);
  // The form that does not raise accepts exactly the same texts.
  for (const auto& c : hex32) {
    // Preset to 77 so that a refused text leaves it unchanged, which the check after the call
    // verifies.
    int32_t v = 77;
    EXPECT_EQ(Try_Hex_Str_To_Int(QString::fromUtf8(c.text), v), c.ok) << c.text;
    // Both sides are cut to 32 bits to match the int32_t output.
    EXPECT_EQ(uint32_t(v), c.ok ? uint32_t(c.value) : 77u) << c.text;
  }
  // The same rules at 64 bits: hex may use all 64 bits, decimal must fit int64_t.
  Run_Cases("Hex_Str_To_Int64", Hex_Str_To_Int64,
            {
                {"0xFFFFFFFFFFFFFFFF", true, ~uint64_t(0), nullptr},
                {"9223372036854775807", true, 0x7FFFFFFFFFFFFFFFull, nullptr},
                {"-9223372036854775808", true, 0x8000000000000000ull, nullptr},
                {"$8000000000000000", true, 0x8000000000000000ull, nullptr},
                {"0xFFFFFFFF", true, 0xFFFFFFFFull, nullptr},
                {"9223372036854775808", false, 0, "'9223372036854775808' is not valid hexadecimal value."},
                {"0x10000000000000000", false, 0, "'0x10000000000000000' is not valid hexadecimal value."},
            });
}

// Whitespace anywhere, tabs included, is skipped, an empty text is 0, and at most 32 digits are
// read, leading zeros included, so 33 digits fail even when the value would fit.
TEST(Parse, Binary) {
  Run_Cases("Bin_Str_To_Int", Bin_Str_To_Int,
            {
                {"1010 0101", true, 165, nullptr},
                {"", true, 0, nullptr},
                {"\t1 1 ", true, 3, nullptr},
                {"10000000000000000000000000000000", true, 0x80000000u, nullptr},
                {"00000000 00000000 00000000 00000101", true, 5, nullptr},
                {"102", false, 0, "'102' is not valid binary value."},
                {"b101", false, 0, "'b101' is not valid binary value."},
                // more digits than the width is invalid, also leading zeros
                {"100000000000000000000000000000000", false, 0,
                 "'100000000000000000000000000000000' is not valid binary value."},
                {"000000000000000000000000000000001", false, 0,
                 "'000000000000000000000000000000001' is not valid binary value."},
            });
  // 64 digits are the most the 64-bit form reads; one more zero is refused.
  const QString one_63 = QStringLiteral("1") + QString(63, QLatin1Char('0'));
  EXPECT_EQ(Bin_Str_To_Int64(one_63), 0x8000000000000000ull);
  EXPECT_EQ(Error_Of([&] { Bin_Str_To_Int64(one_63 + "0"); }),
            QLatin1Char('\'') + one_63 + "0' is not valid binary value.");
}

// Dec_Str_To_Int reports failure by its result instead of raising, and reads only an optional sign
// and decimal digits that fit int32_t: no spaces, prefixes or fraction.
TEST(Parse, DecStrToInt) {
  const struct {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"0", true, 0},
      {"+7", true, 7},
      {"-12", true, -12},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      // out of range, not a plain decimal text
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"0x10", false, 0},
      {"$10", false, 0},
      {"1.0", false, 0},
      {"--1", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Preset to 55 so the check can see that a refused text leaves the output unwritten.
    int32_t v = 55;
    EXPECT_EQ(Dec_Str_To_Int(QString::fromLatin1(c.text), v), c.ok);
    EXPECT_EQ(v, c.ok ? c.value : 55);  // untouched on failure
  }
}

// Each row gives the text, whether it parses, the exact double and, when it fails, the message.
TEST(Parse, StrToFloat) {
  struct Case {
    const char* text;
    bool ok;
    double value;
    const char* message;
  } cases[] = {
      {"1,5", true, 1.5, nullptr},
      {"  -2.5e3", true, -2500, nullptr},
      {"+.5", true, 0.5, nullptr},
      {"5.", true, 5, nullptr},
      {"1E-2", true, 0.01, nullptr},
      {"1e-400", true, 0, nullptr},  // underflow gives zero
      {"1e308", true, 1e308, nullptr},
      {"1.7976931348623157e308", true, DBL_MAX, nullptr},
      {"1.79769313486231E308", true, 1.79769313486231e308, nullptr},
      {"1e400", false, 0, "'1e400' is not valid numeric value."},
      {"-1.8e308", false, 0, "'-1.8e308' is not valid numeric value."},
      {"1,5,3", false, 0, "'1.5.3' is not valid numeric value."},
      {"abc", false, 0, "'abc' is not valid numeric value."},
      {"", false, 0, "'' is not valid numeric value."},
      {".", false, 0, "'.' is not valid numeric value."},
      {"-", false, 0, "'-' is not valid numeric value."},
      {"1e", false, 0, "'1e' is not valid numeric value."},
      {"1e+", false, 0, "'1e+' is not valid numeric value."},
      {"inf", false, 0, "'inf' is not valid numeric value."},
      {"nan", false, 0, "'nan' is not valid numeric value."},
      {"1.5 ", false, 0, "'1.5 ' is not valid numeric value."},
      {"0x10", false, 0, "'0x10' is not valid numeric value."},
      {"1 000", false, 0, "'1 000' is not valid numeric value."},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    if (c.ok) {
      // Starting at -1 makes an unwritten result differ from a correct 0, as in the underflow row.
      double got = -1;
      EXPECT_EQ(Error_Of([&] { got = Str_To_Float(text); }), QStringLiteral("<no error>")) << c.text;
      // Exact equality, not a tolerance: the parser must return the nearest double, DBL_MAX
      // included.
      EXPECT_EQ(got, c.value) << c.text;
    } else {
      EXPECT_EQ(Error_Of([&] { Str_To_Float(text); }), QString::fromUtf8(c.message)) << c.text;
    }
  }
  // Every space is removed first, even between the sign and the digits, and the error quotes the
  // text without them.
  EXPECT_EQ(Str_To_Float_No_Spaces(QStringLiteral("1 234,5")), 1234.5);
  EXPECT_EQ(Str_To_Float_No_Spaces(QStringLiteral(" - 1 ")), -1);
  EXPECT_EQ(Error_Of([] { Str_To_Float_No_Spaces(QStringLiteral("1 2x")); }),
            QStringLiteral("'12x' is not valid numeric value."));
}

// The result uses the byte order of IPv4_To_Str. One to four parts are read, each in hex (0x),
// octal (leading 0) or decimal; the last part fills the bytes left, so in "1.2.772" 772 = 0x0304
// takes the top two bytes.
TEST(Parse, StrToIPv4) {
  Run_Cases("Str_To_IPv4", Str_To_IPv4,
            {
                {"192.168.0.1", true, 0x0100A8C0u, nullptr},
                {"0.0.0.0", true, 0, nullptr},
                {"10.0.0.255", true, 0xFF00000Au, nullptr},
                {"1.2.3", true, 0x03000201u, nullptr},        // last number fills 16 bits
                {"1.2.772", true, 0x04030201u, nullptr},      // 772 = 0x0304
                {"0x7f.1", true, 0x0100007Fu, nullptr},       // 127.0.0.1
                {"010.0.0.1", true, 0x01000008u, nullptr},    // octal
                {"2130706433", true, 0x0100007Fu, nullptr},   // one 32-bit number
                {"255.255.255.255", false, 0, "'255.255.255.255' is not valid IPv4 address."},
                {"0xFFFFFFFF", false, 0, "'0xFFFFFFFF' is not valid IPv4 address."},
                {"256.1.1.1", false, 0, "'256.1.1.1' is not valid IPv4 address."},
                {"1.2.3.256", false, 0, "'1.2.3.256' is not valid IPv4 address."},
                {"1.2.65536", false, 0, "'1.2.65536' is not valid IPv4 address."},
                {"4294967296", false, 0, "'4294967296' is not valid IPv4 address."},
                {"1.2.3.4.5", false, 0, "'1.2.3.4.5' is not valid IPv4 address."},
                {"1..2", false, 0, "'1..2' is not valid IPv4 address."},
                {"1.2.3.", false, 0, "'1.2.3.' is not valid IPv4 address."},
                {"", false, 0, "'' is not valid IPv4 address."},
                {"1.2.3.4 ", false, 0, "'1.2.3.4 ' is not valid IPv4 address."},
                {"08.1.1.1", false, 0, "'08.1.1.1' is not valid IPv4 address."},
                {"a.b.c.d", false, 0, "'a.b.c.d' is not valid IPv4 address."},
                {"1.2.3.-4", false, 0, "'1.2.3.-4' is not valid IPv4 address."},
                {"1.2.3.\xC2\xB2", false, 0, "'1.2.3.\xC2\xB2' is not valid IPv4 address."},
            });
}

// ---- Round trips ----

TEST(RoundTrip, GroupedFormatsParseBack) {
  // A fixed seed makes every failing value reproducible.
  std::mt19937_64 rng(20261214);
  for (int i = 0; i < 2000; ++i) {
    const uint64_t r = rng();
    // The low 32 bits of the draw, read as signed, so negative values are covered as well.
    const int32_t v32 = int32_t(uint32_t(r));
    const int64_t v64 = int64_t(r);
    const auto no_spaces = [](QString s) { return s.remove(QLatin1Char(' ')); };
    // Hex_Str_To_Int reads plain digits as decimal, so the grouped decimal text parses back once
    // its spaces are removed.
    ASSERT_EQ(Hex_Str_To_Int(no_spaces(Int_To_Str_Grouped(v32))), v32);
    ASSERT_EQ(Str_To_UInt32(no_spaces(UInt_To_Str_Grouped(uint32_t(v32)))), uint32_t(v32));
    ASSERT_EQ(Hex_Str_To_Int64(no_spaces(Int64_To_Str_Grouped(v64))), v64);
    ASSERT_EQ(Str_To_UInt64(no_spaces(UInt64_To_Str_Grouped(r))), r);
    // Eight hex digits behind "$" give the whole bit pattern back, negative values included.
    ASSERT_EQ(Hex_Str_To_Int("$" + no_spaces(Int_To_Hex_Grouped(v32, 8))), v32);
    ASSERT_EQ(Hex_Str_To_Int64("0x" + no_spaces(Int64_To_Hex_Grouped(v64, 16))), v64);
    // The binary parser skips spaces itself, so the grouped text is passed as it is.
    ASSERT_EQ(Bin_Str_To_Int(Int_To_Bin_Grouped(uint32_t(v32), 32)), uint32_t(v32));
    ASSERT_EQ(Bin_Str_To_Int64(Int64_To_Bin_Grouped(r, 64)), r);
    ASSERT_EQ(Str_To_IPv4(IPv4_To_Str(uint32_t(v32) & 0x7FFFFFFFu)), uint32_t(v32) & 0x7FFFFFFFu);
  }
}

// Values of magnitude up to about 1e301 and down to about 1e-300 go through the shortest form with
// a negative decimals count.
TEST(RoundTrip, FloatTextsKeepFifteenDigits) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-300, 300);
  for (int i = 0; i < 2000; ++i) {
    // A mantissa in (-10, 10) times a power of ten from -300 to 300 stays inside the double range:
    // the largest is below 10 × 1e300.
    const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
    const QString text = Float_To_Str_Dot(v, -1);
    double back = 0;
    ASSERT_EQ(Error_Of([&] { back = Str_To_Float(text); }), QStringLiteral("<no error>")) << text.toStdString();
    // Fifteen significant digits put the text within about 5e-15 of the value relative to its
    // size, so a relative 1e-14 bounds the error.
    ASSERT_NEAR(back, v, std::fabs(v) * 1e-14) << text.toStdString();
    // Printing the value read back gives the same text, so the 15-digit form does not change on a
    // second round trip.
    ASSERT_EQ(Float_To_Str_Dot(back, -1), text);
    // The grouped form reads back once its spaces are gone.
    ASSERT_EQ(Str_To_Float_No_Spaces(Float_To_Str_Grouped(v, 3)), Str_To_Float(Float_To_Str_Dot(v, 3)));
  }
}

}  // namespace

#include "Comma_Locale_Main.h"
