// The record file's text: the settings part and the data part, their checks,
// and putting a read settings part into the lists.
#include "Osc_Record_Format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <limits>

#include "Def_Params.h"
#include "Funkce_Jazyku.h"
#include "Ini_Document.h"
#include "Konverzni_Funkce.h"
#include "MemTextFile.h"
#include "Osc_Axis_Func.h"
#include "Osc_Channel_Func.h"
#include "Osc_Line_Point_Func.h"
#include "Osc_Trigger_Func.h"
#include "Param_Func.h"
#include "Prevodni_Funkce.h"
#include "Textove_Funkce.h"

namespace {

// Fields of a row value and of the header value are joined with this two-character separator, a
// backslash and "=". TFields takes them apart again field by field with Take_Escaped_Key, so a
// row's writer and its reader must keep the same field order.
const QString Field_Separator = QStringLiteral("\\=");

// Written as the number Bool_To_Int gives. TFields::Bool reads any whole number back (nonzero is
// true) and also "true" or "false" in any case.
QString Bool_Text(bool b) { return QString::number(Bool_To_Int(b)); }

// ---- Fields of a row ----

// Takes the fields of a row value one by one; a field that is not there
// keeps its default.
class TFields {
 public:
  // rest_ holds what is still unread of the value. Each Next takes one field off its front, so
  // fields must be read in the order the row text functions write them.
  explicit TFields(const QString& value) : rest_(value) {}
  // True once every field is taken. A value that stops early leaves all later fields at the
  // defaults of the record being filled.
  bool At_End() const { return rest_.isEmpty(); }
  QString Next() { return Take_Escaped_Key(rest_); }

  // A decimal integer; missing or empty: unchanged.
  bool Int(int32_t& v) {
    // Both an absent field and an empty one leave v unchanged and succeed. Only text that is not a
    // decimal integer fails the row.
    if (At_End()) return true;
    const QString f = Next().trimmed();
    return f.isEmpty() || Dec_Str_To_Int(f, v);
  }
  // Must be there.
  bool Required_Int(int32_t& v) {
    // Unlike Int, a missing field fails. The parameter row, its axis and every header value are
    // read this way.
    if (At_End()) return false;
    const QString f = Next().trimmed();
    return Dec_Str_To_Int(f, v);
  }
  // A whole number (nonzero is true) or "True" / "False".
  bool Bool(bool& b) {
    if (At_End()) return true;
    const QString f = Next().trimmed();
    if (f.isEmpty()) return true;
    int32_t v = 0;
    // Numbers are tried first: "2" and "-1" give true, "0" gives false.
    if (Dec_Str_To_Int(f, v)) {
      b = v != 0;
      return true;
    }
    if (f.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
      b = true;
      return true;
    }
    if (f.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
      b = false;
      return true;
    }
    // Any other text, such as "yes", fails the whole row.
    return false;
  }
  // A free text, escaped on its own.
  void Text(QString& t) {
    // An absent field keeps t. A present field is unescaped on its own, apart from the separator
    // handling of Next.
    if (!At_End()) t = Unescape_Text(Next());
  }

 private:
  QString rest_;
};

bool Number_Text(const QString& text, double& value) {
  // Str_To_Float_No_Spaces throws EConvertError on text it can not take. The exception becomes
  // false, so a bad minimum or maximum refuses its Y-axis row.
  try {
    value = Str_To_Float_No_Spaces(text);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

// The scale cell as the scale editor reads it: a double.
bool Scale_Value(const QString& text, double& gain) {
  // Str_To_Value gives a Double's 64 bits as two 32-bit halves. They are put back together below
  // with high as the upper word. For example, low 0 and high 0x3FF00000 give the IEEE 754 value
  // 1.0.
  int32_t low = 0, high = 0;
  QString normalised;
  if (!Str_To_Value(text, Unit_Type_Code::Double, low, high, normalised, false)) return false;
  gain = std::bit_cast<double>(uint64_t(uint32_t(low)) | uint64_t(uint32_t(high)) << 32);
  return true;
}

// Twenty-one fields, in exactly the order Read_Channel_Row takes them. Moving or adding one here
// needs the same change there, or saved files read back shifted.
QString Channel_Row_Text(const T_Osc_Channel_Record& c) {
  return QStringList{QString::number(c.Par_Array_Index),
                     QString::number(c.Par_Array_Axis),
                     Bool_Text(c.Enable),
                     Escape_Text(c.Name),
                     Escape_Text(c.Unit),
                     Escape_Text(c.Scale),
                     Bool_Text(c.Visible),
                     QString::number(c.Line_Color),
                     QString::number(c.Y_Axis),
                     Bool_Text(c.Line_Visible),
                     QString::number(c.Line_Style),
                     QString::number(c.Line_Width),
                     Bool_Text(c.Point_Visible),
                     QString::number(c.Point_Symbol),
                     QString::number(c.Point_Color),
                     QString::number(c.Point_Size),
                     QString::number(c.Point_Border_Color),
                     QString::number(c.Point_Border_Width),
                     QString::number(c.Adr_Group),
                     QString::number(c.Adr_Item),
                     QString::number(c.Unit_Type)}
      .join(Field_Separator);
}

bool Read_Channel_Row(const QString& value, T_Osc_Channel_Record& c) {
  TFields f(value);
  // The parameter row and axis must be present, while a missing Enable keeps the record's default.
  if (!f.Required_Int(c.Par_Array_Index) || !f.Required_Int(c.Par_Array_Axis) || !f.Bool(c.Enable)) return false;
  f.Text(c.Name);
  f.Text(c.Unit);
  f.Text(c.Scale);
  // Gain is not stored in the row. It is derived from the scale text, so a scale the editor could
  // not read refuses the row.
  if (!Scale_Value(c.Scale, c.Gain)) return false;
  const bool ok = f.Bool(c.Visible) && f.Int(c.Line_Color) && f.Int(c.Y_Axis) && f.Bool(c.Line_Visible) &&
                  f.Int(c.Line_Style) && f.Int(c.Line_Width) && f.Bool(c.Point_Visible) && f.Int(c.Point_Symbol) &&
                  f.Int(c.Point_Color) && f.Int(c.Point_Size) && f.Int(c.Point_Border_Color) &&
                  f.Int(c.Point_Border_Width) && f.Int(c.Adr_Group) && f.Int(c.Adr_Item) && f.Int(c.Unit_Type);
  // The symbol must fit 0..255 because Apply_Osc_Settings_Part stores it in a uint8_t.
  return ok && c.Point_Symbol >= 0 && c.Point_Symbol <= 255;
}

// Eleven fields, in the order Read_Trigger_Row reads them.
QString Trigger_Row_Text(const T_Osc_Trigger_Record& t) {
  return QStringList{QString::number(t.Par_Array_Index),
                     QString::number(t.Par_Array_Axis),
                     Bool_Text(t.Enable),
                     Escape_Text(t.Name),
                     Escape_Text(t.Unit),
                     QString::number(t.Edge),
                     Escape_Text(t.Level),
                     Escape_Text(t.Pretrigger),
                     QString::number(t.Adr_Group),
                     QString::number(t.Adr_Item),
                     QString::number(t.Unit_Type)}
      .join(Field_Separator);
}

bool Read_Trigger_Row(const QString& value, T_Osc_Trigger_Record& t) {
  TFields f(value);
  if (!f.Required_Int(t.Par_Array_Index) || !f.Required_Int(t.Par_Array_Axis) || !f.Bool(t.Enable)) return false;
  f.Text(t.Name);
  f.Text(t.Unit);
  // Only the edge is checked as a number here. Level and pretrigger stay the texts of their cells.
  if (!f.Int(t.Edge)) return false;
  f.Text(t.Level);
  f.Text(t.Pretrigger);
  return f.Int(t.Adr_Group) && f.Int(t.Adr_Item) && f.Int(t.Unit_Type);
}

// No parameter fields: Y-axis rows are identified only by their position, key 1 for axis 1 and so
// on.
QString Y_Axis_Row_Text(const T_Osc_Y_Axis_Setting& a) {
  return QStringList{Escape_Text(a.Caption), Bool_Text(a.Auto_Range), Escape_Text(a.Minimum),
                     Escape_Text(a.Maximum), QString::number(a.Scaling), Bool_Text(a.Reversed),
                     Bool_Text(a.Autohide)}
      .join(Field_Separator);
}

bool Read_Y_Axis_Row(const QString& value, T_Osc_Y_Axis_Setting& a) {
  TFields f(value);
  f.Text(a.Caption);
  // The caption is normalised on reading: CR LF and lone CR become LF, and leading white space,
  // including leading line breaks, is dropped.
  a.Caption = Osc_Y_Axis_Caption(a.Caption);
  if (!f.Bool(a.Auto_Range)) return false;
  f.Text(a.Minimum);
  f.Text(a.Maximum);
  // Both limits must parse as numbers even when automatic range is on, or the row is refused.
  if (!Number_Text(a.Minimum, a.Minimum_Value) || !Number_Text(a.Maximum, a.Maximum_Value)) return false;
  return f.Int(a.Scaling) && f.Bool(a.Reversed) && f.Bool(a.Autohide);
}

// Every width, the last one included, is followed by ";". For example, {40, 120} gives "40;120;".
QString Widths_Text(const std::vector<int>& widths) {
  QString s;
  for (int w : widths) s += QString::number(w) + QLatin1Char(';');
  return s;
}

// The widths of the first `columns` pieces of the text, each up to its ";":
// the text is walked once, and pieces past the grid's columns are not read.
std::vector<int> Read_Widths(const QString& value, int columns) {
  std::vector<int> widths;
  const QStringView text(value);
  qsizetype from = 0;
  // The loop stops at the grid's column count or at the end of the text. With "40;120;", after the
  // second piece from equals the size, so only 2 widths come back and no empty third piece is
  // read.
  while (from < text.size() && int(widths.size()) < columns) {
    qsizetype end = text.indexOf(QLatin1Char(';'), from);
    if (end < 0) end = text.size();
    const QString piece = text.mid(from, end - from).trimmed().toString();
    int32_t w = 0;
    // A piece that is not an integer in 0..Osc_Max_Column_Width becomes Osc_Width_Keep instead of
    // failing the read. Widths therefore never refuse a settings part.
    widths.push_back(Dec_Str_To_Int(piece, w) && w >= 0 && w <= Osc_Max_Column_Width ? w : Osc_Width_Keep);
    from = end + 1;
  }
  return widths;
}

// Records the code and the key or detail, and returns false so that callers can write return
// Fail(...).
bool Fail(T_Osc_Record_Error& error, T_Osc_File_Error code, const QString& key) {
  error.Code = code;
  error.Key = key;
  return false;
}

// Reads rows key_1 .. key_max up to the first empty or missing value.
template <typename T, typename Reader>
bool Read_Rows(const TIni_Document& ini, const QString& section, const QString& prefix, int max, Reader read,
               std::vector<T>& rows, T_Osc_Record_Error& error) {
  // Rows are numbered from 1, and the first empty or missing value ends the list. That is why the
  // writer puts an empty row after the last channel and trigger. A bad row fails the whole part
  // with Bad_Row and its key, and rows past max are never looked at.
  rows.clear();
  for (int r = 1; r <= max; ++r) {
    const QString key = Osc_Row_Key(prefix, r);
    const QString value = ini.Read_String(section, key, QString());
    if (value.isEmpty()) break;
    T row;
    if (!read(value, row)) return Fail(error, T_Osc_File_Error::Bad_Row, key);
    rows.push_back(row);
  }
  return true;
}

// The value of a Data key into out (room for 12 characters a word): every
// word as decimal text and ";". The length of the text.
int Data_Value(char* out, const int32_t* words, int64_t n) {
  // Each word takes at most 11 characters ("-2147483648") plus its ";", so 12 per word is enough
  // room. For example, words {5, -3} give "5;-3;" with length 5.
  char* p = out;
  for (int64_t i = 0; i < n; ++i) {
    p = std::to_chars(p, p + 11, words[i]).ptr;
    *p++ = ';';
  }
  return int(p - out);
}
constexpr int Data_Value_Room = Osc_Words_Per_Data_Key * 12;

// Reads n values "v;v;...;" of a Data key into out, every one ended by its
// ";"; false with the error code (Data_Count when the value ends early).
char16_t Unit(QChar c) { return c.unicode(); }
// Going through unsigned char keeps bytes above 127 from turning negative, so they compare as
// non-digits.
char16_t Unit(char c) { return char16_t(static_cast<unsigned char>(c)); }

// (The characters as the view holds them: QChar, or char of plain ASCII.)
template <class Ch>
bool Parse_Words(const Ch* p, qsizetype size, int64_t n, int32_t* out, T_Osc_File_Error& code) {
  // Space and tab may surround each number and its ";". Anything else out of place is Bad_Data.
  // Running out of text, or text left after the n-th word, is Data_Count. For example, "1; -2 ;"
  // with n = 2 gives {1, -2}, while "1;2" with n = 2 ends inside the second word and gives
  // Data_Count.
  const Ch* const end = p + size;
  auto blank = [](Ch c) { return Unit(c) == ' ' || Unit(c) == '\t'; };
  for (int64_t k = 0; k < n; ++k) {
    while (p < end && blank(*p)) ++p;
    if (p == end) {
      code = T_Osc_File_Error::Data_Count;
      return false;
    }
    bool negative = false;
    // A leading "+" is taken as well as "-".
    if (Unit(*p) == '-' || Unit(*p) == '+') {
      negative = Unit(*p) == '-';
      ++p;
    }
    int64_t v = 0;
    int digits = 0;
    while (p < end && Unit(*p) >= '0' && Unit(*p) <= '9') {
      v = v * 10 + (Unit(*p) - '0');
      // The check runs after every digit, so no number of digits can overflow v. The limit is one
      // above the int32 maximum so that "-2147483648" passes. Leading zeros such as "0007" still
      // read as 7.
      if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1) {
        code = T_Osc_File_Error::Bad_Data;
        return false;
      }
      ++p;
      ++digits;
    }
    while (p < end && blank(*p)) ++p;
    if (negative) v = -v;
    // Every word ends with its ";": a value that ends inside a word is cut.
    if (p == end) {
      code = T_Osc_File_Error::Data_Count;
      return false;
    }
    // Checked again after the sign is applied: "+2147483648" passed the digit loop but is refused
    // here.
    if (digits == 0 || Unit(*p) != ';' || v > std::numeric_limits<int32_t>::max()) {
      code = T_Osc_File_Error::Bad_Data;
      return false;
    }
    out[k] = int32_t(v);
    ++p;  // the ";"
  }
  while (p < end && blank(*p)) ++p;
  // Only blanks may follow the last ";". A further value means the key holds more words than the
  // memory gives it.
  if (p != end) {
    code = T_Osc_File_Error::Data_Count;
    return false;
  }
  return true;
}

// The value is either one byte per character (Narrow) or QChar text, and the same parser is
// instantiated for each.
bool Parse_Words(const T_Osc_Data_Value& value, int64_t n, int32_t* out, T_Osc_File_Error& code) {
  return value.Narrow ? Parse_Words(static_cast<const char*>(value.At), value.Size, n, out, code)
                      : Parse_Words(static_cast<const QChar*>(value.At), value.Size, n, out, code);
}

bool Valid_Param(const T_Param_Table& params, int index, int axis) {
  // A usable parameter is a valid table row on axis 0 or 1 whose unit type is not one
  // Is_Second_Row_Type marks.
  return params.Valid_Row(index) && axis >= 0 && axis <= 1 &&
         !Is_Second_Row_Type(params.T_Pole_Param[index].Unit_Type);
}

// Whether the parameter of a row and axis has that address (and value type,
// unless any type is asked for).
bool Has_Address(const T_Param_Table& params, int index, int axis, int32_t group, int32_t item, int32_t type) {
  if (!Valid_Param(params, index, axis)) return false;
  const T_Def_Param& p = params.T_Pole_Param[index];
  // Any_Param_Type as the type skips the unit-type comparison.
  return p.Axis_Param[axis].Adr_Group == group && p.Axis_Param[axis].Adr_Item == item &&
         (type == Any_Param_Type || p.Unit_Type == type);
}

// The row's parameter: by the stored address when the table has one there,
// else by the stored row and axis; false when neither names one. When the
// stored row and axis still have the stored address, they are taken: a
// parameter common to both axes has one address on both, which the table
// finds on the first axis.
bool Resolve_Param(const T_Param_Table& params, int32_t group, int32_t item, int32_t type, int32_t index,
                   int32_t axis, T_Osc_Load_Row& row) {
  int found_row = -1, found_axis = -1;
  // A negative group or item skips both address steps, so only the stored row and axis are tried.
  if (group >= 0 && item >= 0 && Has_Address(params, index, axis, group, item, type)) {
    row.Index = index;
    row.Axis = axis;
    return true;
  }
  // The address has moved to another row or axis: the table's search decides where the row now
  // points.
  if (group >= 0 && item >= 0 && Find_Param_By_Address(params, group, item, type, found_row, found_axis)) {
    row.Index = found_row;
    row.Axis = found_axis;
    return true;
  }
  // Last resort: the stored row and axis, when they still name a usable parameter. Otherwise the
  // row is dropped by the caller.
  if (!Valid_Param(params, index, axis)) return false;
  row.Index = index;
  row.Axis = axis;
  return true;
}

}  // namespace

// ---- Header and errors ----

QString Osc_Record_Error_Text(const T_Osc_Record_Error& error) {
  // The message is language text 8, 90 + code; for example code 3 gives text 93. A key or detail,
  // when set, is added on its own indented line.
  const int n = static_cast<int>(error.Code);
  QString text = Lang_Text(8, 90 + n);
  if (!error.Key.isEmpty()) text += QStringLiteral("\n\n   - ") + error.Key;
  return text;
}

bool Osc_Layout_Has_Settings_Part(const TIni_Document& layout) {
  // Only key names are looked at, case-insensitively, and only in the info section: the header key
  // or any key starting with a grid's prefix. Their values are not checked.
  const T_Osc_Place_Keys k = Osc_Place_Keys(T_Osc_Settings_Place::Layout);
  for (const QString& key : layout.Read_Section(k.info_section)) {
    if (key.compare(k.info_key, Qt::CaseInsensitive) == 0) return true;
    for (const QString& prefix : k.prefix)
      if (key.startsWith(prefix, Qt::CaseInsensitive)) return true;
  }
  return false;
}

QString Osc_Record_Error_Reason(const T_Osc_Record_Error& error) {
  // The same language text as Osc_Record_Error_Text, with the key kept on the same line in
  // parentheses.
  QString why = Lang_Text(8, 90 + static_cast<int>(error.Code));
  if (!error.Key.isEmpty()) why += QStringLiteral(" (") + error.Key + QLatin1Char(')');
  return why;
}

bool Check_Osc_Record_Header(const T_Osc_Record_Info& info, bool memory_required, T_Osc_Record_Error& error) {
  const int64_t M = info[T_Osc_Record_Info::Memory_Size];
  // A memory of 0 passes only when no memory is required, which is a layout's case. Record files
  // must hold at least one word.
  if (M < 0 || M > Osc_Max_Memory_Words || (memory_required && M == 0))
    return Fail(error, T_Osc_File_Error::Bad_Memory_Size, QString::number(M));
  if (M == 0) return true;  // a layout of a program that holds no record
  QString why;
  if (!Check_Osc_Time_Base(info[T_Osc_Record_Info::Time_Source], info[T_Osc_Record_Info::Base_Period],
                           info[T_Osc_Record_Info::Periods], &why))
    return Fail(error, T_Osc_File_Error::Bad_Info, why);
  const int64_t L = info[T_Osc_Record_Info::Ring_Length];
  const int64_t W = info[T_Osc_Record_Info::Words_Per_Sample];
  const int64_t S = info[T_Osc_Record_Info::Ring_Start];
  const int mode = info[T_Osc_Record_Info::Mode];
  const int source = info[T_Osc_Record_Info::Time_Source];
  // The ring of L samples of W words must fit the memory, and the start must lie inside the ring.
  // For example, L = 1000 and W = 4 need M >= 4000, with S in 0..999. The products are int64_t, so
  // L * W can not overflow.
  const bool ok = W >= 1 && W <= Osc_Max_Sample_Words && L >= 1 && L * W <= M && S >= 0 && S < L &&
                  (mode == 0 || mode == 1) && (source == 0 || source == 1);
  if (!ok)
    return Fail(error, T_Osc_File_Error::Bad_Ring,
                QStringLiteral("L = %1, W = %2, S = %3, mode %4, time source %5")
                    .arg(L)
                    .arg(W)
                    .arg(S)
                    .arg(mode)
                    .arg(source));
  return true;
}

bool Check_Osc_Time_Base(int64_t time_source, int64_t base_period, int64_t periods, QString* why) {
  QString reason;
  // Checks run in order and the first failure gives the reason. The base period matters only for
  // time source 0. For example, 1000 periods x 3000000 µs is 3e9 µs, above the int32 maximum, and
  // is refused.
  if (periods < 1)
    reason = QStringLiteral("%1 periods per sample (1 or more allowed)").arg(periods);
  else if (time_source == 0 && base_period < 1)
    reason = QStringLiteral("a base period of %1 \u00B5s (1 \u00B5s or more allowed)").arg(base_period);
  else if (time_source == 0 && base_period * periods > std::numeric_limits<int32_t>::max())
    reason = QStringLiteral("a sample period of %1 periods x %2 \u00B5s (at most %3 \u00B5s allowed)")
                 .arg(periods)
                 .arg(base_period)
                 .arg(std::numeric_limits<int32_t>::max());
  // why may be null when only the verdict is wanted.
  if (why) *why = reason;
  return reason.isEmpty();
}

// ---- Settings part ----

QString Osc_Y_Axis_Caption(const QString& text) {
  QString caption = text;
  caption.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  caption.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  qsizetype blanks = 0;
  while (blanks < caption.size() && caption.at(blanks).isSpace()) ++blanks;
  return caption.mid(blanks);
}

int Osc_Grid_Columns(T_Osc_Grid grid) {
  switch (grid) {
    case T_Osc_Grid::Channels:
      return Osc_Channel_Col::Count;
    case T_Osc_Grid::Triggers:
      return Osc_Trigger_Col::Count;
    case T_Osc_Grid::Y_Axis:
      return Osc_Axis_Col::Count;
  }
  // Reached only for a value outside the enum; such a grid takes no widths.
  return 0;
}

T_Osc_Settings_Hooks& Osc_Settings_Hooks() {
  // One instance for the whole program, made on the first call and shared by every caller.
  static T_Osc_Settings_Hooks hooks;
  return hooks;
}

T_Osc_Settings_Part Osc_Settings_Part_Of(const T_Osc_Channel_List& channels, const T_Osc_Trigger_List& triggers,
                                         const T_Osc_Settings_Hooks& hooks, const T_Osc_Record_Info& info) {
  T_Osc_Settings_Part part;
  const T_Param_Table& params = channels.Params();
  for (int g = 0; g < Osc_Grid_Count; ++g) {
    // Without the hook, the channel and trigger grids take their columns' default widths, and the
    // Y-axis grid gets an empty list.
    if (hooks.Column_Widths) {
      part.Widths[g] = hooks.Column_Widths(T_Osc_Grid(g));
    } else if (g == int(T_Osc_Grid::Channels)) {
      for (const T_Osc_Column& c : Osc_Channel_Columns) part.Widths[g].push_back(c.Width);
    } else if (g == int(T_Osc_Grid::Triggers)) {
      for (const T_Osc_Column& c : Osc_Trigger_Columns) part.Widths[g].push_back(c.Width);
    }
  }
  for (int r = 1; r <= channels.Count(); ++r) {
    const T_Osc_Channel& c = channels.Channel(r);
    T_Osc_Channel_Record rec;
    rec.Par_Array_Index = c.Par_Array_Index;
    rec.Par_Array_Axis = c.Par_Array_Axis;
    rec.Enable = c.Enable;
    // Name, unit and scale are the texts shown in the grid cells, not values held in the channel.
    rec.Name = channels.Cell(r, Osc_Channel_Col::Name);
    rec.Unit = channels.Cell(r, Osc_Channel_Col::Unit);
    rec.Scale = channels.Cell(r, Osc_Channel_Col::Scale);
    rec.Gain = c.Gain;
    rec.Visible = c.Visible;
    rec.Line_Color = c.Line_Color;
    // The Y axis is stored as the index of the name in the cell, which is what Apply turns back
    // into a name.
    rec.Y_Axis = channels.Axis_Name_Index(channels.Cell(r, Osc_Channel_Col::Y_Axis));
    rec.Line_Visible = c.Line_Visible;
    rec.Line_Style = c.Line_Style;
    rec.Line_Width = c.Line_Width;
    rec.Point_Visible = c.Point_Visible;
    rec.Point_Symbol = c.Point_Symbol;
    rec.Point_Color = c.Point_Color;
    rec.Point_Size = c.Point_Size;
    rec.Point_Border_Color = c.Point_Border_Color;
    rec.Point_Border_Width = c.Point_Border_Width;
    // The address is stored only for a usable parameter; otherwise the record keeps its defaults.
    if (Valid_Param(params, c.Par_Array_Index, c.Par_Array_Axis)) {
      const T_Def_Param& p = params.T_Pole_Param[c.Par_Array_Index];
      rec.Adr_Group = p.Axis_Param[c.Par_Array_Axis].Adr_Group;
      rec.Adr_Item = p.Axis_Param[c.Par_Array_Axis].Adr_Item;
      rec.Unit_Type = p.Unit_Type;
    }
    part.Channels.push_back(rec);
  }
  for (int r = 1; r <= triggers.Count(); ++r) {
    const T_Osc_Trigger& t = triggers.Trigger(r);
    T_Osc_Trigger_Record rec;
    rec.Par_Array_Index = t.Par_Array_Index;
    rec.Par_Array_Axis = t.Par_Array_Axis;
    rec.Enable = t.Enable;
    rec.Name = triggers.Cell(r, Osc_Trigger_Col::Name);
    rec.Unit = triggers.Cell(r, Osc_Trigger_Col::Unit);
    rec.Edge = triggers.Edge_Index(triggers.Cell(r, Osc_Trigger_Col::Edge));
    rec.Level = triggers.Cell(r, Osc_Trigger_Col::Level);
    rec.Pretrigger = triggers.Cell(r, Osc_Trigger_Col::Pretrigger);
    if (Valid_Param(params, t.Par_Array_Index, t.Par_Array_Axis)) {
      const T_Def_Param& p = params.T_Pole_Param[t.Par_Array_Index];
      rec.Adr_Group = p.Axis_Param[t.Par_Array_Axis].Adr_Group;
      rec.Adr_Item = p.Axis_Param[t.Par_Array_Axis].Adr_Item;
      rec.Unit_Type = p.Unit_Type;
    }
    part.Triggers.push_back(rec);
  }
  // There are always Osc_Max_Y_Axes rows: default settings when no hook supplies them.
  for (int k = 1; k <= Osc_Max_Y_Axes; ++k)
    part.Y_Axes.push_back(hooks.Y_Axis ? hooks.Y_Axis(k) : T_Osc_Y_Axis_Setting{});
  part.Info = info;
  return part;
}

void Write_Osc_Settings_Part(TIni_Document& ini, T_Osc_Settings_Place place, const T_Osc_Settings_Part& part) {
  const T_Osc_Place_Keys k = Osc_Place_Keys(place);
  const int ch = int(T_Osc_Grid::Channels), tr = int(T_Osc_Grid::Triggers), ya = int(T_Osc_Grid::Y_Axis);

  ini.Write_String(k.section[ch], Osc_Width_Key(k.prefix[ch]), Widths_Text(part.Widths[ch]));
  int r = 1;
  for (const T_Osc_Channel_Record& c : part.Channels) ini.Write_String(k.section[ch], Osc_Row_Key(k.prefix[ch], r++), Channel_Row_Text(c));
  // This empty row ends Read_Rows at the right place even when the document still holds rows from
  // an earlier, longer list.
  ini.Write_String(k.section[ch], Osc_Row_Key(k.prefix[ch], r), QString());

  ini.Write_String(k.section[tr], Osc_Width_Key(k.prefix[tr]), Widths_Text(part.Widths[tr]));
  r = 1;
  for (const T_Osc_Trigger_Record& t : part.Triggers) ini.Write_String(k.section[tr], Osc_Row_Key(k.prefix[tr], r++), Trigger_Row_Text(t));
  ini.Write_String(k.section[tr], Osc_Row_Key(k.prefix[tr], r), QString());

  ini.Write_String(k.section[ya], Osc_Width_Key(k.prefix[ya]), Widths_Text(part.Widths[ya]));
  r = 1;
  for (const T_Osc_Y_Axis_Setting& a : part.Y_Axes) ini.Write_String(k.section[ya], Osc_Row_Key(k.prefix[ya], r++), Y_Axis_Row_Text(a));

  QStringList info;
  for (int32_t v : part.Info.Value) info << QString::number(v);
  // Header values use the same separator. The reader requires exactly T_Osc_Record_Info::Count of
  // them, no fewer and no more.
  ini.Write_String(k.info_section, k.info_key, info.join(Field_Separator));
}

bool Read_Osc_Settings_Part(const TIni_Document& ini, T_Osc_Settings_Place place, T_Osc_Settings_Part& part,
                            T_Osc_Record_Error& error) {
  const T_Osc_Place_Keys k = Osc_Place_Keys(place);
  // Both outputs are reset first, so a failure leaves default content and no earlier error.
  error = {};
  part = T_Osc_Settings_Part{};

  // The header first: without a sound one nothing else matters.
  if (!ini.Value_Exists(k.info_section, k.info_key)) return Fail(error, T_Osc_File_Error::Bad_Info, k.info_key);
  {
    TFields f(ini.Read_String(k.info_section, k.info_key, QString()));
    for (int i = 0; i < T_Osc_Record_Info::Count; ++i)
      if (!f.Required_Int(part.Info[i])) return Fail(error, T_Osc_File_Error::Bad_Info, k.info_key);
    if (!f.At_End()) return Fail(error, T_Osc_File_Error::Bad_Info, k.info_key);
  }
  // Rows are not read until the header passes. A memory size is required only when the place is a
  // record file.
  if (!Check_Osc_Record_Header(part.Info, place == T_Osc_Settings_Place::Record_File, error)) return false;

  for (int g = 0; g < Osc_Grid_Count; ++g)
    part.Widths[g] = Read_Widths(ini.Read_String(k.section[g], Osc_Width_Key(k.prefix[g]), QString()),
                                 Osc_Grid_Columns(T_Osc_Grid(g)));
  const int ch = int(T_Osc_Grid::Channels), tr = int(T_Osc_Grid::Triggers), ya = int(T_Osc_Grid::Y_Axis);
  // The grids are read in order and the first bad grid stops the read, leaving its key in the
  // error.
  return Read_Rows(ini, k.section[ch], k.prefix[ch], Osc_Max_Channels, Read_Channel_Row, part.Channels, error) &&
         Read_Rows(ini, k.section[tr], k.prefix[tr], Osc_Max_Triggers, Read_Trigger_Row, part.Triggers, error) &&
         Read_Rows(ini, k.section[ya], k.prefix[ya], Osc_Max_Y_Axes, Read_Y_Axis_Row, part.Y_Axes, error);
}

T_Osc_Load_Plan Plan_Osc_Settings_Load(const T_Osc_Settings_Part& part, const T_Param_Table& params) {
  T_Osc_Load_Plan plan;
  // Records beyond Osc_Max_Channels resolved rows are ignored. Unresolvable records are counted in
  // Dropped and take no place.
  for (int i = 0; i < int(part.Channels.size()) && int(plan.Channels.size()) < Osc_Max_Channels; ++i) {
    const T_Osc_Channel_Record& c = part.Channels[size_t(i)];
    T_Osc_Load_Row row;
    row.Record = i;
    if (!Resolve_Param(params, c.Adr_Group, c.Adr_Item, c.Unit_Type, c.Par_Array_Index, c.Par_Array_Axis, row)) {
      ++plan.Dropped;
      continue;
    }
    // Words come from the resolved parameter's type, not the type stored in the record.
    const int words = Osc_Type_Words(params.T_Pole_Param[row.Index].Unit_Type);
    // Channels are enabled in list order while the total fits. For example, with a limit of 8,
    // enabled channels of 4, 4 and 2 words keep the first two (8 words) and disable the third,
    // since 10 > 8.
    row.Enable = c.Enable && plan.Recorded_Words + words <= Osc_Max_Sample_Words;
    if (row.Enable) plan.Recorded_Words += words;
    plan.Channels.push_back(row);
  }
  bool trigger_enabled = false;
  for (int i = 0; i < int(part.Triggers.size()) && int(plan.Triggers.size()) < Osc_Max_Triggers; ++i) {
    const T_Osc_Trigger_Record& t = part.Triggers[size_t(i)];
    T_Osc_Load_Row row;
    row.Record = i;
    if (!Resolve_Param(params, t.Adr_Group, t.Adr_Item, t.Unit_Type, t.Par_Array_Index, t.Par_Array_Axis, row)) {
      ++plan.Dropped;
      continue;
    }
    // Only the first enabled trigger stays enabled; later ones are loaded disabled.
    row.Enable = t.Enable && !trigger_enabled;
    trigger_enabled = trigger_enabled || row.Enable;
    plan.Triggers.push_back(row);
  }
  return plan;
}

bool Check_Osc_Record_Words(const T_Osc_Settings_Part& part, const T_Osc_Load_Plan& plan, T_Osc_Record_Error& error) {
  // The recorded channels must take exactly the header's words per sample, or the samples in
  // memory would be read at the wrong offsets. The key shows both numbers, e.g. "6 / 4".
  if (plan.Recorded_Words == part.Info[T_Osc_Record_Info::Words_Per_Sample]) return true;
  return Fail(error, T_Osc_File_Error::Words_Mismatch,
              QStringLiteral("%1 / %2").arg(plan.Recorded_Words).arg(part.Info[T_Osc_Record_Info::Words_Per_Sample]));
}

void Apply_Osc_Settings_Part(const T_Osc_Settings_Part& part, const T_Osc_Load_Plan& plan,
                             T_Osc_Channel_List& channels, T_Osc_Trigger_List& triggers,
                             const T_Osc_Settings_Hooks& hooks) {
  // Both lists are emptied before filling, so rows that fail to add simply end each list.
  channels.Delete_All();
  for (const T_Osc_Load_Row& row : plan.Channels) {
    // A nonzero result from Add stops the remaining channels.
    if (channels.Add(row.Index, row.Axis, false) != 0) break;
    const T_Osc_Channel_Record& rec = part.Channels[size_t(row.Record)];
    const int r = channels.Current_Row();
    T_Osc_Channel& c = channels.Channel(r);
    c.Enable = row.Enable;
    channels.Set_Cell(r, Osc_Channel_Col::Scale, rec.Scale);
    c.Gain = rec.Gain;
    c.Visible = rec.Visible;
    c.Line_Color = rec.Line_Color;
    // A Y-axis index outside 1..4 falls back to the first axis name.
    const int y = rec.Y_Axis >= 1 && rec.Y_Axis <= 4 ? rec.Y_Axis : 1;
    channels.Set_Cell(r, Osc_Channel_Col::Y_Axis, channels.Axis_Names()[size_t(y - 1)]);
    c.Line_Visible = rec.Line_Visible;
    c.Line_Style = rec.Line_Style;
    c.Line_Width = rec.Line_Width;
    c.Point_Visible = rec.Point_Visible;
    c.Point_Symbol = uint8_t(std::clamp(int(rec.Point_Symbol), 0, 255));
    c.Point_Color = rec.Point_Color;
    c.Point_Size = rec.Point_Size;
    c.Point_Border_Color = rec.Point_Border_Color;
    c.Point_Border_Width = rec.Point_Border_Width;
    // Widths, size, dash style and symbol inside the line and point dialog's limits.
    Osc_Clamp_Line_Point(c);
  }
  triggers.Delete_All();
  for (const T_Osc_Load_Row& row : plan.Triggers) {
    if (triggers.Add(row.Index, row.Axis) != 0) break;
    const T_Osc_Trigger_Record& rec = part.Triggers[size_t(row.Record)];
    const int r = triggers.Current_Row();
    triggers.Trigger(r).Enable = row.Enable;
    // An edge outside 1..2 falls back to the first edge name.
    const int e = rec.Edge >= 1 && rec.Edge <= 2 ? rec.Edge : 1;
    triggers.Set_Cell(r, Osc_Trigger_Col::Edge, triggers.Edge_Names()[size_t(e - 1)]);
    triggers.Set_Cell(r, Osc_Trigger_Col::Level, rec.Level);
    triggers.Set_Cell(r, Osc_Trigger_Col::Pretrigger, rec.Pretrigger);
  }
  if (hooks.Set_Column_Widths)
    for (int g = 0; g < Osc_Grid_Count; ++g) hooks.Set_Column_Widths(T_Osc_Grid(g), part.Widths[g]);
  if (hooks.Set_Y_Axis) {
    for (int k = 1; k <= int(part.Y_Axes.size()); ++k) {
      T_Osc_Y_Axis_Setting a = part.Y_Axes[size_t(k - 1)];
      // A scaling outside 1..3 is reset to 1 before the hook sees it.
      if (a.Scaling < 1 || a.Scaling > 3) a.Scaling = 1;
      hooks.Set_Y_Axis(k, a);
    }
  }
  if (hooks.Hide_Cursors) hooks.Hide_Cursors();
}

// ---- Data part ----

void Write_Osc_Record_Data(TIni_Document& ini, const int32_t* words, int64_t count, const T_Osc_Step& step) {
  // The last key may be partly filled. A step is given only for a full key, so 250 words in keys
  // of 100 write 3 keys and step twice.
  const int64_t keys = Osc_Data_Key_Count(count);
  char value[Data_Value_Room];
  for (int64_t b = 0; b < keys; ++b) {
    const int64_t first = b * Osc_Words_Per_Data_Key;
    const int64_t n = std::min<int64_t>(Osc_Words_Per_Data_Key, count - first);
    ini.Write_String(Osc_Record_Section, Osc_Data_Key(b), QString::fromLatin1(value, Data_Value(value, words + first, n)));
    if (n == Osc_Words_Per_Data_Key && step) step();
  }
}

void Write_Osc_Record_Data_Lines(TText_File_Writer& out, const int32_t* words, int64_t count, const T_Osc_Step& step) {
  const int64_t keys = Osc_Data_Key_Count(count);
  // Two more than the value's room, for the CR LF appended after it.
  char value[Data_Value_Room + 2];
  for (int64_t b = 0; b < keys; ++b) {
    const int64_t first = b * Osc_Words_Per_Data_Key;
    const int64_t n = std::min<int64_t>(Osc_Words_Per_Data_Key, count - first);
    out.Write(Osc_Data_Key(b));
    out.Write(u"=");
    const int length = Data_Value(value, words + first, n);
    value[length] = '\r';
    value[length + 1] = '\n';
    // The value is only digits, "-" and ";", so it is written as ASCII.
    out.Write_Ascii(value, length + 2);
    if (n == Osc_Words_Per_Data_Key && step) step();
  }
}

namespace {

// The value of a Data key by its block; false when the key is missing.
using T_Data_Lookup = std::function<bool(int64_t block, T_Osc_Data_Value& value)>;

// held: words the keys can hold at most (0: not known).
bool Read_Data(const T_Data_Lookup& lookup, int64_t memory_words, int64_t held, std::vector<int32_t>& words,
               T_Osc_Record_Error& error, const T_Osc_Step& step) {
  words.clear();
  error = {};
  const int64_t keys = Osc_Data_Key_Count(memory_words);
  // Memory must be within 1..Osc_Max_Memory_Words before any key is read.
  if (memory_words <= 0 || memory_words > Osc_Max_Memory_Words)
    return Fail(error, T_Osc_File_Error::Bad_Memory_Size, QString::number(memory_words));
  // The last key the memory needs, and no further one.
  T_Osc_Data_Value value;
  // The last key the memory needs must exist and the one after it must not. For example, a memory
  // of 250 words needs blocks 0 to 2, and a block 3 gives Data_Count.
  if (!lookup(keys - 1, value)) return Fail(error, T_Osc_File_Error::Data_Count, Osc_Data_Key(keys - 1));
  if (lookup(keys, value)) return Fail(error, T_Osc_File_Error::Data_Count, Osc_Data_Key(keys));
  // The memory grows with the keys really read, so a file that claims a
  // large memory without holding it takes no more than it holds.
  words.reserve(size_t(std::min(memory_words, held)));
  for (int64_t b = 0; b < keys; ++b) {
    const int64_t first = b * Osc_Words_Per_Data_Key;
    const int64_t n = std::min<int64_t>(Osc_Words_Per_Data_Key, memory_words - first);
    // The words grow by one key at a time, just before that key is parsed.
    words.resize(size_t(first + n));
    T_Osc_File_Error code = T_Osc_File_Error::None;
    if (!lookup(b, value) || !Parse_Words(value, n, words.data() + first, code)) {
      // On failure the words are emptied, so no partial memory is returned.
      words.clear();
      // A missing key sets no code, so it is reported as Data_Count.
      return Fail(error, code == T_Osc_File_Error::None ? T_Osc_File_Error::Data_Count : code, Osc_Data_Key(b));
    }
    if (n == Osc_Words_Per_Data_Key && step) step();
  }
  return true;
}

}  // namespace

bool Read_Osc_Record_Data(const TIni_Document& ini, int64_t memory_words, std::vector<int32_t>& words,
                          T_Osc_Record_Error& error, const T_Osc_Step& step) {
  // The view handed out points into held, which stays valid until the next lookup overwrites it.
  // Read_Data parses each value before looking up the next.
  QString held;
  const T_Data_Lookup lookup = [&](int64_t block, T_Osc_Data_Value& value) {
    const QString key = Osc_Data_Key(block);
    if (!ini.Value_Exists(Osc_Record_Section, key)) return false;
    held = ini.Read_String(Osc_Record_Section, key, QString());
    value = T_Osc_Data_Value::Of(QStringView(held));
    return true;
  };
  return Read_Data(lookup, memory_words, 0, words, error, step);
}

bool Read_Osc_Record_Data(const T_Osc_Record_Text& text, int64_t memory_words, std::vector<int32_t>& words,
                          T_Osc_Record_Error& error, const T_Osc_Step& step) {
  const T_Data_Lookup lookup = [&](int64_t block, T_Osc_Data_Value& value) {
    // Blocks outside the split text, or not present in it, count as missing keys.
    if (block < 0 || block >= int64_t(text.Data.size()) || !text.Data[size_t(block)].Present()) return false;
    value = text.Data[size_t(block)];
    return true;
  };
  // A word takes at least one digit and its ";".
  return Read_Data(lookup, memory_words, text.Value_Size / 2, words, error, step);
}

bool Osc_Record_End_Line(const QStringList& lines, int64_t data_words) {
  // An empty line closes the settings part when data follows, or when the last line is not already
  // empty.
  return data_words > 0 || (!lines.isEmpty() && !lines.back().isEmpty());
}

T_Osc_Settings_Measure Osc_Record_Settings_Measure(const TIni_Document& settings, int64_t data_words) {
  const QStringList lines = settings.Lines();
  T_Osc_Settings_Measure m;
  for (const QString& line : lines) m.Add(line);
  // The closing line is counted too, so the measure matches what a save writes.
  if (Osc_Record_End_Line(lines, data_words)) m.Add(QStringView());
  return m;
}

QStringList Osc_Record_File_Lines(const TIni_Document& ini) {
  // With no data, an empty line is added only when the last line is not already empty.
  QStringList lines = ini.Lines();
  if (Osc_Record_End_Line(lines, 0)) lines << QString();
  return lines;
}
