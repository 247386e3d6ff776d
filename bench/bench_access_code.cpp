// The access-code check at program start: one command-line argument of 8
// digits against the three codes of an installation file, each a PBKDF2
// record of 600,000 iterations (the three derivations run side by side); and
// one derivation.
// The check must stay under a second.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "Installation_Config.h"

namespace {

void BM_Start_Up_Check(benchmark::State& state) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("KRV_Install.ini"));
  {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) {
      state.SkipWithError("cannot write the installation file");
      return;
    }
    f.write(("[Production]\nAccess_Code_A=" + Access_Code_Record(QStringLiteral("11111111")) +
             "\nAccess_Code_B=" + Access_Code_Record(QStringLiteral("22222222")) +
             "\nAccess_Code_C=" + Access_Code_Record(QStringLiteral("33333333")) + "\n")
                .toLatin1());
  }
  Load_Installation_Config(file);
  const QString argument = QStringLiteral("33333333");
  for (auto _ : state) {
    const std::array<bool, 3> matched = Access_Codes_Matched(argument);
    if (matched[0] || matched[1] || !matched[2]) state.SkipWithError("the argument did not match code C alone");
  }
}
BENCHMARK(BM_Start_Up_Check)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Pbkdf2(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(Pbkdf2_Hmac_Sha256("12345678", "0123456789abcdef", Access_Code_Iterations));
}
BENCHMARK(BM_Pbkdf2)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
