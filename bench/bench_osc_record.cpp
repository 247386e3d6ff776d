// Writing and reading a full oscilloscope record file at 2^20 and at 2^24
// memory words (the largest a file may give; about 373 MB of UTF-16 text)
// next to plain I/O of the same bytes: an atomic write, and a read split into
// lines. After the run it prints, per size, the file size, the two time
// ratios and the peak memory of a save and of a read over the file size. The
// peak is the growth of the resident set (its high-water mark) in a fresh
// process of this program that does only that save or read.
//
// Then files that are no record: a file at the cap in UTF-8 (and in UTF-16)
// that is one long line, with the time and the peak of its refusal; and the
// column widths: a record whose channel widths are 1,000,000 ";" and a layout
// at its 4 MiB cap whose widths fill it, each with the time of its read.
//
// Last, records in the 8-bit encodings with lines that are not plain ASCII,
// each read once in a fresh process, with the time of the read and its peak
// over the file size: the largest memory in words of one digit (about 36 MB)
// with every Data line ending in a no-break space (the byte A0 in
// Windows-1252, U+00A0 in UTF-8) and, to compare, in plain ASCII; 3,200,000
// words of every size with U+00A0; and 16,300 settings lines (keys of plain
// ASCII, comments of "ä") in UTF-8 before a record of 1,000 words.
// `bench_osc_record --shapes` prints these alone.
#include <benchmark/benchmark.h>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Bench_Time_Ratio.h"
#include "Def_Params.h"
#include "Funkce_Rozlozeni.h"
#include "MemTextFile.h"
#include "Ini_Document.h"
#include "Osc_Channel_Func.h"
#include "Osc_Record_File.h"
#include "Osc_Record_Format.h"
#include "Osc_Trigger_Func.h"
#include "Peak_Memory.h"

namespace {

// One memory size: its words, the record file and a plain file of the same bytes.
struct TSize {
  const char* name;
  int32_t words_count;
  std::vector<int32_t> words;
  QString record, plain;
  QByteArray bytes;  // the record file's bytes
  TIni_Document settings;  // the settings part of the record
};

// Sixteen recorded channels of one word each, two triggers.
TIni_Document Make_Settings(int32_t memory_words) {
  static T_Param_Table params;
  params.Free_Param_Definitions();
  params.T_Pole_Basic_Skupin_Param = QStringList{QStringLiteral("Bench")};
  for (int i = 0; i < 16; ++i) {
    T_Def_Param p;
    p.Name = QStringLiteral("Parameter %1").arg(i);
    p.Unit_ = QStringLiteral("rpm");
    for (int a = 0; a < 2; ++a) {
      p.Axis_Param[a].Adr_Group = uint8_t(40 + a);
      p.Axis_Param[a].Adr_Item = uint8_t(i);
      p.Axis_Param[a].Enable = true;
      p.Axis_Param[a].Correct_Value = true;
    }
    params.T_Pole_Param.push_back(p);
  }
  T_Osc_Channel_List channels(params);
  T_Osc_Trigger_List triggers(params);
  channels.Init();
  triggers.Init();
  for (int i = 0; i < 16; ++i) channels.Add(i, i % 2, false);
  triggers.Add(0, 0);
  triggers.Add(1, 1);
  T_Osc_Record_Info info;
  info.Value = {memory_words, 50, 1, memory_words / 16, 16, 100000, 17, 0, 1, 50};
  TIni_Document settings;
  Write_Osc_Settings_Part(settings, T_Osc_Settings_Place::Record_File,
                          Osc_Settings_Part_Of(channels, triggers, T_Osc_Settings_Hooks{}, info));
  return settings;
}

// Words over the whole 32-bit range, as a recorder of mixed channels leaves them.
std::vector<int32_t> Make_Words(int32_t count) {
  std::vector<int32_t> words(static_cast<size_t>(count));
  uint32_t x = 12345;
  for (int32_t& w : words) {
    x = x * 1664525u + 1013904223u;
    w = int32_t(x);
  }
  return words;
}

bool Save_Record(const TSize& s) {
  T_Osc_Record_Error error;
  return Save_Osc_Record_Document(s.settings, s.record, s.words.data(), s.words_count, error);
}

bool Read_Record(const TSize& s) {
  T_Osc_Record_Content content;
  T_Osc_Record_Error error;
  const bool ok = Read_Osc_Record_File(s.record, content, error) && content.Words == s.words;
  benchmark::DoNotOptimize(content.Words.data());
  return ok;
}

void BM_Record_Write(benchmark::State& state, const TSize* s) {
  for (auto _ : state)
    if (!Save_Record(*s)) state.SkipWithError("record not saved");
  state.SetBytesProcessed(int64_t(state.iterations()) * s->bytes.size());
}

void BM_Plain_Write(benchmark::State& state, const TSize* s) {
  for (auto _ : state) {
    QSaveFile f(s->plain);
    if (!f.open(QIODevice::WriteOnly) || f.write(s->bytes) != s->bytes.size() || !f.commit())
      state.SkipWithError("plain file not written");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s->bytes.size());
}

void BM_Record_Read(benchmark::State& state, const TSize* s) {
  for (auto _ : state)
    if (!Read_Record(*s)) state.SkipWithError("record not read back");
  state.SetBytesProcessed(int64_t(state.iterations()) * s->bytes.size());
}

// The file read whole and split into lines (QByteArray::split at LF).
void BM_Plain_Read_Split(benchmark::State& state, const TSize* s) {
  for (auto _ : state) {
    QFile f(s->plain);
    if (!f.open(QIODevice::ReadOnly)) state.SkipWithError("plain file not read");
    const QList<QByteArray> lines = f.readAll().split('\n');
    benchmark::DoNotOptimize(lines.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * s->bytes.size());
}

// A file of `bytes` bytes at most that is one long line: a record's first
// section and a key whose value never ends, in UTF-8 (no mark) or UTF-16.
bool Write_Long_Line(const QString& file, qint64 bytes, bool utf16) {
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QString head = QStringLiteral("[Channels]\r\nCol_Width=");
  QByteArray block;
  if (utf16) {
    block = QByteArray("\xFF\xFE", 2);
    TMemTextFile::Append_Encoded(block, head, cfUNICODE);
  } else {
    block = head.toUtf8();
  }
  qint64 left = bytes - block.size();
  if (f.write(block) != block.size()) return false;
  const QByteArray fill = utf16 ? QByteArray(1 << 20, '\0').replace(QByteArray(2, '\0'), QByteArray("7\0", 2))
                                : QByteArray(1 << 20, '7');
  while (left > 0) {
    const qint64 n = std::min<qint64>(left, fill.size()) & ~qint64(1);
    if (n <= 0 || f.write(fill.constData(), n) != n) return n <= 0;
    left -= n;
  }
  return true;
}

// The channel widths of a record of 1000 words: 1,000,000 ";".
bool Write_Wide_Record(const QString& file) {
  std::vector<int32_t> words = Make_Words(1000);
  TIni_Document settings = Make_Settings(1000);
  settings.Write_String(QStringLiteral("Channels"), QStringLiteral("Col_Width"), QString(1000000, QLatin1Char(';')));
  T_Osc_Record_Error error;
  return Save_Osc_Record_Document(settings, file, words.data(), 1000, error);
}

// A layout at its cap: the channel widths fill it.
bool Write_Wide_Layout(const QString& file) {
  TIni_Document layout;
  const QString s = QStringLiteral("Oscilloscope");
  layout.Write_String(s, QStringLiteral("Channels_Col_Width"), QString());
  layout.Write_String(s, QStringLiteral("Record_Info"), QStringLiteral("0\\=0\\=0\\=0\\=0\\=0\\=0\\=0\\=0\\=0"));
  const qint64 room = (Layout_File_Max_Bytes - TMemTextFile::Encode_Lines(layout.Lines(), cfUNICODE).size()) / 2;
  layout.Write_String(s, QStringLiteral("Channels_Col_Width"), QString(int(room), QLatin1Char(';')));
  return layout.Save_To_File(file, cfUNICODE);
}

void BM_Widths_Record(benchmark::State& state, const QString* file) {
  for (auto _ : state) {
    T_Osc_Record_Content content;
    T_Osc_Record_Error error;
    if (!Read_Osc_Record_File(*file, content, error) || content.Settings.Widths[0].size() != 9)
      state.SkipWithError("record not read");
  }
}

void BM_Widths_Layout(benchmark::State& state, const QString* file) {
  for (auto _ : state) {
    TIni_Document ini;
    T_Osc_Settings_Part part;
    T_Osc_Record_Error error;
    if (!Load_Layout_File(ini, *file) || !Read_Osc_Settings_Part(ini, T_Osc_Settings_Place::Layout, part, error) ||
        part.Widths[0].size() != 9)
      state.SkipWithError("layout not read");
  }
}


// The child's part of a peak measurement: `mode` (save or read) on the file
// with that many words; prints how far the resident set grew, in bytes.
int Peak_Child(const char* mode, int32_t words_count, const char* file) {
  TSize s{"", words_count, {}, QString::fromLocal8Bit(file), {}, {}, {}};
  const bool save = std::strcmp(mode, "save") == 0;
  if (save) {
    s.words = Make_Words(words_count);
    s.settings = Make_Settings(words_count);
  }
  const long before = Max_Rss_Kb();
  QElapsedTimer timer;
  timer.start();
  if (std::strcmp(mode, "refuse") == 0) {
    // A file that is no record: its refusal, timed.
    T_Osc_Record_Content content;
    T_Osc_Record_Error error;
    if (Read_Osc_Record_File(s.record, content, error)) return 1;
    std::printf("%lld %lld\n", (Max_Rss_Kb() - before) * 1024LL, static_cast<long long>(timer.nsecsElapsed()));
    return 0;
  }
  bool ok;
  if (save) {
    ok = Save_Record(s);
  } else {
    T_Osc_Record_Content content;
    T_Osc_Record_Error error;
    ok = Read_Osc_Record_File(s.record, content, error) && int64_t(content.Words.size()) == words_count;
  }
  if (!ok) return 1;
  std::printf("%lld %lld\n", (Max_Rss_Kb() - before) * 1024LL, static_cast<long long>(timer.nsecsElapsed()));
  return 0;
}

// How far the resident set grows while a save or a read runs, in bytes,
// measured in a fresh process of this program that does nothing else; -1
// when it fails.
long long Peak_Growth(const char* mode, const TSize& s, long long* nanoseconds = nullptr) {
  const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  const QString command = QStringLiteral("'%1' --peak %2 %3 '%4'").arg(self, QLatin1String(mode)).arg(s.words_count).arg(s.record);
  FILE* child = popen(command.toLocal8Bit().constData(), "r");
  if (!child) return -1;
  long long growth = -1, ns = -1;
  if (std::fscanf(child, "%lld", &growth) != 1) growth = -1;
  if (nanoseconds && std::fscanf(child, "%lld", &ns) != 1) ns = -1;
  if (nanoseconds) *nanoseconds = ns;
  return pclose(child) == 0 ? growth : -1;
}

std::string Name(const char* function, const TSize& s) { return std::string(function) + "/" + s.name; }

// A record file in an 8-bit encoding: the settings part of `words` words
// with `notes` lines of 250 characters before it (of plain ASCII: keys of a
// section [Notes], else comments of "ä"), then the Data lines, each ended by
// `line_end`; the words are those of Make_Words, or one decimal digit each
// (`digits`). Windows-1252 or UTF-8 (no mark).
QByteArray Shape_Bytes(int32_t words, bool digits, int notes, bool ascii_notes, const QString& line_end, bool cp1252) {
  QString settings;
  if (notes > 0 && ascii_notes) settings += QStringLiteral("[Notes]\r\n");
  for (int i = 0; i < notes; ++i)
    settings += (ascii_notes ? QStringLiteral("N%1=").arg(i, 5, 10, QLatin1Char('0')) + QString(243, QLatin1Char('a'))
                             : QLatin1Char(';') + QString(249, QChar(0xE4))) +
                QStringLiteral("\r\n");
  for (const QString& line : Make_Settings(words).Lines()) settings += line + QStringLiteral("\r\n");
  const QString end = line_end + QStringLiteral("\r\n");
  const QByteArray end_bytes = cp1252 ? end.toLatin1() : end.toUtf8();
  QByteArray bytes = cp1252 ? settings.toLatin1() : settings.toUtf8();
  const std::vector<int32_t> w = Make_Words(words);
  char value[16];
  for (int32_t b = 0; b < int32_t(Osc_Data_Key_Count(words)); ++b) {
    bytes += Osc_Data_Key(b).toLatin1() + '=';
    for (int32_t k = b * Osc_Words_Per_Data_Key; k < std::min(words, (b + 1) * Osc_Words_Per_Data_Key); ++k) {
      const int32_t v = digits ? int32_t(uint32_t(w[size_t(k)]) % 10) : w[size_t(k)];
      char* p = std::to_chars(value, value + 11, v).ptr;
      *p++ = ';';
      bytes.append(value, int(p - value));
    }
    bytes += end_bytes;
  }
  return bytes;
}

// Reads the shapes above, each once in a fresh process: the time and the peak.
int Print_Shapes(const QTemporaryDir& dir) {
  const struct {
    const char* name;
    int32_t words;
    bool digits;
    int notes;
    bool ascii_notes;
    QString line_end;
    bool cp1252;
  } shapes[] = {
      {"Windows-1252, 2^24 words of one digit, every Data line ending in A0", Osc_Max_Memory_Words, true, 0, false,
       QString(QChar(0xA0)), true},
      {"UTF-8, 2^24 words of one digit, every Data line ending in U+00A0", Osc_Max_Memory_Words, true, 0, false,
       QString(QChar(0xA0)), false},
      {"plain ASCII, 2^24 words of one digit", Osc_Max_Memory_Words, true, 0, false, QString(), true},
      {"UTF-8, 3,200,000 words, every Data line ending in U+00A0", 3200000, false, 0, false, QString(QChar(0xA0)),
       false},
      {"UTF-8, 16,300 settings lines of plain ASCII, 1,000 words", 1000, false, 16300, true, QString(), false},
      {"UTF-8, 16,300 settings lines of \"\u00e4\", 1,000 words", 1000, false, 16300, false, QString(), false},
  };
  for (const auto& shape : shapes) {
    TSize s{"", shape.words, {}, dir.filePath(QStringLiteral("shape.Osc_KRV")), {}, {}, {}};
    {
      const QByteArray bytes =
          Shape_Bytes(shape.words, shape.digits, shape.notes, shape.ascii_notes, shape.line_end, shape.cp1252);
      QFile f(s.record);
      if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) return 1;
    }
    const double size = double(QFileInfo(s.record).size());
    long long ns = -1;
    const long long peak = Peak_Growth("read", s, &ns);
    std::printf("Record file, %s (%.0f bytes): read in %.3f s, peak / file size: %.2f (%lld bytes)\n", shape.name,
                size, double(ns) / 1e9, double(peak) / size, peak);
    QFile::remove(s.record);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--peak") == 0) return Peak_Child(argv[2], std::atoi(argv[3]), argv[4]);
  QTemporaryDir dir;
  if (argc == 2 && std::strcmp(argv[1], "--shapes") == 0) return Print_Shapes(dir);
  std::vector<std::unique_ptr<TSize>> sizes;
  sizes.push_back(std::make_unique<TSize>(TSize{"2^20", 1 << 20, {}, {}, {}, {}, {}}));
  sizes.push_back(std::make_unique<TSize>(TSize{"2^24", Osc_Max_Memory_Words, {}, {}, {}, {}, {}}));
  for (auto& s : sizes) {
    s->record = dir.filePath(QStringLiteral("full_%1.Osc_KRV").arg(s->words_count));
    s->plain = dir.filePath(QStringLiteral("plain_%1.bin").arg(s->words_count));
    s->words = Make_Words(s->words_count);
    s->settings = Make_Settings(s->words_count);
    if (!Save_Record(*s)) return 1;
    QFile f(s->record);
    if (!f.open(QIODevice::ReadOnly)) return 1;
    s->bytes = f.readAll();
    QSaveFile plain(s->plain);
    if (!plain.open(QIODevice::WriteOnly) || plain.write(s->bytes) != s->bytes.size() || !plain.commit()) return 1;
  }
  const QString wide_record = dir.filePath(QStringLiteral("wide.Osc_KRV"));
  const QString wide_layout = dir.filePath(QStringLiteral("wide.layout"));
  if (!Write_Wide_Record(wide_record) || !Write_Wide_Layout(wide_layout)) return 1;
  benchmark::RegisterBenchmark("BM_Widths_Record/1000000", BM_Widths_Record, &wide_record)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("BM_Widths_Layout/4MiB", BM_Widths_Layout, &wide_layout)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  for (auto& s : sizes) {
    const TSize* p = s.get();
    benchmark::RegisterBenchmark(Name("BM_Record_Write", *p).c_str(), BM_Record_Write, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(Name("BM_Plain_Write", *p).c_str(), BM_Plain_Write, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(Name("BM_Record_Read", *p).c_str(), BM_Record_Read, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(Name("BM_Plain_Read_Split", *p).c_str(), BM_Plain_Read_Split, p)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Time_Ratio_Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (auto& s : sizes) {
    const TSize& z = *s;
    const double size = double(z.bytes.size());
    const long long save_peak = Peak_Growth("save", z);
    const long long read_peak = Peak_Growth("read", z);
    std::printf("Record file of %s words: %lld bytes\n", z.name, static_cast<long long>(z.bytes.size()));
    std::printf("  save / plain write: %.2f\n",
                reporter.Ratio(Name("BM_Record_Write", z).c_str(), Name("BM_Plain_Write", z).c_str()));
    std::printf("  read / plain read and split: %.2f\n",
                reporter.Ratio(Name("BM_Record_Read", z).c_str(), Name("BM_Plain_Read_Split", z).c_str()));
    std::printf("  save peak / file size: %.2f (%lld bytes)\n", double(save_peak) / size, save_peak);
    std::printf("  read peak / file size: %.2f (%lld bytes)\n", double(read_peak) / size, read_peak);
  }
  for (bool utf16 : {false, true}) {
    TSize s{"", 0, {}, dir.filePath(QStringLiteral("long_line.Osc_KRV")), {}, {}, {}};
    if (!Write_Long_Line(s.record, Osc_Record_File_Max_Bytes, utf16)) return 1;
    long long ns = -1;
    const long long peak = Peak_Growth("refuse", s, &ns);
    std::printf("Record file at the cap (%lld bytes), %s, one long line: refused in %.3f s, peak / file size: %.2f "
                "(%lld bytes)\n",
                static_cast<long long>(Osc_Record_File_Max_Bytes), utf16 ? "UTF-16" : "UTF-8", double(ns) / 1e9,
                double(peak) / double(Osc_Record_File_Max_Bytes), peak);
    QFile::remove(s.record);
  }
  return Print_Shapes(dir);
}
