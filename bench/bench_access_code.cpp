// The access-code check at program start: one command-line argument of 8
// digits against the three codes of an installation file, each a PBKDF2
// record of 600,000 iterations; and one derivation on each SHA-256 engine.
// The check must stay under a second.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "Installation_Config.h"
#include "Pbkdf2_Sha256.h"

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
    int matches = 0;
    for (int code : {Access_Code_A, Access_Code_B, Access_Code_C}) matches += Access_Code_Matches(code, argument);
    if (matches != 1) state.SkipWithError("the argument did not match code C alone");
  }
}
BENCHMARK(BM_Start_Up_Check)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Pbkdf2(benchmark::State& state) {
  const auto engine = TSha256_Engine(state.range(0));
  state.SetLabel(engine == TSha256_Engine::Fastest ? "fastest engine" : "portable engine");
  for (auto _ : state)
    benchmark::DoNotOptimize(Pbkdf2_Hmac_Sha256("12345678", "0123456789abcdef", Access_Code_Iterations, engine));
}
BENCHMARK(BM_Pbkdf2)
    ->Arg(int(TSha256_Engine::Fastest))
    ->Arg(int(TSha256_Engine::Portable))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
