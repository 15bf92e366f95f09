/*
 * Holds the build records that decide which sources are compiled: one record for the output
 * directory when there is one, otherwise one per package root, loaded on demand into records_.
 * IsUpToDate compares a source's current stamp and class files with its record and marks it Seen.
 * NotePending saves the queue as pending before the compiler runs, and RecordSuccess writes new
 * stamps and class digests afterwards. DeletedSources relies on the Seen flags and stamps left by
 * the IsUpToDate calls. RemoveClassFiles relies on records that still hold the deleted entries, so
 * both must run before RecordSuccess erases those entries.
 */
#include "compile/build_state.h"

#include <algorithm>

#include "jni/JUtils.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "runtime/class_path.h"

namespace tovik {

namespace {

// Sources that javac may compile without writing any class file.
bool MayProduceNoClass(const std::string& source) {
  const std::string name = ExtractFileName(source);
  return SameFileName(name, "package-info.java") || SameFileName(name, "module-info.java");
}

// The package path the source declares, with the native delimiter and a
// trailing one ("p/q/"), empty for the unnamed package; empty when the
// source cannot be read.
std::optional<std::string> PackagePathOf(const std::string& source) {
  try {
    return ToBackslashes(ReadPackageName(source));
  } catch (const Exception&) {
    return std::nullopt;
  }
}

// The root of the source's package tree: its directory without the
// package path; empty when the directory does not end in it.
std::string PackageRootOf(const std::string& source) {
  // For "/w/src/p/q/K.java" declaring package p.q, the directory "/w/src/p/q/" ends in "p/q/"
  // right after a delimiter, so the root is "/w/src/". The unnamed package gives the directory
  // itself.
  const auto package = PackagePathOf(source);
  if (!package) return {};
  const std::string directory = ExtractFilePath(source);
  if (directory.size() < package->size()) return {};
  const std::size_t start = directory.size() - package->size();
  if (!SameFileName(std::string_view(directory).substr(start), *package)) return {};
  // The package path must start right after a delimiter. "/w/srcp/q/" ends in "p/q/", but it is
  // not the tree of p.q.
  if (!package->empty() && (start == 0 || !IsPathDelimiter(directory[start - 1]))) return {};
  return directory.substr(0, start);
}

constexpr char kClassFiles[] = "*.class";

void AddClassFiles(const std::vector<TFoundEntry>& entries, TSortedFileList& names) {
  for (const auto& entry : entries) {
    // Only ordinary files matching the mask are taken, so a directory named like a class file is
    // left out.
    if (entry.IsOrdinaryFile() && MatchesMask(entry.name, kClassFiles)) names.insert(entry.name);
  }
}

}  // namespace

TBuildState::TBuildState(std::string output_directory)
    : output_directory_(std::move(output_directory)) {}

TBuildRecord& TBuildState::Load(const std::string& directory) {
  auto& record = records_[directory];
  // Each directory's record is read once and owned through a unique_ptr, so the pointers handed
  // out stay valid while more records are added.
  if (record == nullptr) record = std::make_unique<TBuildRecord>(directory);
  return *record;
}

void TBuildState::NoteDirectory(const std::string& directory) {
  const std::string full = IncludeTrailingDelimiter(directory);
  // Without an output directory, a record met while walking the tree is loaded, so DeletedSources
  // also sees its sources when none of them is met.
  if (output_directory_.empty() && FileExists(full + kBuildRecordName)) Load(full);
}

TBuildRecord* TBuildState::RecordOf(const std::string& source, bool exact) {
  if (!output_directory_.empty()) return &Load(output_directory_);
  if (exact) {
    // exact reads this source's own package declaration.
    const std::string root = PackageRootOf(source);
    return root.empty() ? nullptr : &Load(root);
  }
  // The other path guesses the root from the source's directory. The root found for the first
  // source read in a directory is reused for every later source there, and last_record_ skips even
  // the map lookup for consecutive sources in one directory.
  std::size_t name = source.size();
  while (name > 0 && !IsPathDelimiter(source[name - 1])) --name;
  const std::string_view directory = std::string_view(source).substr(0, name);
  if (last_record_ == nullptr || directory != last_directory_) {
    last_directory_ = directory;
    const auto known = roots_.find(last_directory_);
    const std::string root =
        known != roots_.end() ? known->second : (roots_[last_directory_] = PackageRootOf(source));
    last_record_ = root.empty() ? nullptr : &Load(root);
  }
  return last_record_;
}

TRecordedSource* TBuildState::Find(const std::string& source) {
  // The cheap guess is tried first, so only a miss costs reading the source's package.
  TBuildRecord* record = RecordOf(source, false);
  TRecordedSource* entry = record != nullptr ? record->Find(source) : nullptr;
  if (entry != nullptr) return entry;
  // A directory whose sources declare different packages.
  record = RecordOf(source, true);
  return record != nullptr ? record->Find(source) : nullptr;
}

std::string TBuildState::ClassDirectoryOf(const std::string& source) const {
  if (output_directory_.empty()) return ExtractFilePath(source);
  // With an output directory, class files go under the package path, or straight into the output
  // directory when the source cannot be read.
  return output_directory_ + PackagePathOf(source).value_or("");
}

std::optional<TFileStamp> TBuildState::StampOf(const std::string& source) {
  const auto seen = stamps_.find(source);
  if (seen != stamps_.end()) return seen->second;
  // An absent stamp is cached too, so a missing file is asked about only once.
  return stamps_[source] = GetFileStamp(source);
}

void TBuildState::NoteListing(const std::string& directory,
                              const std::vector<TFoundEntry>& entries) {
  if (!output_directory_.empty()) return;
  // try_emplace keeps the first listing of a directory, and ClassFilesIn then uses it instead of
  // listing again.
  const auto [listed, added] = class_files_.try_emplace(directory);
  if (added) AddClassFiles(entries, listed->second);
}

const TSortedFileList& TBuildState::ClassFilesIn(const std::string& directory) {
  const auto [listed, added] = class_files_.try_emplace(directory);
  // Each directory is listed at most once, and its list is kept for as long as this object lives.
  if (added) AddClassFiles(FindEntries(directory + kClassFiles), listed->second);
  return listed->second;
}

bool TBuildState::IsUpToDate(const std::string& source) {
  const auto stamp = GetFileStamp(source);
  // A source with no stamp, for example one that cannot be read, is not looked up and is compiled.
  TRecordedSource* entry = stamp ? Find(source) : nullptr;
  if (entry != nullptr) entry->Seen = true;
  // Seen is set before the checks, so a source that is found but out of date is not taken as
  // deleted. A record with no classes passes only for package-info.java and module-info.java.
  if (entry == nullptr || !entry->Compiled || entry->Stamp != *stamp ||
      (entry->Classes.empty() && !MayProduceNoClass(source)) || !ClassFilesPresent(*entry)) {
    // RecordSuccess later records this stamp through StampOf. A source changed while compiling
    // therefore keeps the older stamp and is compiled again on the next run.
    stamps_[source] = stamp;
    return false;
  }
  return true;
}

bool TBuildState::ClassFilesPresent(const TRecordedSource& entry) {
  if (entry.Classes.empty()) return true;
  const TSortedFileList& present = ClassFilesIn(entry.ClassDirectory);
  return std::all_of(entry.Classes.begin(), entry.Classes.end(),
                     [&](const TRecordedClass& file) { return present.contains(file.File); });
}

StringList TBuildState::DeletedSources() {
  StringList deleted;
  for (const auto& [directory, record] : records_) {
    for (const auto& [source, entry] : record->Sources()) {
      // A source counts as deleted only when this run neither met it nor stamped it and it is not
      // on disk.
      if (!entry.Seen && !stamps_.contains(source) && !FileExists(source)) {
        deleted.push_back(source);
      }
    }
  }
  return deleted;
}

std::set<std::string> TBuildState::RemoveClassFiles(const StringList& deleted) {
  const TSortedFileList gone(deleted.begin(), deleted.end());
  TSortedFileList kept;
  for (const auto& [directory, record] : records_) {
    for (const auto& [source, entry] : record->Sources()) {
      if (gone.contains(source)) continue;
      // kept holds every class file still named by a source that is not deleted, so a file that
      // another source now produces is left in place.
      for (const auto& file : entry.Classes) kept.insert(entry.ClassDirectory + file.File);
    }
  }
  std::set<std::string> names;
  const auto remove = [&](const std::string& path, const std::string& name) {
    // The class name is reported even when its file is kept.
    names.insert(name);
    if (!kept.contains(path)) RemoveFile(path);
  };
  for (const auto& source : deleted) {
    TRecordedSource* entry = nullptr;
    for (const auto& [directory, record] : records_) {
      // The first record that holds the source gives its entry.
      if ((entry = record->Find(source)) != nullptr) break;
    }
    if (entry == nullptr) continue;
    for (const auto& file : entry->Classes) remove(entry->ClassDirectory + file.File, file.Name);
    // Class files a failed run wrote for it, which no record names.
    for (const auto& found : FindEntries(entry->ClassDirectory + "*.class")) {
      if (!found.IsOrdinaryFile()) continue;
      const std::string path = entry->ClassDirectory + found.name;
      try {
        const TClassApi api = ReadClassApiFile(path);
        // The class file's recorded source file is compared by file name only; the directory is
        // the source's class directory.
        if (SameFileName(api.SourceFile, ExtractFileName(source))) remove(path, api.Name);
      } catch (const Exception&) {
        // Not a class file the reader understands: not one the compiler wrote.
      }
    }
  }
  return names;
}

bool TBuildState::NotePending(const TSortedFileList& queue) {
  std::set<TBuildRecord*> pending;
  for (const auto& source : queue) {
    TBuildRecord* record = RecordOf(source, true);
    if (record == nullptr) continue;
    TRecordedSource* entry = record->Find(source);
    // A new source becomes a pending entry, and a compiled one loses its stamp but keeps its
    // classes for comparison with its next compile. A source that is already pending changes
    // nothing and causes no save.
    if (entry == nullptr) {
      record->Sources()[source] = {.ClassDirectory = ClassDirectoryOf(source),
                                   .Compiled = false,
                                   .Stamp = {},
                                   .Classes = {}};
    } else if (entry->Compiled) {
      entry->Compiled = false;
      entry->Stamp = {};
    } else {
      continue;
    }
    pending.insert(record);
  }
  bool saved = true;
  // Save is called before the &&, so each changed record is written even after another fails.
  for (TBuildRecord* record : pending) saved = record->Save() && saved;
  return saved;
}

TPreviousApis TBuildState::PreviousApis() const {
  TPreviousApis previous;
  for (const auto& [directory, record] : records_) {
    for (const auto& [source, entry] : record->Sources()) {
      // Every recorded source gets an entry in ClassesOf, which is empty when it has no classes.
      auto& names = previous.ClassesOf[source];
      for (const auto& file : entry.Classes) {
        names.insert(file.Name);
        previous.ByClass[file.Name] = {.Api = file.Api, .Constants = file.Constants};
      }
    }
  }
  return previous;
}

bool TBuildState::RecordSuccess(const TSortedFileList& compiled, const StringList& deleted,
                                TClassTree& classes) {
  std::set<TBuildRecord*> changed;
  for (const auto& source : deleted) {
    for (auto& [directory, record] : records_) {
      // A deleted source is erased from every record that holds it.
      if (record->Sources().erase(source) > 0) changed.insert(record.get());
    }
  }
  for (const auto& source : compiled) {
    TBuildRecord* record = RecordOf(source, true);
    if (record == nullptr) continue;
    changed.insert(record);
    const auto stamp = StampOf(source);
    // With no stamp, the source is gone or cannot be read, so it leaves the record instead of
    // being recorded as compiled.
    if (!stamp) {
      record->Sources().erase(source);
      continue;
    }
    TRecordedSource entry{.ClassDirectory = ClassDirectoryOf(source),
                          .Compiled = true,
                          .Stamp = *stamp,
                          .Classes = {}};
    // The classes come from this run's class tree and replace those of the last good build.
    for (const auto& file : classes.ClassFilesOf(source)) {
      const TApiDigest digest = DigestOf(*file.Api);
      entry.Classes.push_back({.File = ExtractFileName(file.Path),
                               .Name = file.Api->Name,
                               .Api = digest.Api,
                               .Constants = digest.Constants});
    }
    record->Sources()[source] = std::move(entry);
  }
  bool saved = true;
  for (TBuildRecord* record : changed) saved = record->Save() && saved;
  return saved;
}

}  // namespace tovik
