/*
 * Tests Parse_Command_Line on a table of argument lists, with a stub existence check that accepts
 * only the paths in kExisting and a collector that records each text passed to the access-code
 * check. Each case gives the two definition files expected and the texts that check saw, in order.
 * The cases show one leading '-', '/' or '\' removed, the switch matched in any case, and the path
 * kept as written.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "Command_Line.h"

namespace {

// Matching is exact, so "PAR:/DATA/DRIVE.PAR" names no existing file and the default stays.
const QSet<QString> kExisting = {"/data/Drive.par", "/data/Extra.PAR", "rel/x.par"};

struct Case {
  const char* name;
  QStringList args;
  QString file_1, file_2;
  QStringList access;  // what the access-code check saw
};

}  // namespace

TEST(Command_Line, Table) {
  // Base folder "/opt/krv/" plus Def_Parameters.par, kept whenever no existing PAR file is given.
  const QString def = "/opt/krv/Def_Parameters.par";
  const Case cases[] = {
      {"no arguments", {}, def, "", {}},
      {"dash and any case", {"-pAr:/data/Drive.par"}, "/data/Drive.par", "", {"PAR:/DATA/DRIVE.PAR"}},
      {"missing file keeps default", {"PAR:/data/none.par"}, def, "", {"PAR:/DATA/NONE.PAR"}},
      {"slash and PAR2", {"/PAR2:/data/Extra.PAR"}, def, "/data/Extra.PAR", {"PAR2:/DATA/EXTRA.PAR"}},
      {"backslash prefix", {"\\par:rel/x.par"}, "rel/x.par", "", {"PAR:REL/X.PAR"}},
      {"path keeps its case", {"PAR:/DATA/DRIVE.PAR"}, def, "", {"PAR:/DATA/DRIVE.PAR"}},
      {"later overrides", {"PAR:/data/Drive.par", "par:rel/x.par"}, "rel/x.par", "",
       {"PAR:/DATA/DRIVE.PAR", "PAR:REL/X.PAR"}},
      {"surrounding blanks trimmed", {"  PAR:/data/Drive.par \t"}, "/data/Drive.par", "",
       {"  PAR:/DATA/DRIVE.PAR \t"}},
      {"only one prefix character removed", {"--PAR:/data/Drive.par"}, def, "", {"-PAR:/DATA/DRIVE.PAR"}},
      {"access code with slash", {"/secret1"}, def, "", {"SECRET1"}},
      {"access code with blanks untrimmed", {" secret1 "}, def, "", {" SECRET1 "}},
      {"empty path", {"PAR:"}, def, "", {"PAR:"}},
      {"non-ASCII letters stay", {"par:/data/é"}, def, "", {"PAR:/DATA/é"}},
  };
  for (const Case& c : cases) {
    QStringList seen;
    const TCommand_Line r = Parse_Command_Line(
        c.args, "/opt/krv/", [](const QString& f) { return kExisting.contains(f); },
        [&](const QString& a) { seen << a; });
    EXPECT_EQ(r.def_file_1, c.file_1) << c.name;
    EXPECT_EQ(r.def_file_2, c.file_2) << c.name;
    // The access check sees each argument ASCII-upper-cased with its surrounding blanks kept, even
    // where the file path itself was trimmed.
    EXPECT_EQ(seen, c.access) << c.name;
  }
}

// Only a to z are raised: "ä" and the other characters pass through unchanged.
TEST(Command_Line, AsciiUpperOnly) { EXPECT_EQ(Ascii_Upper("abz-ä/Q"), QString("ABZ-ä/Q")); }
