// What one run of the compile utility knows of the builds before it: the
// build records (build_record.h) of the sources it meets, which sources are
// up to date by them, which recorded sources are gone, and, once the run has
// succeeded, the new state of what it compiled.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "compile/build_record.h"
#include "compile/class_tree.h"
#include "compile/sorted_file_list.h"

namespace tovik {

class TBuildState {
 public:
  // output_directory: a full path ending in the delimiter, or empty when the
  // class files are beside the sources.
  explicit TBuildState(std::string output_directory);

  // Whether the source is as the record of the last build that succeeded
  // has it and its class files are all there, by one listing of each class
  // directory: a class file's own time is not looked at, as NotePending
  // sees to those the compiler rewrites. A package-info or module-info
  // source that produced no class file is up to date too; any other is not.
  // Notes the source's stamp, which is what a successful compile records.
  bool IsUpToDate(const std::string& source);
  // A directory the run walks: the record there, if any, is read, so that
  // the sources it names are looked for even when none of them is left.
  void NoteDirectory(const std::string& directory);
  // The entries of a directory the walk listed (a full path ending in the
  // delimiter): with the class files beside the sources, its class files,
  // which IsUpToDate then does not list again.
  void NoteListing(const std::string& directory, const std::vector<TFoundEntry>& entries);

  // The recorded sources that are gone: those of every record met whose
  // file no longer exists.
  StringList DeletedSources();
  // Deletes the class files of the deleted sources, the recorded ones and
  // those in their class directories that name them as their source, except
  // where another recorded source names the same file; returns the
  // internal names of the classes they declared, so that their users are
  // compiled again.
  std::set<std::string> RemoveClassFiles(const StringList& deleted);

  // Before the compiler starts: every queued source is written into its
  // record as pending, those it knew with the classes of their last good
  // build. A run that fails or is killed then leaves every class file that
  // the compiler may have rewritten out of date, and the class files of a
  // new source are found even when it is deleted before a run succeeds.
  // False when a record could not be written.
  bool NotePending(const TSortedFileList& queue);

  // The APIs of the classes as recorded, and the classes of each recorded
  // source: what a compile's results are compared with.
  TPreviousApis PreviousApis() const;

  // After a run that succeeded: the compiled sources with their stamps and
  // the class files they have now; the deleted ones forgotten. Writes the
  // records that changed; false when one could not be written.
  bool RecordSuccess(const TSortedFileList& compiled, const StringList& deleted,
                     TClassTree& classes);

  // The source's stamp as first seen in this run (taken now when it was
  // not seen yet).
  std::optional<TFileStamp> StampOf(const std::string& source);

 private:
  // The record that holds the source: the output directory's, or that of
  // the root of its package tree; null when the source does not sit in its
  // package's directory. Unless exact, the root is the one the first source
  // of the same directory gave.
  TBuildRecord* RecordOf(const std::string& source, bool exact);
  TRecordedSource* Find(const std::string& source);
  TBuildRecord& Load(const std::string& directory);
  // Whether every class file of the recorded source is there, as the
  // listing of its class directory has it.
  bool ClassFilesPresent(const TRecordedSource& entry);
  // The names of the class files in the directory, listed once a run.
  const TSortedFileList& ClassFilesIn(const std::string& directory);
  std::string ClassDirectoryOf(const std::string& source) const;

  std::string output_directory_;
  std::map<std::string, std::unique_ptr<TBuildRecord>, TFileNameLess> records_;
  // Without an output directory: the package root of each source directory
  // met, as its first source declares it.
  std::map<std::string, std::string, TFileNameLess> roots_;
  // The record of the directory met last, which its next source most
  // likely shares.
  std::string last_directory_;
  TBuildRecord* last_record_ = nullptr;
  std::unordered_map<std::string, TSortedFileList> class_files_;
  // The stamps of the sources this run compiles, as they were when met.
  std::unordered_map<std::string, std::optional<TFileStamp>> stamps_;
};

}  // namespace tovik
