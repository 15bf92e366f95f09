/*
 * Reads the class files that the sources produce and works out, after a compile, which classes
 * changed in a way their users can see, and which sources must be compiled again. Parsed APIs are
 * cached by path in read_ and read again only when a file's age changes, and the source list is
 * fetched once, on first use. Before compiling, a caller takes a Snapshot of each source's class
 * files. Compare then reports classes whose API or constants differ or that are gone, and
 * Dependents turns those into the sources to recompile. DeleteUnrewritten removes snapshot files
 * that still have their old age.
 */
#include "compile/class_tree.h"

#include <algorithm>
#include <deque>

#include "compile/build_record.h"
#include "jni/JUtils.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "runtime/class_path.h"

namespace tovik {

namespace {

// The package path of the class with the native delimiter and a trailing
// one ("p/q/X" gives "p/q/"), empty for the unnamed package.
std::string PackagePathOf(const std::string& class_name) {
  const auto slash = class_name.rfind('/');
  return slash == std::string::npos ? std::string()
                                    : ToBackslashes(class_name.substr(0, slash + 1));
}

// The tail must match the end of the path and start right after a delimiter: "p/q/" (as native
// delimiters) matches ".../src/p/q/" but not ".../xp/q/". An empty tail, for the unnamed package,
// matches any directory.
bool EndsWithFileName(const std::string& path, const std::string& tail) {
  if (tail.empty()) return true;
  if (path.size() < tail.size()) return false;
  const std::size_t start = path.size() - tail.size();
  return SameFileName(std::string_view(path).substr(start), tail) &&
         (start == 0 || IsPathDelimiter(path[start - 1]));
}

// A file missing from the snapshot counts as rewritten, just like one whose age differs.
bool Rewritten(const TClassFileState& now, const std::map<std::string, std::int64_t>& ages) {
  const auto before = ages.find(now.Path);
  return before == ages.end() || before->second != now.Age;
}

}  // namespace

TApiDigest DigestOf(const TClassApi& api) {
  // Only FNV-1a hashes of the two texts are kept and compared, not the texts themselves.
  return {.Api = Fnv1a(api.Api), .Constants = Fnv1a(api.Constants)};
}

TClassTree::TClassTree(std::function<StringList()> sources, std::string output_directory)
    : list_sources_(std::move(sources)), output_directory_(std::move(output_directory)) {}

// Lists the sources once. The index by file name is needed only when the class files sit in an
// output directory, where SourcesOf cannot take a class file's own directory.
const TSortedFileList& TClassTree::Sources() {
  if (listed_) return sources_;
  listed_ = true;
  for (const auto& source : list_sources_()) sources_.insert(source);
  if (!output_directory_.empty()) {
    for (const auto& source : sources_) by_name_[ExtractFileName(source)].push_back(source);
  }
  return sources_;
}

std::vector<TClassFileState> TClassTree::ClassFilesIn(const std::string& directory) {
  std::vector<TClassFileState> files;
  for (const auto& entry : FindEntries(directory + "*.class")) {
    if (!entry.IsOrdinaryFile()) continue;
    const std::string path = directory + entry.name;
    const auto age = FileAge(path);
    // A file that vanished between the listing and the age check is skipped.
    if (!age) continue;
    TClassFileState& known = read_[path];
    // The cached API is kept while the age is unchanged; otherwise the file is read again.
    if (known.Api == nullptr || known.Age != *age) {
      known.Path = path;
      known.Age = *age;
      try {
        known.Api = std::make_shared<const TClassApi>(ReadClassApiFile(path));
      } catch (const Exception&) {
        // Not a class file the reader understands: nothing depends on it
        // as far as can be told.
        read_.erase(path);
        continue;
      }
    }
    files.push_back(known);
  }
  return files;
}

std::vector<TClassFileState> TClassTree::ClassFilesOf(const std::string& source) {
  std::string directory = ExtractFilePath(source);
  if (!output_directory_.empty()) {
    try {
      // With an output directory, the class files are under the package path read from the source.
      // A source whose package cannot be read has no class files.
      directory = output_directory_ + ToBackslashes(ReadPackageName(source));
    } catch (const Exception&) {
      return {};
    }
  }
  const std::string name = ExtractFileName(source);
  std::vector<TClassFileState> files = ClassFilesIn(directory);
  // Keeps only the class files whose SourceFile names this source, so other sources in the same
  // directory are left out.
  std::erase_if(files, [&](const TClassFileState& file) {
    return !SameFileName(file.Api->SourceFile, name);
  });
  return files;
}

TClassSnapshot TClassTree::Snapshot(const TSortedFileList& sources) {
  TClassSnapshot snapshot;
  for (const auto& source : sources) snapshot[source] = ClassFilesOf(source);
  return snapshot;
}

TApiChanges TClassTree::Compare(const TClassSnapshot& before) {
  // The recorded state is a local, so whatever Compare writes into it is discarded.
  TPreviousApis none;
  return Compare(before, none);
}

TApiChanges TClassTree::Compare(const TClassSnapshot& before, TPreviousApis& previous) {
  TApiChanges changes;
  for (const auto& [source, old_files] : before) {
    std::map<std::string, std::int64_t> old_ages;
    std::map<std::string, TApiDigest> old_apis;
    for (const auto& file : old_files) {
      old_ages[file.Path] = file.Age;
      old_apis[file.Api->Name] = DigestOf(*file.Api);
    }
    const std::vector<TClassFileState> now = ClassFilesOf(source);
    // A source with no rewritten class file was not compiled, or produced the same files, and is
    // skipped.
    if (std::none_of(now.begin(), now.end(),
                     [&](const TClassFileState& file) { return Rewritten(file, old_ages); })) {
      continue;
    }
    std::set<std::string>& declared_before = previous.ClassesOf[source];
    // Where a digest was recorded for a class this source declared, it replaces the one read from
    // the snapshot, so the comparison is against the recorded API.
    for (const auto& name : declared_before) {
      const auto known = previous.ByClass.find(name);
      if (known != previous.ByClass.end()) old_apis[name] = known->second;
    }
    std::set<std::string> declared;
    for (const auto& file : now) {
      // Another class file of this source was rewritten but this one was not, so the source no
      // longer declares it. The file is deleted, and its name, absent from declared, is reported
      // at 901.
      if (!Rewritten(file, old_ages)) {
        RemoveFile(file.Path);
        continue;
      }
      declared.insert(file.Api->Name);
      const TApiDigest digest = DigestOf(*file.Api);
      previous.ByClass[file.Api->Name] = digest;
      const auto old = old_apis.find(file.Api->Name);
      // A class without an earlier digest cannot have users compiled against it yet.
      if (old == old_apis.end()) continue;  // a new class: nothing can use it yet
      if (old->second.Api != digest.Api) changes.Changed.insert(file.Api->Name);
      // A constant change is also an API change, so the class goes into both sets.
      if (old->second.Constants != digest.Constants) {
        changes.Changed.insert(file.Api->Name);
        changes.Constants.insert(file.Api->Name);
      }
    }
    // Classes that were declared before but are not produced now have been removed, and their
    // users must be compiled again.
    for (const auto& [name, api] : old_apis) {
      if (!declared.contains(name)) changes.Changed.insert(name);
    }
    // This writes through the reference into previous, so the record now lists what the source
    // declares after this compile.
    declared_before = declared;
  }
  return changes;
}

// Walks the tree depth first. The identity set stops a directory reached twice through links from
// being walked again; a directory without an identity is always entered. Hidden and system
// directories are skipped.
void TClassTree::AddClassFilesBelow(const std::string& directory, std::vector<TClassFile>& files,
                                    std::set<TFileIdentity>& entered) {
  const auto identity = GetFileIdentity(directory);
  if (identity && !entered.insert(*identity).second) return;
  for (auto& state : ClassFilesIn(directory)) files.push_back({directory, std::move(state)});
  for (const auto& entry : FindEntries(directory + "*")) {
    if (entry.directory && !entry.hidden && !entry.system) {
      AddClassFilesBelow(directory + entry.name + PathDelimiter(), files, entered);
    }
  }
}

std::vector<TClassTree::TClassFile> TClassTree::AllClassFiles() {
  std::vector<TClassFile> files;
  // With an output directory, every class below it counts. Without one, only the directories
  // holding sources are listed, without recursing.
  if (!output_directory_.empty()) {
    std::set<TFileIdentity> entered;
    AddClassFilesBelow(output_directory_, files, entered);
    return files;
  }
  std::set<std::string, TFileNameLess> directories;
  for (const auto& source : Sources()) directories.insert(ExtractFilePath(source));
  for (const auto& directory : directories) {
    for (auto& state : ClassFilesIn(directory)) files.push_back({directory, std::move(state)});
  }
  return files;
}

StringList TClassTree::SourcesOf(const TClassFile& file) {
  const TClassApi& api = *file.State.Api;
  if (output_directory_.empty()) {
    // Beside the sources, the class file's directory plus its SourceFile is the only candidate,
    // and it counts only when it is a listed source.
    const std::string source = file.Directory + api.SourceFile;
    return Sources().contains(source) ? StringList{source} : StringList{};
  }
  Sources();
  StringList found;
  const auto named = by_name_.find(api.SourceFile);
  if (named == by_name_.end()) return found;
  const std::string package_path = PackagePathOf(api.Name);
  for (const auto& source : named->second) {
    // Several sources can share a file name, so the directory must also end in the class's package
    // path. For p/q/X, ".../src/p/q/X.java" matches and ".../src/r/X.java" does not.
    if (EndsWithFileName(ExtractFilePath(source), package_path)) found.push_back(source);
  }
  return found;
}

TSortedFileList TClassTree::Dependents(const TApiChanges& changes) {
  TSortedFileList dependents;
  if (changes.Empty()) return dependents;
  const std::vector<TClassFile> files = AllClassFiles();

  // A class of the tree that extends or implements a changed class has
  // changed as seen by its own users: it inherits what changed.
  std::map<std::string, StringList> subclasses;
  // Maps each superclass or interface name to the classes of the tree that directly extend or
  // implement it.
  for (const auto& file : files) {
    const TClassApi& api = *file.State.Api;
    subclasses[api.SuperName].push_back(api.Name);
    for (const auto& name : api.Interfaces) subclasses[name].push_back(api.Name);
  }
  // Breadth-first closure over subclasses: if B extends A and C implements B, a change in A yields
  // {A, B, C}. The insert check stops repeats and cycles.
  const auto with_subclasses = [&](const std::set<std::string>& names) {
    std::set<std::string> all(names.begin(), names.end());
    std::deque<std::string> pending(names.begin(), names.end());
    while (!pending.empty()) {
      const auto found = subclasses.find(pending.front());
      pending.pop_front();
      if (found == subclasses.end()) continue;
      for (const auto& name : found->second) {
        if (all.insert(name).second) pending.push_back(name);
      }
    }
    return all;
  };

  const std::set<std::string> changed = with_subclasses(changes.Changed);
  for (const auto& file : files) {
    const StringList& references = file.State.Api->References;
    // A source is chosen when any class file it produced refers to a changed class or to one that
    // inherits from it.
    const bool uses = std::any_of(references.begin(), references.end(),
                                  [&](const std::string& name) { return changed.contains(name); });
    if (!uses) continue;
    for (const auto& source : SourcesOf(file)) dependents.insert(source);
  }

  // Constant values are copied into their users, so a class reference need not remain. Sources
  // that mention the simple name of a class with changed constants, or of its subclasses, are
  // chosen as well.
  if (!changes.Constants.empty()) {
    std::set<std::string> names;
    for (const auto& name : with_subclasses(changes.Constants)) names.insert(SimpleClassName(name));
    for (const auto& source : Sources()) {
      // Sources already chosen need no text search.
      if (dependents.contains(source)) continue;
      std::string text;
      try {
        text = ReadFileText(source);
      } catch (const Exception&) {
        // An unreadable source is skipped, not counted as a user.
        continue;
      }
      for (const auto& name : names) {
        if (MentionsIdentifier(text, name)) {
          dependents.insert(source);
          break;
        }
      }
    }
  }
  return dependents;
}

void TClassTree::DeleteUnrewritten(const TClassSnapshot& before) {
  for (const auto& [source, files] : before) {
    for (const auto& file : files) {
      // An unchanged age means the compile left the file alone. A file that no longer exists has
      // no age and is left as is.
      if (FileAge(file.Path) == file.Age) RemoveFile(file.Path);
    }
  }
}

}  // namespace tovik
