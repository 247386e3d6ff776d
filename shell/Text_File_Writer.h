// TText_File_Writer: the one way the program writes a file, and the rules
// every save keeps.
//
// A text file is written as it is encoded, in blocks: the mark of the
// encoding, then the texts in the order given, into a new file beside the
// old one, which takes the old file's place in Commit(). Until then, and
// when anything failed, the old file stays as it was.
//
// What is written:
// - Only a regular file, or the regular file a link names (the link stays
//   and its target is written); a folder, a FIFO, a device, a socket or a
//   link to one of them is refused. A file that would grow beyond max_bytes
//   is not written.
// - The links on the way to the file are followed one by one, each as the
//   kernel's rule for shared folders would: a link in a sticky folder that
//   every user may write is followed only when it is the process's own or
//   the folder owner's. The same rule holds for the file at the end
//   (the kernel's rule for regular files in such folders): there a save
//   writes only a file that is the process's own or the folder owner's, so
//   that no user's text goes into a file another user put there. Both are
//   kept whether the system enforces them or not.
// - The name is walked when the file is opened and again just before the
//   old file is replaced: it must still lead to the very file (device and
//   inode) it led to at the start. A file that was not there at the start,
//   or that took the old one's place meanwhile, is neither replaced nor
//   written.
//
// Who may use the file: a save never changes it. The new file is its
// maker's alone until it has the old file's owner, group, extended
// attributes (the access ACL among them), the file flags a user may set
// (no-dump, no-atime, synchronous updates and their like) and mode (set-ID
// bits included), all read from the old file that was opened. A file that
// was not there keeps the mode it is made with.
//
// Writing in place: when the new file cannot be given all of that (a user
// who may write another user's file, or a file of a group the user is not
// in; an attribute that cannot be set), or when the folder may not be
// written at all (the new text is then held in memory), the old file is
// written in place: a copy of the old text is kept first (beside the file,
// or in the user's data folder when the folder may not be written), then
// the file is cut to nothing, then the new text goes in; the copy is
// removed once it is in, and written back when it could not be. The copy
// can be read by those who could read the file and by no one else, as far
// as its maker can grant it (its group and an access ACL; where the file
// system keeps no ACL, the copy's own group and the others only). A save
// killed on the way leaves the old text, the new text, or the new text cut
// short, never new text followed by old; what it leaves beside is named
// for what it holds: <name>.new-text.<six letters> the new text,
// <name>.old-text.<six letters> the old.
//
// A write that fails names the file and the system's reason (a full disk,
// the file-size limit); a save refused for want of the right to write the
// folder names the folder.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <limits>
#include <sys/stat.h>
#include <sys/types.h>

#include "TFd.h"

// Encoding of a file that the program writes.
enum TEncodingFlag {
  cfUNICODE = 0,  // UTF-16 little-endian with the mark FF FE
  cfUTF8 = 1,     // UTF-8 with the mark EF BB BF
};

// The cap of a save whose kind of file has none (nothing reads it back).
constexpr qint64 Unlimited_Save_Bytes = std::numeric_limits<qint64>::max();

// A cap as the errors name it: "16 MiB", or bytes when it is no whole MiB.
QString File_Size_Text(qint64 bytes);
// Appends the text in the encoding (without a mark).
void Append_Encoded_Text(QByteArray& out, QStringView text, TEncodingFlag encoding);
// The mark the encoding starts a file with.
QByteArray Encoding_Mark(TEncodingFlag encoding);
// Why a file of this kind is neither read nor written; empty for a regular
// file.
QString Not_Regular_File_Text(mode_t mode);

class TText_File_Writer {
 public:
  TText_File_Writer(const QString& file_name, TEncodingFlag encoding, qint64 max_bytes = Unlimited_Save_Bytes);
  // Removes the new file when it did not take the old one's place.
  ~TText_File_Writer();
  TText_File_Writer(const TText_File_Writer&) = delete;
  TText_File_Writer& operator=(const TText_File_Writer&) = delete;
  // Opens the new file and puts the mark; false (LastError) when the folder
  // does not exist, a link on the way may not be followed, the name is not a
  // regular file nor a link to one, it is another user's file in a shared
  // sticky folder, or no new file can be made (a folder that may not be
  // written, where there is no file to write in place).
  bool Open();
  void Write(QStringView text);
  // The text and CR LF.
  void Write_Line(QStringView text);
  // Text of the characters 0..127 only, given as bytes.
  void Write_Ascii(const char* text, qsizetype size);
  // Writes the rest and puts the text in place of the old; false (LastError)
  // when a write failed, the file would be larger than max_bytes, the name
  // no longer leads to the file it led to at the start (nor to a regular
  // file that may be written), or the file can neither be replaced keeping
  // who may use it nor be written in place.
  bool Commit();
  QString LastError() const { return FLast_Error; }

 private:
  void Flush();
  // Fails the save with the reason and removes the new file; false.
  bool Fail(const QString& reason);
  // The new text written over the old file (its status); false (LastError)
  // when it is not written, the old text then being in place.
  bool Write_In_Place(const struct stat& old);

  QString FFile_Name;
  QString FTarget;    // the file that is replaced: the name, or the file its links lead to
  TFd FFolder{-1};    // the folder of the target
  QByteArray FLeaf;   // the target's name in that folder
  bool FHad_Old = false;  // a file was there when the save began: its device and inode
  dev_t FOld_Dev = 0;
  ino_t FOld_Ino = 0;
  TFd FNew{-1};       // the new file (in memory when the folder may not be written)
  QByteArray FNew_Name;  // its name in the folder; empty when there is none
  TEncodingFlag FEncoding;
  qint64 FMax_Bytes;
  qint64 FWritten = 0;  // bytes handed to the file
  QByteArray FBlock;  // encoded, not yet written
  bool FFailed = false;
  QString FLast_Error;
};
