#include "launch/source_file.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>

#include "common/exit.h"
#include "common/messages.h"
#include "common/startup_archive.h"
#include "jni/JUtils.h"
#include "jni/java_env.h"
#include "launch/launch_texts.h"
#include "launch/report.h"
#include "launch/source_cache.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "runtime/class_path.h"

namespace tovik {

namespace {

// Whether a char can be part of a class name in a VM message.
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '/' ||
         c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

// Whether the text names the class (slashed or dotted) as a whole name.
bool NamesClass(std::string_view text, const std::string& slashed_name) {
  for (const std::string& name : {slashed_name, SlashesToDots(slashed_name)}) {
    for (auto at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
      const auto end = at + name.size();
      const bool starts = at == 0 || !IsNameChar(text[at - 1]);
      // A class file's name in a message may be followed by its ".class".
      const bool ends = end == text.size() || !IsNameChar(text[end]) || text[end] == '.';
      if (starts && ends) return true;
    }
  }
  return false;
}

// Whether the error that ended main says that the VM refused one of the
// entry's classes: a class file it cannot read or verify, or one missing
// from the archive. A class whose initialisation failed before is the
// program's own failure ("Could not initialize class ...").
bool RefusesEntryClass(const std::string& error, const StringList& class_names) {
  const std::string_view type = std::string_view(error).substr(0, error.find(':'));
  const bool unreadable = type == "java.lang.ClassFormatError" ||
                          type == "java.lang.UnsupportedClassVersionError" ||
                          type == "java.lang.VerifyError";
  const bool missing = type == "java.lang.NoClassDefFoundError";
  if (!unreadable && !missing) return false;
  const std::string_view message =
      std::string_view(error).substr(std::min(error.size(), type.size() + 2));
  return std::any_of(class_names.begin(), class_names.end(), [&](const std::string& name) {
    return missing ? message == name : NamesClass(message, name);
  });
}

// The classes of a cache entry run as a class file runs: first on the class
// path, main called directly. Should the VM refuse one of them, the entry is
// dropped and the next run compiles again.
int RunCachedClasses(const TCacheHit& hit, const std::string& source_file,
                     const TLaunchArguments& arguments, TJavaHost& java, bool report,
                     const std::function<void()>& forget) {
  java.AddClassPath(hit.Archive);
  const TArchivePlan archive =
      arguments.NoArchive ? TArchivePlan{} : PrepareStartupArchive(java, hit.MainClass);
  if (report) ReportSourceLaunch(java, source_file, true, archive);
  const auto refused = [&](const std::string& error) {
    return RefusesEntryClass(error, hit.ClassNames);
  };
  try {
    return java.RunProgramToEnd(hit.MainClass, arguments.ProgramArgs, refused) ? 0 : 1;
  } catch (const EJvmException&) {
    forget();
    ShowLines(CachedClassesNotRun(hit.MainClass));
    return 1;
  }
}

// The class loader class gets the name the file's path gives and the root
// of its package tree, or, for a file compiled alone, the file's full path
// and an empty root; then the program's arguments.
int RunClassLoader(const std::string& file_class, const std::string& root,
                   const StringList& program_args, TJavaHost& java) {
  StringList loader_args = {file_class, root};
  loader_args.insert(loader_args.end(), program_args.begin(), program_args.end());
  const std::string loader = ExtractFilePath(ProgramPath()) + kClassLoaderArchive;
  if (FileExists(loader)) java.AddClassPath(loader);
  return java.RunProgramToEnd(kClassLoaderClassName, loader_args) ? 0 : 1;
}

// The options of the command line that the compiler is given as well: a
// preview language needs them at compile time and at run time; --source
// is the compiler's alone.
StringList CompilerOptions(const TLaunchArguments& arguments) {
  StringList options;
  for (const std::string& option : arguments.VmOptions) {
    if (option == "--enable-preview") options.push_back(option);
  }
  if (!arguments.SourceRelease.empty()) {
    options.insert(options.end(), {"--source", arguments.SourceRelease});
  }
  return options;
}

// What the cache key holds besides the class path: the compiler's options
// and the encoding the sources are read in.
StringList KeyOptions(const StringList& vm_options, StringList compiler_options) {
  for (const std::string& option : vm_options) {
    if (option.starts_with("-Dfile.encoding=")) compiler_options.push_back(option);
  }
  return compiler_options;
}

// Puts the source's package root first on the class path, the archives
// beside it and in its lib and libs directories next, as for a class file.
// A source in the default package runs in its own directory, and its root
// is ".". Returns the name the file's path gives, or none when the package
// does not match the file's directories: java compiles such a file alone.
std::optional<std::string> AddPackageRoot(TJavaHost& java, const std::string& source_file,
                                          std::string& root) {
  std::string file_class;
  try {
    file_class = java.AddSourceRoot(source_file, root);
  } catch (const EClasspathException&) {
    return std::nullopt;
  }
  if (root.empty()) SetCurrentDir(ExtractFileDir(ExpandFileName(source_file)));
  java.AddArchiveRoot(root);
  if (root.empty()) root = ".";
  return file_class;
}

// A file named with --source whose name does not end in ".java" is a
// script: java compiles it alone, on java's own class path.
bool IsScript(const std::string& source_file, const TLaunchArguments& arguments) {
  return !arguments.SourceRelease.empty() && ExtractFileExt(source_file) != ".java";
}

}  // namespace

int RunSourceFile(const std::string& source_file, const TLaunchArguments& arguments,
                  TJavaHost& java, bool report) {
  java.Choose(arguments.Runtime);
  // The class loader class ends a failed compile with System.exit.
  java.SetExitHook(ExitProgram);
  const std::string full_path = ExpandFileName(source_file);
  std::string root;
  std::optional<std::string> file_class;
  if (!IsScript(source_file, arguments)) file_class = AddPackageRoot(java, source_file, root);
  ApplyVMArguments(java, arguments);

  const TSourceCache cache(TSourceCache::UserCacheDir());
  const std::int64_t now = CurrentFileTime();
  cache.PruneIfDue(now);
  const std::string runtime = CacheRuntimeIdentity(java.JavaHome());
  const StringList compiler_options = CompilerOptions(arguments);
  const std::string key = CacheKey(runtime, Split(java.GetClassPath(), ListSeparator()),
                                   KeyOptions(arguments.VmOptions, compiler_options));
  const std::string entry = cache.EntryDir(full_path, runtime);
  const auto hit = cache.Find(entry, key, now);
  if (hit) {
    return RunCachedClasses(*hit, source_file, arguments, java, report,
                            [&] { cache.Forget(entry); });
  }
  if (report) ReportSourceLaunch(java, source_file, false);
  TVMOptions& options = java.VMOptions();
  options.AddProperty(std::string(kSourceNameProperty) + "=" + source_file);
  options.AddProperty(std::string(kCompilerOptionsProperty) + "=" + Join(compiler_options, " "));
  if (!entry.empty()) {
    options.AddProperty(std::string(kCacheEntryProperty) + "=" + entry);
    options.AddProperty(std::string(kCacheRuntimeProperty) + "=" + runtime);
    options.AddProperty(std::string(kCacheKeyProperty) + "=" + key);
  }
  return RunClassLoader(file_class.value_or(full_path), root, arguments.ProgramArgs, java);
}

int ClearSourceCache(bool quiet) {
  const TSourceCache cache(TSourceCache::UserCacheDir());
  const StringList kept = cache.Clear();
  if (!kept.empty()) {
    StringList lines;
    for (const std::string& path : kept) {
      if (path != cache.Dir()) lines.push_back(SourceCacheEntryKept(path));
    }
    lines.push_back(SourceCacheNotCleared(cache.Dir()));
    ShowLines(lines);
    return 1;
  }
  if (!quiet) ShowLines({SourceCacheCleared(cache.Dir())});
  return 0;
}

}  // namespace tovik
