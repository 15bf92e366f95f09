// Speed of the archive and class-file readers on the launcher's jobs: find
// the main class of a big jar, and read the classes of a real one.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "big_jar.h"
#include "classread/classread.h"
#include "readjar/manifest.h"
#include "readjar/readjar.h"
#include "testing/zip_builder.h"

namespace tovik {
namespace {

// Written once per run.
const std::string& BigJarPath() {
  static const std::string path = [] {
    const auto file = std::filesystem::temp_directory_path() / "tovik_bench_big.jar";
    WriteBytes(file.string(), MakeBigJar());
    return file.string();
  }();
  return path;
}

// TOVIK_BENCH_JAR, or a large jar that a JDK or Debian's Java packages put on
// the machine.
std::string RealJarPath() {
  if (const char* chosen = std::getenv("TOVIK_BENCH_JAR")) return chosen;
  for (const char* candidate : {"/usr/share/java/guava.jar", "/usr/share/java/jython.jar",
                                "/usr/lib/jvm/default-java/lib/jrt-fs.jar"}) {
    if (std::filesystem::exists(candidate)) return candidate;
  }
  return {};
}

// The launcher's job on a jar: open it, find the manifest's main class, and
// read that class.
void BM_OpenBigJarAndReadMainClass(benchmark::State& state) {
  const std::string& path = BigJarPath();
  for (auto _ : state) {
    TZipFile zip(path);
    const std::string main_class = ReadManifestMainClass(zip);
    const auto bytes = zip.ExtractByName(kBigJarMainEntry);
    const TClassFile file(*bytes);
    if (main_class != kBigJarMainClass || !file.HasMain()) state.SkipWithError("wrong main class");
  }
  state.SetLabel(std::to_string(kBigJarEntries) + " entries, zip64");
}
BENCHMARK(BM_OpenBigJarAndReadMainClass)->Unit(benchmark::kMillisecond);

void BM_ParseEveryClassOfARealJar(benchmark::State& state) {
  const std::string path = RealJarPath();
  if (path.empty()) {
    state.SkipWithError("no jar found; name one in TOVIK_BENCH_JAR");
    return;
  }
  std::size_t classes = 0;
  for (auto _ : state) {
    TZipFile zip(path);
    classes = 0;
    for (std::size_t i = 0; i < zip.Count(); ++i) {
      if (!zip.Name(i).ends_with(".class")) continue;
      const auto bytes = zip.ExtractEntry(i);
      const TClassFile file(*bytes);
      benchmark::DoNotOptimize(file.HasMain());
      ++classes;
    }
  }
  state.SetLabel(path + ", " + std::to_string(classes) + " classes");
  state.counters["classes/s"] = benchmark::Counter(static_cast<double>(classes),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseEveryClassOfARealJar)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tovik
