// Feeds arbitrary bytes to the oscilloscope record reader, as a record file
// and as a layout's oscilloscope section.
//
// Invariants:
// - a settings part that is read holds at most 32 channel rows, 8 trigger
//   rows and 4 Y axes, at most as many column widths as the grid has
//   columns, each -1 or 0..10000, point symbols of one
//   byte, Y-axis captions as the axis grid keeps a typed one (no blanks at
//   the start, no CR), and a header that passes the check (for a record file
//   a memory of 1 .. 2^24 words with a ring inside it);
// - written again and read again it is the same part, and so are its lines;
// - the data part read holds exactly the header's memory, and written and
//   read again gives the same words;
// - the text split into its settings part and its data part in place reads
//   the same settings part, words and errors as the whole INI document, and
//   keeps no Data key past the largest memory's; an 8-bit text split where
//   its bytes lie gives the same as its decoded text (the same refusal, the
//   same settings lines, the same words and errors), also with a settings
//   part limited to 256 characters, so that short inputs reach the limit;
// - planned against a parameter table, every kept row names an existing
//   parameter on axis 0 or 1, at most 16 words are recorded and at most one
//   trigger is enabled; put into the lists, the lists hold exactly the
//   planned rows and the planned recording, and the lists' own settings part
//   is again readable.
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "Def_Params.h"
#include "Fuzz_Files.h"
#include "Ini_Document.h"
#include "MemTextFile.h"
#include "Osc_Channel_Func.h"
#include "Osc_Fixture.h"
#include "Osc_Record_Format.h"
#include "Osc_Trigger_Func.h"

namespace {

T_Param_Table& Table() {
  static T_Param_Table t;
  static const bool filled = [] {
    Osc_Fixture::Fill(t);
    return true;
  }();
  (void)filled;
  return t;
}

void Check_Part(const T_Osc_Settings_Part& part, T_Osc_Settings_Place place) {
  FUZZ_CHECK(part.Channels.size() <= size_t(Osc_Max_Channels));
  FUZZ_CHECK(part.Triggers.size() <= size_t(Osc_Max_Triggers));
  FUZZ_CHECK(part.Y_Axes.size() <= size_t(Osc_Max_Y_Axes));
  for (int g = 0; g < Osc_Grid_Count; ++g) {
    const std::vector<int>& widths = part.Widths[size_t(g)];
    FUZZ_CHECK(int(widths.size()) <= Osc_Grid_Columns(T_Osc_Grid(g)));
    for (int w : widths) FUZZ_CHECK(w == Osc_Width_Keep || (w >= 0 && w <= Osc_Max_Column_Width));
  }
  for (const T_Osc_Channel_Record& c : part.Channels) FUZZ_CHECK(c.Point_Symbol >= 0 && c.Point_Symbol <= 255);
  // What the program takes from a file is what a save gives back.
  for (const T_Osc_Y_Axis_Setting& a : part.Y_Axes) FUZZ_CHECK(Osc_Y_Axis_Caption(a.Caption) == a.Caption);
  T_Osc_Record_Error error;
  FUZZ_CHECK(Check_Osc_Record_Header(part.Info, place == T_Osc_Settings_Place::Record_File, error));
  const int64_t M = part.Info[T_Osc_Record_Info::Memory_Size];
  FUZZ_CHECK(M >= 0 && M <= Osc_Max_Memory_Words);
  if (M > 0) {
    const int64_t L = part.Info[T_Osc_Record_Info::Ring_Length], W = part.Info[T_Osc_Record_Info::Words_Per_Sample];
    FUZZ_CHECK(L >= 1 && W >= 1 && W <= 16 && L * W <= M);
  }
}

// Written again and read again: the same part and the same lines.
void Check_Round_Trip(const T_Osc_Settings_Part& part, T_Osc_Settings_Place place) {
  TIni_Document again;
  Write_Osc_Settings_Part(again, place, part);
  T_Osc_Settings_Part back;
  T_Osc_Record_Error error;
  FUZZ_CHECK(Read_Osc_Settings_Part(again, place, back, error));
  FUZZ_CHECK(back == part);
  TIni_Document third;
  Write_Osc_Settings_Part(third, place, back);
  FUZZ_CHECK(third.Lines() == again.Lines());
}

void Check_Plan_And_Lists(const T_Osc_Settings_Part& part, T_Osc_Settings_Place place) {
  T_Param_Table& params = Table();
  const T_Osc_Load_Plan plan = Plan_Osc_Settings_Load(part, params);
  FUZZ_CHECK(plan.Channels.size() + plan.Triggers.size() + size_t(plan.Dropped) ==
             part.Channels.size() + part.Triggers.size());
  int words = 0, enabled_triggers = 0;
  for (const T_Osc_Load_Row& r : plan.Channels) {
    FUZZ_CHECK(params.Valid_Row(r.Index) && (r.Axis == 0 || r.Axis == 1));
    FUZZ_CHECK(!Is_Second_Row_Type(params.T_Pole_Param[r.Index].Unit_Type));
    FUZZ_CHECK(r.Record >= 0 && r.Record < int(part.Channels.size()));
    if (r.Enable) words += Osc_Type_Words(params.T_Pole_Param[r.Index].Unit_Type);
  }
  for (const T_Osc_Load_Row& r : plan.Triggers) {
    FUZZ_CHECK(params.Valid_Row(r.Index) && (r.Axis == 0 || r.Axis == 1));
    FUZZ_CHECK(r.Record >= 0 && r.Record < int(part.Triggers.size()));
    enabled_triggers += r.Enable ? 1 : 0;
  }
  FUZZ_CHECK(words == plan.Recorded_Words && words <= Osc_Max_Sample_Words);
  FUZZ_CHECK(enabled_triggers <= 1);

  T_Osc_Channel_List channels(params);
  T_Osc_Trigger_List triggers(params);
  channels.Init();
  triggers.Init();
  std::array<T_Osc_Y_Axis_Setting, 4> axes;
  T_Osc_Settings_Hooks hooks;
  hooks.Set_Y_Axis = [&](int k, const T_Osc_Y_Axis_Setting& a) {
    FUZZ_CHECK(k >= 1 && k <= 4);
    FUZZ_CHECK(a.Scaling >= 1 && a.Scaling <= 3);
    axes[size_t(k - 1)] = a;
  };
  hooks.Y_Axis = [&](int k) { return axes[size_t(k - 1)]; };
  Apply_Osc_Settings_Part(part, plan, channels, triggers, hooks);
  FUZZ_CHECK(channels.Count() == int(plan.Channels.size()));
  FUZZ_CHECK(triggers.Count() == int(plan.Triggers.size()));
  FUZZ_CHECK(channels.Recorded_Words() == plan.Recorded_Words);
  for (int r = 1; r <= channels.Count(); ++r) {
    FUZZ_CHECK(channels.Channel(r).Par_Array_Index == plan.Channels[size_t(r - 1)].Index);
    FUZZ_CHECK(channels.Row_Y_Axis(r) >= 1 && channels.Row_Y_Axis(r) <= 4);
  }
  FUZZ_CHECK(triggers.Enabled_Row() == 0 || triggers.Trigger(triggers.Enabled_Row()).Enable);

  const T_Osc_Settings_Part own = Osc_Settings_Part_Of(channels, triggers, hooks, part.Info);
  TIni_Document doc;
  Write_Osc_Settings_Part(doc, place, own);
  T_Osc_Settings_Part back;
  T_Osc_Record_Error error;
  FUZZ_CHECK(Read_Osc_Settings_Part(doc, place, back, error));
  FUZZ_CHECK(back.Channels.size() == own.Channels.size() && back.Triggers.size() == own.Triggers.size());
}

void Check_Data(const TIni_Document& ini, const T_Osc_Record_Text& parts, const T_Osc_Settings_Part& part) {
  const int64_t M = part.Info[T_Osc_Record_Info::Memory_Size];
  std::vector<int32_t> words;
  T_Osc_Record_Error error;
  int steps = 0;
  const bool ok = Read_Osc_Record_Data(ini, M, words, error, [&] { ++steps; });
  // The data part read in place from the text: the same words or the same error.
  std::vector<int32_t> in_place;
  T_Osc_Record_Error in_place_error;
  FUZZ_CHECK(Read_Osc_Record_Data(parts, M, in_place, in_place_error) == ok);
  FUZZ_CHECK(in_place == words);
  FUZZ_CHECK(in_place_error.Code == error.Code && in_place_error.Key == error.Key);
  if (!ok) {
    FUZZ_CHECK(words.empty());
    FUZZ_CHECK(error.Code == T_Osc_File_Error::Data_Count || error.Code == T_Osc_File_Error::Bad_Data);
    return;
  }
  FUZZ_CHECK(int64_t(words.size()) == M);
  FUZZ_CHECK(steps == M / Osc_Words_Per_Data_Key);
  TIni_Document again;
  Write_Osc_Record_Data(again, words.data(), M);
  std::vector<int32_t> back;
  FUZZ_CHECK(Read_Osc_Record_Data(again, M, back, error));
  FUZZ_CHECK(back == words);
}

// What a split keeps: no key past the largest memory's; nothing when it was refused.
void Check_Kept(const T_Osc_Record_Text& parts) {
  FUZZ_CHECK(int64_t(parts.Data.size()) <= Osc_Data_Key_Count(Osc_Max_Memory_Words) + 1);
  if (!parts.Refused.isEmpty()) FUZZ_CHECK(parts.Data.empty() && parts.Settings.Lines().isEmpty());
}

// The bytes of an 8-bit text split where they lie: the same refusal, the
// same settings lines and the same Data values (words and errors) as the
// decoded text, with the settings part's own limit and with a small one.
void Check_Bytes_Split(const QByteArray& bytes, const QString& text, const T_Osc_Record_Text& parts) {
  int mark = 0;
  const TText_Encoding encoding = TMemTextFile::Detect_Encoding(bytes, &mark);
  if (encoding == TText_Encoding::UTF16_LE || encoding == TText_Encoding::UTF16_BE) return;
  constexpr qsizetype small = 256;
  T_Osc_Record_Text small_parts;
  Split_Osc_Record_Text(text, small_parts, small);
  Check_Kept(small_parts);
  for (const qsizetype max_settings : {Osc_Max_Settings_Size, small}) {
    const T_Osc_Record_Text& wide = max_settings == small ? small_parts : parts;
    T_Osc_Record_Text narrow;
    Split_Osc_Record_Bytes(bytes, mark, encoding, narrow, max_settings);
    Check_Kept(narrow);
    FUZZ_CHECK(narrow.Refused == wide.Refused);
    if (!wide.Refused.isEmpty()) continue;
    FUZZ_CHECK(narrow.Settings.Lines() == wide.Settings.Lines());
    FUZZ_CHECK(narrow.Data.size() == wide.Data.size());
    for (size_t b = 0; b < narrow.Data.size(); ++b) FUZZ_CHECK(narrow.Data[b].Present() == wide.Data[b].Present());
    for (int64_t m : {int64_t(1), int64_t(2), int64_t(100), int64_t(101), int64_t(250)}) {
      std::vector<int32_t> a, b;
      T_Osc_Record_Error ea, eb;
      FUZZ_CHECK(Read_Osc_Record_Data(narrow, m, a, ea) == Read_Osc_Record_Data(wide, m, b, eb));
      FUZZ_CHECK(a == b && ea.Code == eb.Code && ea.Key == eb.Key);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString text = TMemTextFile::Decode_Bytes(bytes);
  TIni_Document ini(TMemTextFile::Split_Lines(text));
  T_Osc_Record_Text parts;
  Split_Osc_Record_Text(text, parts);
  // A text whose settings part passes the limits is no record file: the
  // split refuses it and keeps nothing (the whole document is still read).
  Check_Kept(parts);
  Check_Bytes_Split(bytes, text, parts);
  const bool split = parts.Refused.isEmpty();

  for (T_Osc_Settings_Place place : {T_Osc_Settings_Place::Record_File, T_Osc_Settings_Place::Layout}) {
    T_Osc_Settings_Part part;
    T_Osc_Record_Error error;
    const bool ok = Read_Osc_Settings_Part(ini, place, part, error);
    if (place == T_Osc_Settings_Place::Record_File && split) {
      // The settings part without the text's data part reads the same.
      T_Osc_Settings_Part split_part;
      T_Osc_Record_Error split_error;
      FUZZ_CHECK(Read_Osc_Settings_Part(parts.Settings, place, split_part, split_error) == ok);
      FUZZ_CHECK(split_error.Code == error.Code && (!ok || split_part == part));
    }
    if (!ok) {
      FUZZ_CHECK(error.Code != T_Osc_File_Error::None);
      FUZZ_CHECK(!Osc_Record_Error_Text(error).isNull());
      continue;
    }
    Check_Part(part, place);
    Check_Round_Trip(part, place);
    Check_Plan_And_Lists(part, place);
    if (place == T_Osc_Settings_Place::Record_File && split) Check_Data(ini, parts, part);
  }
  return 0;
}
