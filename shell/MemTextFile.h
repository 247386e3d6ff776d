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
// ends every line with CR LF (TText_File_Writer): a save that fails leaves
// the old file as it was, returns false and tells why in LastError(). A save
// replaces only a regular file (or a link to one, whose target is written):
// a folder, a FIFO, a device, a socket or a link to one of them is refused
// and left as it is, and so is a link that the kernel's rule for shared
// sticky folders would not follow. A save that would make the file
// larger than the cap of its kind (the cap its reader reads) is refused too.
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

// Encoding of a file that the program writes.
enum TEncodingFlag {
  cfUNICODE = 0,  // UTF-16 little-endian with the mark FF FE
  cfUTF8 = 1,     // UTF-8 with the mark EF BB BF
};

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
// The cap of a save whose kind of file has none (nothing reads it back).
constexpr qint64 Unlimited_Save_Bytes = std::numeric_limits<qint64>::max();
// A cap as the errors name it: "16 MiB", or bytes when it is no whole MiB.
QString File_Size_Text(qint64 bytes);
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

// Writes a text file as it is encoded, in blocks: the mark of the encoding,
// then the texts in the order given. The text goes into a new file beside
// the old one, which takes the old file's place in Commit(); until then, and
// when anything failed, the old file stays as it was. Every file the program
// writes goes through it.
//
// Only a regular file is replaced, or the regular file a link names (the
// link stays and its target is written); the name is looked at when the
// file is opened and again just before it is replaced. The links on the way
// to the file are followed one by one, each as the kernel's rule for shared
// folders would: a link in a sticky folder that every user may write is
// followed only when it is the process's own or the folder owner's; any
// other is refused, whether or not the system enforces the rule. A file
// that would grow beyond max_bytes is not written.
//
// A save never changes who may use the file. The new file is its maker's
// alone until it has the old file's owner, group, extended attributes (the
// access ACL among them) and mode (set-ID bits included). When any of them
// cannot be given to it (a user who may write another user's file, or a
// file of a group the user is not in; an attribute that cannot be set), the
// old file is written in place instead: a copy of it is kept beside it
// until the new text is in, and written back when the new text could not
// be. A file that was not there keeps the mode it is made with. A write that
// fails names the file and the system's reason (a full disk, the file-size
// limit).
class TText_File_Writer {
 public:
  TText_File_Writer(const QString& file_name, TEncodingFlag encoding, qint64 max_bytes = Unlimited_Save_Bytes);
  // Removes the new file when it did not take the old one's place.
  ~TText_File_Writer();
  TText_File_Writer(const TText_File_Writer&) = delete;
  TText_File_Writer& operator=(const TText_File_Writer&) = delete;
  // Opens the new file and puts the mark; false (LastError) when the folder
  // does not exist, a link on the way may not be followed, the name is not a
  // regular file nor a link to one, or the file cannot be created.
  bool Open();
  void Write(QStringView text);
  // The text and CR LF.
  void Write_Line(QStringView text);
  // Text of the characters 0..127 only, given as bytes.
  void Write_Ascii(const char* text, qsizetype size);
  // Writes the rest and puts the text in place of the old; false (LastError)
  // when a write failed, the file would be larger than max_bytes, the name
  // is no longer a regular file (nor a link to one that may be followed), or
  // the file can neither be replaced keeping who may use it nor be written
  // in place.
  bool Commit();
  QString LastError() const { return FLast_Error; }

 private:
  void Flush();
  // Fails the save with the reason and removes the new file; false.
  bool Fail(const QString& reason);
  // The new text written over the old file (whose status is old); false
  // (LastError) when it is not written, the old text then being in place.
  bool Write_In_Place(const struct stat& old);

  QString FFile_Name;
  QString FTarget;    // the file that is replaced: the name, or the file its links lead to
  TFd FFolder{-1};    // the folder of the target
  QByteArray FLeaf;   // the target's name in that folder
  TFd FNew{-1};       // the new file
  QByteArray FNew_Name;  // its name in the folder; empty when there is none
  TEncodingFlag FEncoding;
  qint64 FMax_Bytes;
  qint64 FWritten = 0;  // bytes handed to the file
  QByteArray FBlock;  // encoded, not yet written
  bool FFailed = false;
  QString FLast_Error;
};
