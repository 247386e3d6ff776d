// What the file-reader fuzz targets share: a private folder for the files the
// readers take by name, the check that stops a run on a broken invariant, and
// an independent reading of the raw bytes into lines to compare the program's
// text-file decoding against.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

// Stops the run with the failed condition on stderr; libFuzzer keeps the input.
#define FUZZ_CHECK(cond)                                                    \
  do {                                                                      \
    if (!(cond)) Fuzz_Check_Failed(#cond, __FILE__, __LINE__);              \
  } while (0)

[[noreturn]] void Fuzz_Check_Failed(const char* condition, const char* file, int line);

// A file name inside a folder of this process (created on first use, removed
// at exit).
QString Fuzz_Path(const QString& name);
// Replaces the file with the bytes.
void Write_Fuzz_File(const QString& path, const QByteArray& bytes);

// The lines a text file of these bytes must give, counted without the
// program's decoder: breaks are CR LF, LF and CR (one per 16-bit unit after a
// UTF-16 mark), and a break at the end makes no empty line.
int Reference_Line_Count(const QByteArray& bytes);
// True when the bytes are plain 7-bit text without a mark, so that every byte
// is one character; lines then holds the exact lines.
bool Reference_Ascii_Lines(const QByteArray& bytes, QStringList& lines);
// Checks the lines a reader got from the file of these bytes: as many as the
// reference count and, for plain 7-bit text, exactly the reference lines.
void Check_Lines_Of(const QByteArray& bytes, const QStringList& lines);

// True for QString::trimmed's idea of a trimmed text.
bool Is_Trimmed(const QString& text);
// True when the text has characters up to U+0020 at neither end (the file
// readers' trim).
bool Is_Blank_Trimmed(const QString& text);
