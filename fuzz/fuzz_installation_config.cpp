// Feeds arbitrary bytes to the installation file reader.
//
// The file loads (it exists); every access code either has no record (salt
// and digest empty) or a record within the limits: the iterations of its
// text, 600,000 to 10,000,000, a salt of 16 to 64 bytes and a digest of 32
// bytes, read from a value of the form "pbkdf2-sha256$<iterations>$...$...".
// An argument that is not 8 decimal digits matches no code. The log names
// keys only: no log text holds a "$" of a record. No box is shown.
#include "Fuzz_Files.h"
#include "Ini_Document.h"
#include "Installation_Config.h"
#include "Pom_Funkce.h"

namespace {

// Keeps the log; counts the message boxes.
class TLog_Sink : public TMessage_Sink {
 public:
  void Add_Text(const QString& text, uint32_t, TFont_Style) override { log += text; }
  TMsg_Result Ask(const QString&, TMsg_Kind, unsigned, TMsg_Result default_button) override {
    ++boxes;
    return default_button;
  }
  QString log;
  int boxes = 0;
};

TLog_Sink& Sink() {
  static TLog_Sink sink;
  static bool installed = (Set_Message_Sink(&sink), true);
  (void)installed;
  return sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TLog_Sink& sink = Sink();
  sink.log.clear();
  sink.boxes = 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString path = Fuzz_Path(QStringLiteral("KRV_Install.ini"));
  Write_Fuzz_File(path, bytes);

  FUZZ_CHECK(Load_Installation_Config(path));
  const TInstallation_Config& config = Installation_Config();
  FUZZ_CHECK(config.Present);
  TIni_Document ini;
  FUZZ_CHECK(ini.Load_From_File(path) == 0);
  const char* const keys[3] = {"Access_Code_A", "Access_Code_B", "Access_Code_C"};
  for (int i = 0; i < 3; ++i) {
    const TInstallation_Config::TCode_Record& r = config.Access_Codes[size_t(i)];
    if (r.Digest.isEmpty()) {
      FUZZ_CHECK(r.Salt.isEmpty() && r.Iterations == 0);
    } else {
      FUZZ_CHECK(r.Digest.size() == 32);
      FUZZ_CHECK(r.Salt.size() >= 16 && r.Salt.size() <= 64);
      FUZZ_CHECK(r.Iterations >= Access_Code_Iterations && r.Iterations <= Access_Code_Max_Iterations);
      const QStringList parts =
          ini.Read_String(QStringLiteral("Production"), QLatin1String(keys[i]), {}).split(QLatin1Char('$'));
      FUZZ_CHECK(parts.size() == 4 && parts[0] == QLatin1String("pbkdf2-sha256"));
      FUZZ_CHECK(parts[1].toInt() == r.Iterations);
    }
    // Cheap: only 8 decimal digits are ever derived.
    FUZZ_CHECK(!Access_Code_Matches(i, QStringLiteral("1234567")));
    FUZZ_CHECK(!Access_Code_Matches(i, QStringLiteral("1234567x")));
  }
  FUZZ_CHECK(!sink.log.contains(QLatin1Char('$')));
  FUZZ_CHECK(sink.boxes == 0);
  return 0;
}
