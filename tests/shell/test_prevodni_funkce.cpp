// Register values to texts and back by value type, and the range check with
// its message box. Runs under a German default locale (decimal comma).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <limits>
#include <random>

#include "Funkce_Jazyku.h"
#include "Prevodni_Funkce.h"
#include "Recording_Sink.h"

// Readable QString values in failure messages.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

namespace T = Unit_Type_Code;

// Low and High split a 64-bit value into the two signed 32-bit words that the conversion functions
// take. For example, 0x0000001A2B3C4D5E gives low 0x2B3C4D5E and high 0x1A.
int32_t Low(uint64_t wide) { return int32_t(uint32_t(wide)); }
int32_t High(uint64_t wide) { return int32_t(uint32_t(wide >> 32)); }
// Float_Bits and Double_Bits return raw IEEE bit patterns. Float cases keep the bits in the low
// word, and double cases spread them over both words through Low and High.
int32_t Float_Bits(float f) { return std::bit_cast<int32_t>(f); }
uint64_t Double_Bits(double d) { return std::bit_cast<uint64_t>(d); }

// Set_Float_Dec_Place is global state, so every test starts and ends at 4 places. Without the
// reset, one test's setting would change the "1.5000"-style expectations of the next.
class Prevodni : public ::testing::Test {
 protected:
  void SetUp() override { Set_Float_Dec_Place(4); }
  void TearDown() override { Set_Float_Dec_Place(4); }
};

// The setting is clamped to 0..15: -3 reads back as 0 and 20 as 15. With 2 places, 1.5f prints as
// "1.50", and the high word is not used for a Float.
TEST_F(Prevodni, FloatDecPlaceIsClamped) {
  EXPECT_EQ(Float_Dec_Place(), 4);
  Set_Float_Dec_Place(-3);
  EXPECT_EQ(Float_Dec_Place(), 0);
  Set_Float_Dec_Place(20);
  EXPECT_EQ(Float_Dec_Place(), 15);
  Set_Float_Dec_Place(2);
  EXPECT_EQ(Value_To_Str(Float_Bits(1.5f), 0, T::Float), QStringLiteral("1.50"));
}

// One value per type, with plain and grouped text. Decimal integers group in threes and
// hexadecimal in fours after "0x". Binary groups in eights after "b". Float and Double group only
// the integer part. Char4, IPv4 and MAC never change. Char4 and IPv4 read bytes low first:
// 0x0100A8C0 is 192.168.0.1.
TEST_F(Prevodni, ValueToStrEveryType) {
  // i64 is -1234567890123 as a two's complement word, and d1234 holds the bits of 1234.5; both are
  // split with Low and High in the table.
  const uint64_t i64 = uint64_t(int64_t(-1234567890123));
  const uint64_t d1234 = Double_Bits(1234.5);
  struct Case {
    int32_t low, high;
    int type;
    const char* plain;
    const char* grouped;
  } cases[] = {
      {-1234567, 0, T::Int32, "-1234567", "-1 234 567"},
      {65535, 0, T::Hex32, "0x0000FFFF", "0x0000 FFFF"},
      {-1, 0, T::Hex32, "0xFFFFFFFF", "0xFFFF FFFF"},
      {5, 0, T::Bin32, "b00000000000000000000000000000101", "b00000000 00000000 00000000 00000101"},
      {0x4241, 0, T::Char4, "AB", "AB"},
      {0x44434241, 0, T::Char4, "ABCD", "ABCD"},
      {0x0100A8C0, 0, T::IPv4, "192.168.0.1", "192.168.0.1"},
      {-1, 0, T::UInt32, "4294967295", "4 294 967 295"},
      {Float_Bits(1.5f), 0, T::Float, "1.5000", "1.5000"},
      {Float_Bits(-12345.5f), 0, T::Float, "-12345.5000", "-12 345.5000"},
      {Low(i64), High(i64), T::Int64, "-1234567890123", "-1 234 567 890 123"},
      {0xFFFF, 0, T::Hex64, "0x000000000000FFFF", "0x0000 0000 0000 FFFF"},
      {1, INT32_MIN, T::Bin64, "b1000000000000000000000000000000000000000000000000000000000000001",
       "b10000000 00000000 00000000 00000000 00000000 00000000 00000000 00000001"},
      {-1, -1, T::UInt64, "18446744073709551615", "18 446 744 073 709 551 615"},
      {Low(d1234), High(d1234), T::Double, "1234.5000", "1 234.5000"},
      {5, 0, T::Enum, ">5<", ">5<"},
      {-1234567, 0, T::Enum, ">-1234567<", ">-1 234 567<"},
      {0x2B3C4D5E, 0x001A, T::MAC, "00:1A:2B:3C:4D:5E", "00:1A:2B:3C:4D:5E"},
      {0x2B3C4D5E, int32_t(0xFFFF001A), T::MAC, "00:1A:2B:3C:4D:5E", "00:1A:2B:3C:4D:5E"},  // low 48 bits
      {Low(Double_Bits(21.25)), High(Double_Bits(21.25)), T::Temperature, "21.3", "21.3"},
      {Low(Double_Bits(-1234.56)), High(Double_Bits(-1234.56)), T::Temperature, "-1234.6", "-1 234.6"},
      {1, 2, T::Second_Row, "Error INT64", "Error INT64"},
      {1, 2, -2, "Error INT64", "Error INT64"},
      {1, 2, T::Second_Row_Double, "Error DOUBLE", "Error DOUBLE"},
      {1, 2, -1, "Error DOUBLE", "Error DOUBLE"},
      {1, 2, 20, "0", "0"},
      {1, 2, 256, "0", "0"},
      {1, 2, -3, "0", "0"},
  };
  // Both formatters are checked for each row, and the type code is printed on failure so the row
  // can be found.
  for (const auto& c : cases) {
    EXPECT_EQ(Value_To_Str(c.low, c.high, c.type), QString::fromUtf8(c.plain)) << "type " << c.type;
    EXPECT_EQ(Value_To_Str_Grouped(c.low, c.high, c.type), QString::fromUtf8(c.grouped)) << "type " << c.type;
  }
  // MAC_To_Str takes the low word then the high word, like the MAC rows, and prints the lowest 48
  // bits as six colon-separated hex bytes.
  EXPECT_EQ(MAC_To_Str(0x2B3C4D5E, 0x001A), QStringLiteral("00:1A:2B:3C:4D:5E"));
}

// Str_To_Value accepts spaces anywhere and "$" or "0x" for hex. It also accepts "b" for binary and
// a decimal comma. A leading "-" works on Int32 and Int64 but is rejected on UInt32, UInt64 and
// Hex32. Each type rejects values outside its width: 2147483648 fails for Int32, a 33-digit binary
// fails for Bin32, and 1e309 fails for Double.
TEST_F(Prevodni, StrToValueCases) {
  // FLT_MAX's bits go in the low word with a zero high word, which is what a successful Float
  // parse must produce.
  const uint64_t flt_max = uint32_t(Float_Bits(FLT_MAX));
  struct Case {
    const char* text;
    int type;
    bool ok;
    uint64_t wide;
    const char* plain;  // normalised text, grouped flag off
  } cases[] = {
      {"12 34", T::Int32, true, 1234, "1234"},
      {"$FF", T::Int32, true, 255, "255"},
      {"-0x10", T::Int32, true, uint32_t(-16), "-16"},
      {"b11111111111111111111111111111111", T::Int32, true, 0xFFFFFFFFu, "-1"},
      {"-2147483648", T::Int32, true, 0x80000000u, "-2147483648"},
      {"2147483648", T::Int32, false, 0, ""},
      {"abc", T::Int32, false, 0, ""},
      {"", T::Int32, false, 0, ""},
      {"   ", T::Int32, false, 0, ""},
      {"7", T::Enum, true, 7, ">7<"},
      {"0x10", T::UInt32, true, 16, "16"},
      {"-1", T::UInt32, false, 0, ""},  // no hexadecimal attempt after "-"
      {"-0x1", T::Hex32, false, 0, ""},
      {"b101", T::Hex32, true, 5, "0x00000005"},
      {"0xFFFFFFFF", T::Hex32, true, 0xFFFFFFFFu, "0xFFFFFFFF"},
      {"4294967296", T::UInt32, false, 0, ""},
      {"b1 0", T::Bin32, true, 2, "b00000000000000000000000000000010"},
      {"b100000000000000000000000000000000", T::Bin32, false, 0, ""},  // 33 digits
      {"AB", T::Char4, true, 0x4241, "AB"},
      {"A  B", T::Char4, true, 0x42202041, "A  B"},
      {"ABCDE", T::Char4, true, 0x44434241, "ABCD"},
      {"\tA", T::Char4, true, 0x4120, " A"},
      {"\xC3\xA9", T::Char4, true, 0x20, " "},  // 0xE9 is outside 0x20..0x7E
      {"192.168.0.1", T::IPv4, true, 0x0100A8C0, "192.168.0.1"},
      {"255.255.255.255", T::IPv4, false, 0, ""},
      {"1,5", T::Float, true, uint32_t(Float_Bits(1.5f)), "1.5000"},
      {"3.4028235e38", T::Float, true, flt_max, "3.40282346638529E38"},
      {"3.5e38", T::Float, false, 0, ""},
      {"-1e39", T::Float, false, 0, ""},
      {"1e-50", T::Float, true, 0, "0.0000"},
      {"-9223372036854775808", T::Int64, true, 0x8000000000000000ull, "-9223372036854775808"},
      {"$FFFFFFFFFFFFFFFF", T::Int64, true, ~uint64_t(0), "-1"},
      {"b1", T::Int64, true, 1, "1"},
      {"0x0000 0000 0000 FFFF", T::Hex64, true, 0xFFFF, "0x000000000000FFFF"},
      {"b1000000000000000000000000000000000000000000000000000000000000000", T::Bin64, true,
       0x8000000000000000ull, "b1000000000000000000000000000000000000000000000000000000000000000"},
      {"18446744073709551615", T::UInt64, true, ~uint64_t(0), "18446744073709551615"},
      {"18446744073709551616", T::UInt64, false, 0, ""},
      {"-1", T::UInt64, false, 0, ""},
      {"1 234,5", T::Double, true, Double_Bits(1234.5), "1234.5000"},
      {"1e308", T::Double, true, Double_Bits(1e308), nullptr},
      {"1e309", T::Double, false, 0, ""},
      {"21,25", T::Temperature, true, Double_Bits(21.25), "21.3"},
      {"00-1a-2b-3c-4d-5e", T::MAC, true, 0x001A2B3C4D5Eull, "00:1A:2B:3C:4D:5E"},
      {"0x001A2B3C4D5E", T::MAC, true, 0x001A2B3C4D5Eull, "00:1A:2B:3C:4D:5E"},
      {"$00.1a.2b.3c.4d.5e", T::MAC, true, 0x001A2B3C4D5Eull, "00:1A:2B:3C:4D:5E"},
      {"AABBCCDDEEFF", T::MAC, true, 0xAABBCCDDEEFFull, "AA:BB:CC:DD:EE:FF"},
      {"1A", T::MAC, true, 0x1A, "00:00:00:00:00:1A"},
      {"11:22:33:44:55:66:77", T::MAC, false, 0, ""},  // more than 12 digits
      {"0001A2B3C4D5E", T::MAC, false, 0, ""},
      {"G0:00", T::MAC, false, 0, ""},
      {"::", T::MAC, false, 0, ""},
      {"+1A", T::MAC, false, 0, ""},
      {"5", T::Second_Row, false, 0, ""},
      {"5", -1, false, 0, ""},
      {"5", 20, false, 0, ""},
  };
  for (const auto& c : cases) {
    // Outputs start at 77 and "old" so the checks prove they are overwritten. The failing rows
    // expect wide 0 and an empty text, so a failed parse clears low, high and the normalised text.
    int32_t low = 77, high = 77;
    QString norm = QStringLiteral("old");
    // The last argument false asks for the normalised text without digit grouping.
    const bool ok = Str_To_Value(QString::fromUtf8(c.text), c.type, low, high, norm, false);
    ASSERT_EQ(ok, c.ok) << c.text << " type " << c.type;
    EXPECT_EQ(uint32_t(low), uint32_t(c.wide)) << c.text;
    EXPECT_EQ(uint32_t(high), uint32_t(c.wide >> 32)) << c.text;
    // A null plain skips the text check. Only 1e308 uses this: its value is checked, and its text
    // still has to match Value_To_Str below.
    if (c.plain) {
      EXPECT_EQ(norm, QString::fromUtf8(c.plain)) << c.text;
    }
    // On success the normalised text must be exactly what Value_To_Str prints for the parsed
    // words, so parsing then formatting agree.
    if (ok) {
      EXPECT_EQ(norm, Value_To_Str(low, high, c.type)) << c.text;
    }
  }
  // With the grouped flag true the normalised text comes back grouped: "1234567" gives "1 234
  // 567".
  int32_t low = 0, high = 0;
  QString norm;
  ASSERT_TRUE(Str_To_Value(QStringLiteral("1234567"), T::Int32, low, high, norm, true));
  EXPECT_EQ(norm, QStringLiteral("1 234 567"));
}

// Every type: text form -> parse -> the same text and (exact types) the same value.
TEST_F(Prevodni, NormalisationIsIdempotent) {
  // A fixed seed of 3 makes the 400 random values per type the same on every run.
  std::mt19937_64 rng(3);
  const int types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14};
  for (int type : types) {
    for (int i = 0; i < 400; ++i) {
      uint64_t wide = rng();
      switch (type) {
        // Char4 gets four printable bytes, since 0x20 + rng() % 0x5F lies in 0x20..0x7E. Every
        // third value is cut to two bytes, so a zero byte ends the text.
        case T::Char4:  // printable bytes, cut at a random zero byte
          wide = 0;
          for (int b = 0; b < 4; ++b) wide |= uint64_t(0x20 + rng() % 0x5F) << (8 * b);
          if (i % 3 == 0) wide &= 0xFFFF;
          break;
        case T::IPv4:
          if (uint32_t(wide) == 0xFFFFFFFFu) wide = 0;
          break;
        // A non-finite float or double has no accepted text, so it is replaced by a fixed finite
        // value. The first two doubles are forced to DBL_MAX and -DBL_MAX to test the ends of the
        // range.
        case T::Float: {
          float f = std::bit_cast<float>(uint32_t(wide));
          if (!std::isfinite(f)) f = 1.0f;
          wide = std::bit_cast<uint32_t>(f);
          break;
        }
        case T::Double:
        case T::Temperature: {
          double d = std::bit_cast<double>(wide);
          if (!std::isfinite(d)) d = -2.5;
          if (i == 0) d = DBL_MAX;
          if (i == 1) d = -DBL_MAX;
          wide = std::bit_cast<uint64_t>(d);
          break;
        }
        // Formatting ignores the upper 16 bits of a MAC (the 0xFFFF001A row), so they are cleared
        // before the value is compared with the parsed one.
        case T::MAC:
          wide &= 0xFFFFFFFFFFFFull;
          break;
        default:
          break;
      }
      // Both text forms must parse back; in the grouped form the parser has to accept its own
      // separators.
      for (bool grouped : {false, true}) {
        const QString text = grouped ? Value_To_Str_Grouped(Low(wide), High(wide), type)
                                     : Value_To_Str(Low(wide), High(wide), type);
        int32_t low = 0, high = 0;
        QString norm;
        ASSERT_TRUE(Str_To_Value(text, type, low, high, norm, grouped)) << "type " << type << " " << text.toStdString();
        // The formatted text must already be normal form: parsing it may not change a single
        // character.
        ASSERT_EQ(norm, text) << "type " << type;
        // Float, Double and Temperature texts are rounded to set places, so only their text is
        // compared. Other types must return the exact bits. Codes up to T::Float and T::Enum use
        // only the low word, so the parsed high word must be 0, and the random high word is masked
        // off.
        const bool exact = type != T::Float && type != T::Double && type != T::Temperature;
        const uint64_t mask = type <= T::Float || type == T::Enum ? 0xFFFFFFFFull : ~uint64_t(0);
        if (exact) {
          ASSERT_EQ((uint64_t(uint32_t(high)) << 32 | uint32_t(low)), wide & mask) << "type " << type;
        }
        // Parsing the normalised text a second time must yield the same text again.
        QString again;
        ASSERT_TRUE(Str_To_Value(norm, type, low, high, again, grouped));
        ASSERT_EQ(again, norm);
      }
    }
  }
}

// Code4_To_Str reads bytes low first and stops at a zero byte, so 0x41004241 gives "AB" and 0
// gives an empty string. A byte 0xE9 becomes that character here, not ".".
TEST_F(Prevodni, CodesToText) {
  EXPECT_EQ(Code4_To_Str(0x44434241), QStringLiteral("ABCD"));
  EXPECT_EQ(Code4_To_Str(0x41004241), QStringLiteral("AB"));
  EXPECT_EQ(Code4_To_Str(0), QString());
  EXPECT_EQ(Code4_To_Str(0xE9), QString(QChar(0xE9)));

  // Codes4_To_Str joins four words. It prints "-" when the text is only unset words (-1) and
  // spaces, and it ends at the first zero byte (text6 never reaches its 0x41). An unset word
  // inside the text shows as four spaces, and a byte such as 0xE9 shows as ".".
  const int32_t all_unset[4] = {-1, -1, -1, -1};
  EXPECT_EQ(Codes4_To_Str(all_unset), QStringLiteral("-"));
  const int32_t all_spaces[4] = {0x20202020, -1, 0x20202020, -1};
  EXPECT_EQ(Codes4_To_Str(all_spaces), QStringLiteral("-"));
  const int32_t text6[4] = {0x44434241, 0x4645, 0, 0x41};
  EXPECT_EQ(Codes4_To_Str(text6), QStringLiteral("ABCDEF"));
  const int32_t mixed[4] = {0x44434241, -1, 0x41, 0};
  EXPECT_EQ(Codes4_To_Str(mixed), QStringLiteral("ABCD    A"));
  const int32_t high_bit[4] = {0x41E9, 0, 0, 0};
  EXPECT_EQ(Codes4_To_Str(high_bit), QStringLiteral(".A"));
  const int32_t full[4] = {0x44434241, 0x48474645, 0x4C4B4A49, 0x504F4E4D};
  EXPECT_EQ(Codes4_To_Str(full), QStringLiteral("ABCDEFGHIJKLMNOP"));

  // Str_To_Codes4 packs characters low byte first and clears the words after the text. "ABCDEF"
  // gives 0x44434241, 0x4645, 0, 0. Input is cut at 16 bytes. Each non-ASCII character, even one
  // outside the basic plane, becomes a single "." byte. An empty string clears all four words.
  int32_t v[4] = {9, 9, 9, 9};
  Str_To_Codes4(QStringLiteral("ABCDEF"), v);
  EXPECT_EQ(v[0], 0x44434241);
  EXPECT_EQ(v[1], 0x4645);
  EXPECT_EQ(v[2], 0);
  EXPECT_EQ(v[3], 0);
  Str_To_Codes4(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), v);  // at most 16 bytes
  EXPECT_EQ(Codes4_To_Str(v), QStringLiteral("ABCDEFGHIJKLMNOP"));
  Str_To_Codes4(QString::fromUtf8("\xC3\xA9x\xF0\x9F\x98\x80y"), v);  // one "." per character
  EXPECT_EQ(v[0], 0x792E782E);
  Str_To_Codes4(QString(), v);
  EXPECT_EQ(Codes4_To_Str(v), QString());
}

// ---- The range check ----

class Range_Check : public Prevodni {
 protected:
  // The default texts are loaded once for the suite. The asserts pin entries 27 and 28 of language
  // 0, because every expected message below is built from them.
  static void SetUpTestSuite() {
    Define_Default_Texts();
    ASSERT_EQ(Lang_Text(0, 27), QStringLiteral(" is not valid value."));
    ASSERT_EQ(Lang_Text(0, 28), QStringLiteral(" is over range"));
  }
};

// Check_Value_Range parses like Str_To_Value, then compares with min and max inclusively, hence
// the 1e-9 margins. It fails with a single error box in two cases. Unreadable text gives "'text'
// is not valid value." A value out of range gives "'text' is over range (min .. max)." with the
// input quoted as typed. Limits print as integers, with 4 places for Float and Double, as 15
// significant digits when large, and NaN as "NAN" with no bound.
TEST_F(Range_Check, Cases) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* text;
    int type;
    double min, max;
    bool ok;
    const char* result;  // normalised text when ok, the message otherwise
  } cases[] = {
      {"300", T::Int32, 10 - 1e-9, 255 + 1e-9, false, "'300' is over range (10 .. 255)."},
      {"255", T::Int32, 10 - 1e-9, 255 + 1e-9, true, "255"},
      {"10", T::Int32, 10 - 1e-9, 255 + 1e-9, true, "10"},
      {"9", T::Int32, 10 - 1e-9, 255 + 1e-9, false, "'9' is over range (10 .. 255)."},
      {"abc", T::Int32, 0, 10, false, "'abc' is not valid value."},
      {" 12 34 ", T::Int32, -1e-9, 100 + 1e-9, false, "' 12 34 ' is over range (0 .. 100)."},  // never "-0"
      {"-5", T::Int32, -10 - 1e-9, -1 + 1e-9, true, "-5"},
      {"4294967295", T::UInt32, 0, 4294967295.0 + 1e-9, true, "4294967295"},
      {"0xFFFFFFFF", T::Hex32, 0, 65535 + 1e-9, false, "'0xFFFFFFFF' is over range (0 .. 65535)."},
      {"-1", T::UInt32, 0, 10, false, "'-1' is not valid value."},
      {"-5", T::Float, 0, nan, true, "-5.0000"},  // a NaN maximum: the whole finite range
      {"3e38", T::Float, 0, nan, true, "3.00000000549776E38"},
      {"10.5", T::Float, -1e-9, 10 + 1e-9, false, "'10.5' is over range (0.0000 .. 10.0000)."},
      {"-1e300", T::Double, 5, nan, true, "-1E300"},
      {"1e300", T::Double, -1, 1, false, "'1e300' is over range (-1.0000 .. 1.0000)."},
      {"-1000000", T::Int32, nan, 10, true, "-1000000"},  // a NaN limit sets no bound
      {"11", T::Int32, nan, 10, false, "'11' is over range (NAN .. 10)."},
      {"-11", T::Int32, -10, nan, false, "'-11' is over range (-10 .. NAN)."},
      {"5", T::Int32, nan, nan, true, "5"},
      {"-9223372036854775808", T::Int64, -9223372036854775808.0 - 1e-9, 9223372036854775808.0, true,
       "-9223372036854775808"},
      {"5", T::Int64, 10, 20, false, "'5' is over range (10 .. 20)."},
      {"18446744073709551615", T::UInt64, 0, 18446744073709551615.0, true, "18446744073709551615"},
      {"0x10", T::Hex64, 0, 15, false, "'0x10' is over range (0 .. 15)."},
      // 64-bit integers compare exactly, even where doubles are 1024 apart.
      {"4611686018427387905", T::Int64, 0, 4611686018427387904.0 + 1e-9, false,
       "'4611686018427387905' is over range (0 .. 4.61168601842739E18)."},
      {"4611686018427387904", T::Int64, 0, 4611686018427387904.0 + 1e-9, true, "4611686018427387904"},
      {"-4611686018427387905", T::Int64, -4611686018427387904.0 - 1e-9, 0, false,
       "'-4611686018427387905' is over range (-4.61168601842739E18 .. 0)."},
      {"9223372036854775807", T::Int64, 0, 9223372036854774784.0, false,
       "'9223372036854775807' is over range (0 .. 9.22337203685477E18)."},
      {"9223372036854775807", T::Int64, 0, 9223372036854775808.0, true, "9223372036854775807"},
      {"-9223372036854775808", T::Int64, -9223372036854775808.0, 9223372036854775808.0, true,
       "-9223372036854775808"},
      {"0", T::Int64, 9223372036854775808.0, -9223372036854775808.0, false,
       "'0' is over range (9.22337203685478E18 .. -9.22337203685478E18)."},  // the empty range
      {"4611686018427387905", T::UInt64, 0, 4611686018427387904.0 + 1e-9, false,
       "'4611686018427387905' is over range (0 .. 4.61168601842739E18)."},
      {"0x4000000000000001", T::Hex64, 0x4000000000000000 - 1e-9, 0x4000000000000000 + 1e-9, false,
       "'0x4000000000000001' is over range (4.61168601842739E18 .. 4.61168601842739E18)."},
      {"b1", T::Bin64, 4611686018427387904.0, 18446744073709551615.0, false,
       "'b1' is over range (4.61168601842739E18 .. 1.84467440737096E19)."},
      {"18446744073709549568", T::UInt64, 18446744073709549568.0, nan, true, "18446744073709549568"},
      {"18446744073709549567", T::UInt64, 18446744073709549568.0, nan, false,
       "'18446744073709549567' is over range (1.84467440737095E19 .. NAN)."},
      {"1", T::UInt64, 0, -0.5, false, "'1' is over range (0 .. -1)."},
      {"0", T::UInt64, 0, -0.5, false, "'0' is over range (0 .. -1)."},
      {"ABCD", T::Char4, 5, 1, true, "ABCD"},  // types 3, 4 and 13 have no range
      {"1.2.3.4", T::IPv4, 5, 1, true, "1.2.3.4"},
      {"1A2B3C4D5E6F", T::MAC, 5, 1, true, "1A:2B:3C:4D:5E:6F"},
      {"21,25", T::Temperature, -40, 150, true, "21.3"},
      {"200", T::Temperature, -40, 150.5, false, "'200' is over range (-40 .. 151)."},
      {"5", T::Second_Row, 0, 10, false, "'5' is not valid value."},
      {"5", -1, 0, 10, false, "'5' is not valid value."},
  };
  // Each case gets its own Recording_Sink, so the box count covers only this call.
  for (const auto& c : cases) {
    Recording_Sink sink;
    int32_t low = 77, high = 77;
    QString norm = QStringLiteral("old");
    const bool ok = Check_Value_Range(QString::fromUtf8(c.text), c.type, low, high, norm, false, c.min, c.max);
    ASSERT_EQ(ok, c.ok) << c.text << " type " << c.type;
    if (ok) {
      EXPECT_TRUE(sink.boxes.empty()) << c.text;
      EXPECT_EQ(norm, QString::fromUtf8(c.result)) << c.text;
      int32_t l2 = 0, h2 = 0;
      QString n2;
      // On success the stored words must equal a plain parse: the range check never alters the
      // value.
      ASSERT_TRUE(Str_To_Value(QString::fromUtf8(c.text), c.type, l2, h2, n2, false));
      EXPECT_EQ(low, l2);
      EXPECT_EQ(high, h2);
    } else {
      ASSERT_EQ(sink.boxes.size(), 1u) << c.text;
      EXPECT_EQ(sink.boxes[0].message, QString::fromUtf8(c.result));
      EXPECT_EQ(sink.boxes[0].kind, TMsg_Kind::Error);
      EXPECT_EQ(sink.boxes[0].buttons, unsigned(Btn_OK));
      EXPECT_EQ(low, 0);
      EXPECT_EQ(high, 0);
      EXPECT_TRUE(norm.isEmpty());
    }
  }
}

// With exact limits the 64-bit integers compare with them, not with the
// doubles, which only appear in the message.
TEST_F(Range_Check, ExactLimitsOf64BitIntegers) {
  // When the T_Limits_64 pointer is given, Int64, UInt64, Hex64 and Bin64 values are compared with
  // its exact words. Int64 reads them signed: a min of -(2^62+8) accepts -(2^62+5), while
  // -(2^62+4) rejects it. The message still prints the double limits 0 .. 2^62. Int32 ignores the
  // words and passes 7 on the doubles.
  constexpr uint64_t Two62 = uint64_t(1) << 62;
  const struct Case {
    const char* text;
    int type;
    T_Limits_64 exact;
    bool ok;
    const char* message;
  } cases[] = {
      {"4611686018427387910", T::Int64, {0, Two62 + 5}, false,
       "'4611686018427387910' is over range (0 .. 4.61168601842739E18)."},
      {"4611686018427387909", T::Int64, {0, Two62 + 5}, true, ""},
      {"-4611686018427387909", T::Int64, {uint64_t(-int64_t(Two62) - 8), 0}, true, ""},
      {"-4611686018427387909", T::Int64, {uint64_t(-int64_t(Two62) - 4), 0}, false,
       "'-4611686018427387909' is over range (0 .. 4.61168601842739E18)."},
      {"-1", T::Int64, {uint64_t(-1), uint64_t(-1)}, true, ""},
      {"0", T::Int64, {uint64_t(INT64_MAX), uint64_t(INT64_MIN)}, false,
       "'0' is over range (0 .. 4.61168601842739E18)."},
      {"18446744073709551615", T::UInt64, {0, UINT64_MAX}, true, ""},
      {"18446744073709551615", T::UInt64, {0, UINT64_MAX - 1}, false,
       "'18446744073709551615' is over range (0 .. 4.61168601842739E18)."},
      {"0x4000000000000004", T::Hex64, {Two62 + 5, UINT64_MAX}, false,
       "'0x4000000000000004' is over range (0 .. 4.61168601842739E18)."},
      {"b101", T::Bin64, {5, 5}, true, ""},
      // Other types keep the doubles.
      {"7", T::Int32, {0, 0}, true, ""},
  };
  for (const Case& c : cases) {
    // The trace adds the case text to any failure inside the loop.
    SCOPED_TRACE(c.text);
    Recording_Sink sink;
    int32_t low = 0, high = 0;
    QString norm;
    // The doubles alone would decide every case the other way round or not
    // at all: they are the same for all of them.
    ASSERT_EQ(Check_Value_Range(QString::fromUtf8(c.text), c.type, low, high, norm, false, 0, 4611686018427387904.0,
                                &c.exact),
              c.ok);
    if (c.ok) {
      EXPECT_TRUE(sink.boxes.empty());
    } else {
      ASSERT_EQ(sink.boxes.size(), 1u);
      EXPECT_EQ(sink.boxes[0].message, QString::fromUtf8(c.message));
    }
  }
}

// The grouped flag reaches the normalised text: "1 234 567" comes back while the stored value
// stays 1234567.
TEST_F(Range_Check, GroupedNormalisedText) {
  Recording_Sink sink;
  int32_t low = 0, high = 0;
  QString norm;
  ASSERT_TRUE(Check_Value_Range(QStringLiteral("1234567"), T::Int32, low, high, norm, true, 0, 1e7));
  EXPECT_EQ(norm, QStringLiteral("1 234 567"));
  EXPECT_EQ(low, 1234567);
}

}  // namespace

#include "Comma_Locale_Main.h"
