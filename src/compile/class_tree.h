// The class files of the tree of sources that tovikc was given, read with
// the class-file reader, so that it can tell whose API a compile changed
// and which other sources of the tree that change concerns.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "compile/class_api.h"
#include "compile/sorted_file_list.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace tovik {

// One class file as it was when read.
struct TClassFileState {
  std::string Path;
  std::int64_t Age = 0;
  std::shared_ptr<const TClassApi> Api;
};

// The class files of some sources, by source.
using TClassSnapshot = std::map<std::string, std::vector<TClassFileState>, TFileNameLess>;

// A class's API and constants, as the record keeps them.
struct TApiDigest {
  std::uint64_t Api = 0;
  std::uint64_t Constants = 0;
  friend bool operator==(const TApiDigest&, const TApiDigest&) = default;
};
TApiDigest DigestOf(const TClassApi& api);

// What a compile's results are compared with: the classes' APIs as they
// were when their users were last compiled, and the classes each source
// declared then.
struct TPreviousApis {
  std::map<std::string, TApiDigest> ByClass;
  std::map<std::string, std::set<std::string>, TFileNameLess> ClassesOf;
};

// What a compile changed, by internal class name.
struct TApiChanges {
  // Classes whose API changed, and classes a recompiled source no longer
  // declares.
  std::set<std::string> Changed;
  // Classes with a compile-time constant whose value changed (also in
  // Changed).
  std::set<std::string> Constants;

  bool Empty() const { return Changed.empty(); }
};

class TClassTree {
 public:
  // sources: every source of the tree, full paths, asked for once and only
  // when a change needs them; output_directory: where the class files are
  // (a full path ending in the delimiter), or empty for beside the sources.
  TClassTree(std::function<StringList()> sources, std::string output_directory);

  // The class files that belong to each of the sources now: those in the
  // directory of its class files whose source file is the source's name.
  TClassSnapshot Snapshot(const TSortedFileList& sources);

  // Compares the class files of the snapshot's sources now with the
  // snapshot, taken before they were compiled. A class file of a source
  // that was not rewritten while others of the same source were is one the
  // source no longer declares: it is deleted, and counts as a change. A
  // source none of whose class files was rewritten is taken as not compiled
  // and changes nothing.
  TApiChanges Compare(const TClassSnapshot& before);
  // The same, with a class's API compared with the previous one where it
  // has one (else with the snapshot's), and the classes a source declared
  // before counted among those it no longer declares; previous then holds
  // what the compile wrote.
  TApiChanges Compare(const TClassSnapshot& before, TPreviousApis& previous);

  // The class files that belong to the source now: those in the directory
  // of its class files whose source file is the source's name.
  std::vector<TClassFileState> ClassFilesOf(const std::string& source);

  // The sources of the tree that the changes concern: those whose class
  // files refer to a changed class or to a class of the tree that extends
  // or implements one, and, for a changed constant, those whose text
  // mentions the simple name of its class or of such a subclass (javac
  // copies the value and leaves no reference).
  TSortedFileList Dependents(const TApiChanges& changes);

  // Deletes the class files of the snapshot that were not rewritten since,
  // so that a later run compiles their sources again.
  void DeleteUnrewritten(const TClassSnapshot& before);

 private:
  struct TClassFile {
    std::string Directory;
    TClassFileState State;
  };

  // The class files in the directory now, each read once for each
  // modification time it has.
  std::vector<TClassFileState> ClassFilesIn(const std::string& directory);
  // Every class file of the tree.
  std::vector<TClassFile> AllClassFiles();
  void AddClassFilesBelow(const std::string& directory, std::vector<TClassFile>& files,
                          std::set<TFileIdentity>& entered);
  // The sources of the tree that a class file in the directory was
  // compiled from.
  StringList SourcesOf(const TClassFile& file);
  const TSortedFileList& Sources();

  std::function<StringList()> list_sources_;
  std::string output_directory_;
  bool listed_ = false;
  TSortedFileList sources_;
  // Beside output_directory_: the sources by file name.
  std::map<std::string, StringList, TFileNameLess> by_name_;
  std::map<std::string, TClassFileState> read_;
};

}  // namespace tovik
