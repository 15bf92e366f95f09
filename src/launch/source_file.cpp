#include "launch/source_file.h"

#include <chrono>
#include <functional>

#include "common/exit.h"
#include "common/messages.h"
#include "jni/java_env.h"
#include "launch/launch_texts.h"
#include "launch/source_cache.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "runtime/class_path.h"

namespace tovik {

namespace {

std::int64_t Now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
}

// The classes of a cache entry run as a class file runs: first on the class
// path, main called directly. Should they fail to load, the entry is dropped
// and the next run compiles again.
int RunCachedClasses(const TCacheHit& hit, const StringList& program_args, TJavaHost& java,
                     const std::function<void()>& forget) {
  java.AddClassPath(hit.ClassDir);
  try {
    return java.RunProgramToEnd(hit.MainClass, program_args) ? 0 : 1;
  } catch (const EJvmException&) {
    forget();
    ShowLines(CachedClassesNotRun(hit.MainClass));
    return 1;
  }
}

// The class loader class gets the name the file's path gives, the root of
// its package tree, then the program's arguments.
int RunClassLoader(const std::string& file_class, const std::string& root,
                   const StringList& program_args, TJavaHost& java) {
  StringList loader_args = {file_class, root.empty() ? "." : root};
  loader_args.insert(loader_args.end(), program_args.begin(), program_args.end());
  const std::string loader = ExtractFilePath(ProgramPath()) + kClassLoaderArchive;
  if (FileExists(loader)) java.AddClassPath(loader);
  return java.RunProgramToEnd(kClassLoaderClassName, loader_args) ? 0 : 1;
}

}  // namespace

int RunSourceFile(const std::string& source_file, const TLaunchArguments& arguments,
                  TJavaHost& java) {
  java.Choose(arguments.Runtime);
  // The class loader class ends a failed compile with System.exit.
  java.SetExitHook(ExitProgram);
  const std::string full_path = ExpandFileName(source_file);
  std::string root;
  const std::string file_class = java.AddSourceRoot(source_file, root);
  // A source in the default package runs in its own directory, which the
  // class loader class is given as ".".
  if (root.empty()) SetCurrentDir(ExtractFileDir(full_path));
  ApplyVMArguments(java, arguments);

  const TSourceCache cache(TSourceCache::UserCacheDir());
  const std::int64_t now = Now();
  cache.PruneIfDue(now);
  const std::string runtime = CacheRuntimeIdentity(java.JavaHome());
  const std::string entry = cache.EntryDir(full_path, runtime);
  if (const auto hit = cache.Find(entry, runtime, now)) {
    return RunCachedClasses(*hit, arguments.ProgramArgs, java, [&] { cache.Forget(entry); });
  }
  TVMOptions& options = java.VMOptions();
  options.AddProperty(std::string(kSourceNameProperty) + "=" + source_file);
  if (!entry.empty()) {
    options.AddProperty(std::string(kCacheEntryProperty) + "=" + entry);
    options.AddProperty(std::string(kCacheRuntimeProperty) + "=" + runtime);
  }
  return RunClassLoader(file_class, root, arguments.ProgramArgs, java);
}

int ClearSourceCache(bool quiet) {
  const TSourceCache cache(TSourceCache::UserCacheDir());
  if (!cache.Clear()) {
    ShowLines({SourceCacheNotCleared(cache.Dir())});
    return 1;
  }
  if (!quiet) ShowLines({SourceCacheCleared(cache.Dir())});
  return 0;
}

}  // namespace tovik
