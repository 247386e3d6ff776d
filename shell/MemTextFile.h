// TMemTextFile: a whole text file held in memory as a list of lines.
//
// Loading detects the encoding by the byte-order mark (UTF-8, UTF-16 little-
// and big-endian); a file without a mark is taken as UTF-8 when it is valid
// UTF-8 throughout, otherwise as Windows-1252. Lines end at CR LF, LF or CR;
// a line break at the end of the file does not make an empty last line.
//
// Only a regular file is read (a folder, a FIFO, a device is refused without
// waiting on it), and only up to a size cap that the caller gives for its
// kind of file, checked before anything is read. A read that does not return
// the whole file, or that runs out of memory, is a failed load.
//
// Saving always writes a byte-order mark (UTF-16 little-endian or UTF-8) and
// ends every line with CR LF, through TText_File_Writer (Text_File_Writer.h),
// which holds the rules of every save: a save that fails leaves the old file
// as it was, returns false and tells why in LastError(). A save that would
// make the file larger than the cap of its kind (the cap its reader reads)
// is refused too.
//
// Each user owns its instance; an instance is never shared between threads.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstring>
#include <limits>
#include <sys/stat.h>

#include "TFd.h"
#include "Text_File_Writer.h"

// Encoding found by the last load.
enum class TText_Encoding {
  None,        // nothing loaded yet
  UTF16_LE,    // mark FF FE
  UTF16_BE,    // mark FE FF
  UTF8_BOM,    // mark EF BB BF
  UTF8,        // no mark, valid UTF-8
  Windows_1252 // no mark, not valid UTF-8
};

// Reads a whole regular file of at most max_bytes (never more than
// Max_Whole_File_Bytes) into bytes: TMemTextFile::Load_OK, Load_Not_Found when
// the file does not exist, Load_Read_Failed with the reason in error when it
// is not a regular file, is larger than the cap, cannot be read whole or does
// not fit in memory. bytes is changed only on success.
int Read_Whole_File(const QString& file_name, qint64 max_bytes, QByteArray& bytes, QString& error);
// The upper bound of every cap (a byte array holds less than 2 GiB).
constexpr qint64 Max_Whole_File_Bytes = qint64(1) << 30;
// The reason of a load that ran out of memory.
QString Out_Of_Memory_Text();

class TMemTextFile {
 public:
  // Results of LoadFromFile.
  static constexpr int Load_OK = 0;
  static constexpr int Load_Read_Failed = 254;
  static constexpr int Load_Not_Found = 255;
  // The cap of a text file whose reader gives none of its own.
  static constexpr qint64 Default_Max_Bytes = qint64(64) << 20;

  TMemTextFile() = default;

  // 0 on success (lines replaced, read position 0); 255 when the file does not
  // exist, 254 when it cannot be read: not a regular file, larger than
  // max_bytes, not read whole, or out of memory (LastError() tells which).
  // On failure the lines stay unchanged.
  int LoadFromFile(const QString& file_name, qint64 max_bytes = Default_Max_Bytes);
  // Writes the mark of the encoding and every line followed by CR LF in
  // place of the file (TText_File_Writer). False when the folder does not
  // exist, the name is not a regular file (nor a link to one that may be
  // followed), the file would be larger than max_bytes or the write fails;
  // the old file is then left as it was.
  bool SaveToFile(const QString& file_name, TEncodingFlag encoding, qint64 max_bytes = Unlimited_Save_Bytes);
  // Why the last load or save failed (empty after a success).
  QString LastError() const { return FLast_Error; }
  // Encoding detected by the last successful load.
  TText_Encoding Loaded_Encoding() const { return FLoaded_Encoding; }

  void Clear();
  // The line at the read position (then advanced); false and an empty text at
  // the end.
  bool Readln(QString& text);
  // Appends a line.
  void Writeln(const QString& text);
  // The line at the index; false and an empty text outside 0..Count()-1.
  bool GetString(int index, QString& text) const;
  // Inserts before the line at the index (clamped to 0..Count()).
  void Insertln(int index, const QString& text);
  int Count() const { return static_cast<int>(FStringList.size()); }
  // Characters of the whole text, every line counted with its CR LF.
  qint64 FileSize() const;
  // Sets the read position when 0 <= index < Count(); otherwise no change.
  void SetReadLine(int index);
  int GetReadLine() const { return FStringList_Read_Index; }
  // The whole text, every line followed by CR LF.
  QString GetText() const;
  // Replaces the lines by the text split at its line breaks; the read
  // position stays.
  void SetText(const QString& text);
  const QStringList& Lines() const { return FStringList; }

  // Hands the lines to an INI document (which parses them) and back.
  // (Any document with Set_Lines and Lines: the INI document includes this
  // file, not the other way round.)
  template <class Ini>
  void GetStringsToMemIni(Ini& ini) const {
    ini.Set_Lines(FStringList);
  }
  template <class Ini>
  void SetStringsFromMemIni(const Ini& ini) {
    FStringList = ini.Lines();
    FStringList_Read_Index = 0;
  }

  // Bracket a batch of changes; no effect on the content.
  void BeginUpdate() {}
  void EndUpdate() {}

  // The decoding and encoding used by LoadFromFile and SaveToFile.
  static QString Decode_Bytes(const QByteArray& bytes, TText_Encoding* found = nullptr);
  static QByteArray Encode_Lines(const QStringList& lines, TEncodingFlag encoding);
  // Appends the text in the encoding (without a mark).
  static void Append_Encoded(QByteArray& out, QStringView text, TEncodingFlag encoding);
  // Reads a whole regular file of at most max_bytes as one text, decoded as
  // LoadFromFile decodes it, without splitting it into lines. A UTF-16 file
  // is read straight into the text, so a large file is held once. Returns the
  // results of LoadFromFile, with the reason in error; text is changed only
  // on success.
  // With `undecoded`, a file in an 8-bit encoding (UTF-8 with or without
  // its mark, Windows-1252) is not decoded: its bytes go there, mark and all,
  // and text stays as it is; found tells the encoding.
  static int Read_Text(const QString& file_name, qint64 max_bytes, QString& text, QString& error,
                       TText_Encoding* found = nullptr, QByteArray* undecoded = nullptr);
  // The encoding Decode_Bytes finds for the bytes, and the size of its mark.
  static TText_Encoding Detect_Encoding(const QByteArray& bytes, int* mark_size = nullptr);
  // Bytes of the file behind its mark in an 8-bit encoding, decoded as
  // Decode_Bytes decodes them; a piece may be decoded on its own when it
  // starts and ends at a line break (a UTF-8 mark at its start stays a
  // character).
  static QString Decode_8_Bit(const char* bytes, qsizetype size, TText_Encoding encoding);
  // Splits a text at CR LF, LF and CR; a final line break adds no empty line.
  static QStringList Split_Lines(const QString& text);

 private:
  QStringList FStringList;
  int FStringList_Read_Index = 0;
  QString FLast_Error;
  TText_Encoding FLoaded_Encoding = TText_Encoding::None;
};

// Calls take(line) with every line of the text, as a view into it: lines end
// at CR LF, LF or CR, and a line break at the end adds no empty line. The
// breaks are searched for a line at a time (LF, then a CR before it).
template <class F>
void For_Each_Line(QStringView text, F&& take) {
  const qsizetype n = text.size();
  qsizetype start = 0, lf = -1;
  while (start < n) {
    if (lf < start) {
      lf = text.indexOf(QLatin1Char('\n'), start);
      if (lf < 0) lf = n;
    }
    const qsizetype cr = text.mid(start, lf - start).indexOf(QLatin1Char('\r'));
    const qsizetype end = cr >= 0 ? start + cr : lf;
    take(text.mid(start, end - start));
    start = end + 1;
    if (end < lf && start == lf) ++start;  // CR LF
  }
}
// The same over bytes (the lines of a file in an 8-bit encoding); the
// breaks are searched for with memchr.
template <class F>
void For_Each_Line(QLatin1String text, F&& take) {
  const char* const begin = text.data();
  const qsizetype n = text.size();
  qsizetype start = 0, lf = -1;
  while (start < n) {
    if (lf < start) {
      const void* at = std::memchr(begin + start, '\n', size_t(n - start));
      lf = at ? static_cast<const char*>(at) - begin : n;
    }
    const void* cr = std::memchr(begin + start, '\r', size_t(lf - start));
    const qsizetype end = cr ? static_cast<const char*>(cr) - begin : lf;
    take(QLatin1String(begin + start, int(end - start)));
    start = end + 1;
    if (end < lf && start == lf) ++start;  // CR LF
  }
}
