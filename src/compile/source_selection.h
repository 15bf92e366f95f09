// Which Java sources of the file arguments need compiling: the walk of
// directories and patterns, the file age test, and the check of each queued
// source against the package it declares.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "compile/sorted_file_list.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace tovik {

class TBuildState;
class TJavaHost;

class TSourceSelection {
 public:
  // force_recompile queues every source found; output_directory (empty, or
  // ending in the path delimiter) is where class files are looked for. With
  // a build state, a source is up to date as its record says
  // (TBuildState::IsUpToDate); without one, by the age of its class file.
  TSourceSelection(bool force_recompile, std::string output_directory,
                   TBuildState* state = nullptr);

  // Queues the out-of-date sources one file argument names: a wildcard
  // pattern (searched with ".java" forced onto it), a directory (its whole
  // tree), or a source file (".java" forced onto its name). A pattern that
  // matches nothing is reported; so is a file that does not exist
  // ("tovikc: file not found: "), which is also kept in Missing. A FIFO,
  // socket or device, here or in a walk, is passed over with a word.
  void ExpandArgument(std::string argument);
  // Walks the tree depth-first, skipping hidden entries and every directory
  // whose name begins with '.'; a file whose extension is ".java" in any
  // letter case is a source. A directory already entered in this selection
  // (the same identity, reached again through a link) is not entered again,
  // so link cycles end. Links to directories are followed only after the
  // tree has been walked by its own names: a link into the tree
  // (src/also_a -> src/a) then finds its directory entered, and every source
  // keeps the path that ends in its package.
  void ScanDirectory(std::string directory);
  // Queues the source unless its class file is up to date.
  void ConsiderSource(const std::string& path);

  // Whether any source file was tested at all.
  bool SourcesExamined() const { return sources_examined_; }
  // Full paths of the sources to compile.
  TSortedFileList& Queue() { return queue_; }
  // Every source tested, up to date or not (a source named twice is there
  // twice), as full paths: the tree whose classes may depend on the ones
  // compiled. The walked directories are listed again for it, so that a
  // walk keeps nothing per source.
  StringList Examined() const;
  // The file arguments that named nothing, with ".java" forced onto them.
  const StringList& Missing() const { return missing_; }
  // Whether a pattern matched nothing or a name found no regular file.
  bool Unmatched() const { return unmatched_; }

 private:
  // Walks the directory's tree without following links; the links to
  // directories it meets are added to links.
  void WalkByName(std::string directory, StringList& links);

  bool force_recompile_;
  std::string output_directory_;
  TBuildState* state_;
  bool sources_examined_ = false;
  bool unmatched_ = false;
  TSortedFileList queue_;
  StringList walked_;  // the directories a walk entered
  StringList named_;   // the sources that patterns and names found
  StringList missing_;
  std::set<TFileIdentity> entered_;
};

// Whether the source was modified after its class file (or the class file is
// missing). The class file is the source's name with "class" in place of
// "java", beside the source, or with an output directory below it in the
// source's package path. Ages are compared at the file system's full
// resolution. Raises the platform's file errors when the source cannot be
// read for its package.
bool IsSourceOutOfDate(const std::string& source, const std::string& output_directory);

// Adds each queued source's root directory to the runtime's class path. A
// source whose directory does not end in its package path is reported with
// a warning and dropped from the queue; so is, on standard error, one that
// is gone since the walk.
void CheckQueuedSources(TJavaHost& java, TSortedFileList& queue);

}  // namespace tovik
