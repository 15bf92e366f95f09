// The launcher's check of a program's start-up archive on every launch: the
// key from the runtime, a class path of 100 archives and the options, and
// the look into the cache that finds the archive to map. It reads no
// archive, only their stamps.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "common/startup_archive.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

constexpr int kArchives = 100;

struct TLaunchSetting {
  fs::path dir;
  std::string home;
  TFileStamp library;
  StringList class_path;
  StringList options = {"-Xmx512m", "-Dapp.mode=bench", "--enable-preview"};
};

// A runtime's home with a release file, 100 archives and the current
// directory on the class path, in a directory of its own.
const TLaunchSetting& Setting() {
  static const TLaunchSetting setting = [] {
    TLaunchSetting made;
    made.dir = fs::temp_directory_path() / "tovik_bench_archive_key";
    fs::remove_all(made.dir);
    fs::create_directories(made.dir / "jdk" / "lib");
    std::ofstream(made.dir / "jdk" / "release") << "JAVA_VERSION=\"17.0.15\"\n";
    made.home = (made.dir / "jdk").string();
    made.library = {.size = 22'000'000, .modified = 1'700'000'000'000'000'000};
    for (int i = 0; i < kArchives; ++i) {
      const fs::path jar = made.dir / "lib" / ("lib" + std::to_string(i) + ".jar");
      fs::create_directories(jar.parent_path());
      std::ofstream(jar) << "PK";
      made.class_path.push_back(jar.string());
    }
    fs::create_directories(made.dir / "run");
    std::ofstream(made.dir / "run" / "data.txt") << "x";
    made.class_path.push_back((made.dir / "run").string());
    return made;
  }();
  return setting;
}

void BM_CheckArchiveKeyOf100Archives(benchmark::State& state) {
  const TLaunchSetting& setting = Setting();
  const TStartupArchiveCache cache((setting.dir / "cache").string(), kArchiveSizeLimit);
  for (auto _ : state) {
    const auto split = ArchiveClassPath(setting.class_path, "no-classes");
    const auto identity = ArchiveIdentity(setting.home, setting.library, setting.class_path,
                                          setting.options, "app.Main", TArchiveKind::kDynamic);
    const TArchivePlan plan = cache.Plan(identity->program, identity->key, 0);
    benchmark::DoNotOptimize(split);
    benchmark::DoNotOptimize(plan);
    state.PauseTiming();
    if (plan.step == TArchiveStep::kRemember) TStartupArchiveCache::Remember(plan);
    if (plan.step == TArchiveStep::kRecord) {
      // From now on every launch finds an archive to map.
      std::ofstream(plan.recording) << "archive";
      TStartupArchiveCache::FinishRecording(plan, true);
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CheckArchiveKeyOf100Archives)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tovik
