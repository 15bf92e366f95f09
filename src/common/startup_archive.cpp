#include "common/startup_archive.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "common/cache_key.h"
#include "common/exit.h"
#include "common/messages.h"
#include "platform/detached_job.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process.h"
#include "runtime/vm_counters.h"

namespace tovik {

namespace {

std::string StartupArchivesCleared(const std::string& dir) {
  return "Removed the start-up archives: " + dir;
}

std::string StartupArchivesNotCleared(const std::string& dir) {
  return "Could not remove the start-up archives: " + dir;
}

// The first release whose VM writes an archive of the classes it loaded as
// it exits.
constexpr int kFirstArchivingRelease = 13;
// The first release that logs archives under the tag "aot" as well, and
// makes ahead-of-time caches.
constexpr int kFirstAotRelease = 25;
// The VM's count of the classes it loaded from elsewhere than an archive.
constexpr char kClassesLoadedOutside[] = "java.cls.loadedClasses";
// A program that ends sooner is not worth an archive.
constexpr std::chrono::milliseconds kWorthyRunTime{50};

// The options with which the user handles archives, or watches them, alone;
// and those that an archive cannot go with.
bool IsArchiveOption(const std::string& option) {
  static const char* const kPrefixes[] = {
      "-Xshare", "-XX:SharedArchiveFile", "-XX:ArchiveClassesAtExit", "-XX:AOT",
      "-XX:+AutoCreateSharedArchive", "-XX:-UseSharedSpaces", "-XX:+RecordDynamicDumpInfo",
      "-XX:DumpLoadedClassList", "-XX:SharedClassListFile",
      // A class loader of the user's would search the class path alone.
      "-Djava.system.class.loader="};
  if (option.starts_with("-Xlog") &&
      (option.find("cds") != std::string::npos || option.find("aot") != std::string::npos)) {
    return true;
  }
  return std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                     [&](const char* prefix) { return option.starts_with(prefix); });
}

// The VM's options as they decide what an archive may hold. The command
// java is told of names the program's arguments, which do not.
StringList ArchiveOptions(TJavaHost& java) {
  StringList options = java.VMOptions().Java2Options("");
  options.erase(options.begin());  // the class path, which the key has apart
  std::erase_if(
      options, [](const std::string& option) { return option.starts_with("-Dsun.java.command="); });
  return options;
}

// The options the VM itself takes from its environment. They count as the
// user's: in the key, and in what keeps a program on the dynamic archive or
// its class path whole. Split at white space, which finds where each option
// starts (the VM also keeps quoted spaces); an argument file's rules would
// take a '#' for a comment, which the VM does not.
StringList EnvironmentVMOptions() {
  StringList options;
  for (const char* variable : {"JAVA_TOOL_OPTIONS", "_JAVA_OPTIONS"}) {
    for (std::string& word : Split(ReplaceChars(GetEnv(variable), "\t\r\n", ' '), ' ')) {
      if (!word.empty()) options.push_back(std::move(word));
    }
  }
  return options;
}

bool IsAgentOption(const std::string& option) {
  return option.starts_with("-javaagent:") || option.starts_with("-agentlib:") ||
         option.starts_with("-agentpath:");
}

// The options that keep a program off the ahead-of-time cache: the launch
// that records for one keeps the VM's console quiet (the VM says there, on
// standard output, that it recorded), which would hide what the -XX options
// print; and an agent would run again in the job that assembles the cache.
bool KeepsOffAotCache(const std::string& option) {
  return option.starts_with("-XX:") || IsAgentOption(option);
}

std::string JavaLauncher(const std::string& java_home) {
  return JoinPath(java_home, {"bin", "java"});
}

// The archive of this process's program, and how its launch goes.
struct TArchiveRun {
  TArchivePlan plan;
  TArchiveKind kind = TArchiveKind::kDynamic;
  // kStatic, kAotCache: what assembles the archive from the recording.
  StringList assembly_command;
  std::chrono::steady_clock::time_point start;
  bool finished = false;
};

TArchiveRun& ThisRun() {
  static TArchiveRun run;
  return run;
}

// Where the system tells which files the process maps: an archive the VM
// did not map goes, and so does one that takes the place of the runtime's
// own when the launch loaded many of the classes it lacks one by one.
void FinishLaunchFromArchive(const TArchiveRun& run) {
  const auto mapped = MappedFiles();
  if (!mapped) return;
  const std::string archive = CanonicalPath(run.plan.archive);
  if (std::none_of(mapped->begin(), mapped->end(),
                   [&](const TMappedFile& file) { return file.path == archive; })) {
    TStartupArchiveCache::DropRefused(run.plan);
  } else if (run.kind != TArchiveKind::kDynamic) {
    if (const auto outside = VMCounter(*mapped, kClassesLoadedOutside)) {
      TStartupArchiveCache::KeepAfterClassesOutside(run.plan, *outside);
    }
  }
}

void FinishStartupArchive(int code) {
  TArchiveRun& run = ThisRun();
  if (std::exchange(run.finished, true)) return;
  const TArchivePlan& plan = run.plan;
  if (plan.step == TArchiveStep::kRemember) {
    if (code == 0) TStartupArchiveCache::Remember(plan);
  } else if (plan.step == TArchiveStep::kRecord) {
    const bool worth_one = code == 0 &&
                           std::chrono::steady_clock::now() - run.start >= kWorthyRunTime &&
                           FileSize(plan.recording).value_or(0) > 0;
    if (worth_one && run.kind != TArchiveKind::kDynamic) {
      TStartupArchiveCache::StartAssembly(plan, run.assembly_command);
    } else {
      TStartupArchiveCache::FinishRecording(plan, worth_one);
    }
  } else if (plan.step == TArchiveStep::kMap) {
    FinishLaunchFromArchive(run);
  }
}

// The runtime's launcher with the VM options and the class path the VM
// starts with, which the assembly of the archive must have too.
StringList AssemblyCommand(TJavaHost& java, const StringList& options, const TArchivePlan& plan,
                           TArchiveKind kind) {
  StringList command = {JavaLauncher(java.JavaHome())};
  command.insert(command.end(), options.begin(), options.end());
  command.insert(command.end(), {"-cp", java.StartClassPath()});
  if (kind == TArchiveKind::kStatic) {
    command.insert(command.end(), {"-Xshare:dump", "-XX:SharedClassListFile=" + plan.recording,
                                   "-XX:SharedArchiveFile=" + plan.assembly});
  } else {
    command.insert(command.end(), {"-XX:AOTMode=create", "-XX:AOTConfiguration=" + plan.recording,
                                   "-XX:AOTCache=" + plan.assembly});
  }
  return command;
}

// The options that give the VM the archive, and keep its lines about
// archives, which go to standard output, from the program's output. The VM
// writes a recording through a path that stays valid should the cache be
// removed meanwhile: it would end the process if it could not write.
StringList VMOptionsFor(const TArchiveRun& run, const std::string& recording, int release) {
  StringList options = {release >= kFirstAotRelease ? "-Xlog:cds*=off,aot*=off" : "-Xlog:cds*=off"};
  if (run.plan.step != TArchiveStep::kRecord) {
    options.push_back(
        (run.kind == TArchiveKind::kAotCache ? "-XX:AOTCache=" : "-XX:SharedArchiveFile=") +
        run.plan.archive);
  } else if (run.kind == TArchiveKind::kDynamic) {
    options.push_back("-XX:ArchiveClassesAtExit=" + recording);
  } else if (run.kind == TArchiveKind::kStatic) {
    options.push_back("-XX:DumpLoadedClassList=" + recording);
  } else {
    options.insert(options.end(), {"-XX:+UnlockDiagnosticVMOptions", "-XX:-DisplayVMOutput",
                                   "-XX:AOTMode=record", "-XX:AOTConfiguration=" + recording});
  }
  return options;
}

}  // namespace

TArchiveKind KindOfArchive(const std::string& java_home, int release, const StringList& options) {
  if (!CanStartDetachedJobs() || !FileExists(JavaLauncher(java_home)) ||
      std::any_of(options.begin(), options.end(), IsAgentOption)) {
    return TArchiveKind::kDynamic;
  }
  const bool aot =
      release >= kFirstAotRelease && std::none_of(options.begin(), options.end(), KeepsOffAotCache);
  return aot ? TArchiveKind::kAotCache : TArchiveKind::kStatic;
}

std::optional<TArchiveClassPath> ArchiveClassPath(const StringList& class_path,
                                                  const std::string& no_classes) {
  const auto first_full_directory = std::find_if(
      class_path.begin(), class_path.end(),
      [](const std::string& entry) { return DirectoryExists(entry) && !IsEmptyDirectory(entry); });
  TArchiveClassPath split{StringList(class_path.begin(), first_full_directory),
                          StringList(first_full_directory, class_path.end())};
  if (split.start.empty() && !split.deferred.empty()) {
    if (no_classes.empty() || FileExists(no_classes) || DirectoryExists(no_classes)) {
      return std::nullopt;
    }
    split.start = {no_classes};
  }
  return split;
}

std::optional<TArchiveIdentity> ArchiveIdentity(const std::string& java_home,
                                                const TFileStamp& library,
                                                const StringList& class_path, StringList options,
                                                const std::string& main_class, TArchiveKind kind) {
  if (std::any_of(options.begin(), options.end(), IsArchiveOption)) return std::nullopt;
  if (kind != TArchiveKind::kDynamic) {
    options.push_back(kind == TArchiveKind::kAotCache ? "ahead-of-time cache" : "static archive");
  }
  const std::string runtime = CacheRuntimeIdentity(java_home) + "|" + std::to_string(library.size) +
                              "|" + std::to_string(library.modified);
  options.push_back("main " + main_class);
  StringList program = {java_home};
  program.insert(program.end(), class_path.begin(), class_path.end());
  program.insert(program.end(), options.begin(), options.end());
  return TArchiveIdentity{Join(program, "\n"), CacheKey(runtime, class_path, options)};
}

TArchivePlan PrepareStartupArchive(TJavaHost& java, const std::string& main_class) {
  const int release = java.FeatureRelease();
  if (release < kFirstArchivingRelease || !GetEnv(kNoArchiveVariable).empty()) return {};
  const auto library = GetFileStamp(java.LibraryPath());
  if (!library) return {};
  const StringList class_path = Split(java.GetClassPath(), ListSeparator());
  const TStartupArchiveCache cache(TStartupArchiveCache::UserDir(), kArchiveSizeLimit);
  const std::optional<TArchiveClassPath> split =
      ArchiveClassPath(class_path, cache.NoClassesEntry());
  const StringList options = ArchiveOptions(java);
  StringList vm_options = options;
  const StringList environment_options = EnvironmentVMOptions();
  vm_options.insert(vm_options.end(), environment_options.begin(), environment_options.end());
  // An agent starts with the VM, before the deferred entries are searched.
  if (!split || (!split->deferred.empty() &&
                 std::any_of(vm_options.begin(), vm_options.end(), IsAgentOption))) {
    return {};
  }
  const TArchiveKind kind = KindOfArchive(java.JavaHome(), release, vm_options);
  const auto identity =
      ArchiveIdentity(java.JavaHome(), *library, class_path, vm_options, main_class, kind);
  if (!identity) return {};

  const std::int64_t now = CurrentFileTime();
  cache.PruneIfDue(now);
  TArchiveRun& run = ThisRun();
  run.plan = cache.Plan(identity->program, identity->key, now);
  if (run.plan.step == TArchiveStep::kNone) return run.plan;
  if (run.plan.step == TArchiveStep::kRemember) {
    AddExitNotice(FinishStartupArchive);
    return run.plan;
  }
  const std::string recording =
      run.plan.step == TArchiveStep::kRecord ? HoldFileOpen(run.plan.recording) : std::string();
  if (run.plan.step == TArchiveStep::kRecord && recording.empty()) {
    TStartupArchiveCache::FinishRecording(run.plan, false);
    return {};
  }
  run.start = std::chrono::steady_clock::now();
  run.kind = kind;
  java.SplitClassPath(split->start, split->deferred);
  if (kind != TArchiveKind::kDynamic && run.plan.step == TArchiveStep::kRecord) {
    run.assembly_command = AssemblyCommand(java, options, run.plan, kind);
  }
  java.ProcessVMOptions(VMOptionsFor(run, recording, release));
  AddExitNotice(FinishStartupArchive);
  return run.plan;
}

int ClearStartupArchives(bool quiet) {
  const TStartupArchiveCache cache(TStartupArchiveCache::UserDir(), kArchiveSizeLimit);
  if (!cache.Clear()) {
    ShowLines({StartupArchivesNotCleared(cache.Dir())});
    return 1;
  }
  if (!quiet) ShowLines({StartupArchivesCleared(cache.Dir())});
  return 0;
}

}  // namespace tovik
