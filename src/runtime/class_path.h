// A runtime's class path: its entries, the order its sources are added in,
// and the roots derived from a class's package.
#pragma once

#include <functional>
#include <string>

#include "platform/exception.h"
#include "platform/text.h"

namespace tovik {

// A class or source file that is not where its package says.
class EClasspathException : public Exception {
  using Exception::Exception;
};

// Where a runtime sends what it has to tell the user without failing: the
// tool's message channel. An empty sink drops the warnings.
using TWarningSink = std::function<void(const std::string& line)>;

// Full paths without a trailing delimiter (a root keeps it), no two equal as
// file names. An entry added again moves to the newest position; the joined
// form lists the newest first, so later additions are searched earlier.
//
// The archives that directory searches find go on only when they are no
// FIFO, socket or device, which the VM would wait for ever to open; such a
// one is passed over, and the warning sink told.
class TClassPath {
 public:
  explicit TClassPath(TWarningSink warn = {}) : warn_(std::move(warn)) {}

  void AddEntry(const std::string& path);
  // Entries separated by the list separator, wildcards expanded; empty pieces
  // are skipped. The joined form shows them in their order, ahead of
  // everything added before.
  void AddList(const std::string& path_list);
  // Adds dir + name for every entry of any attribute matching dir + mask,
  // but a special file; dir ends with a delimiter.
  void AddMatching(const std::string& dir, const std::string& mask);
  std::string AsString() const;

  // Adds the root that the class's package implies for the file holding it
  // and sets root to it (with a trailing delimiter). A class in the default
  // package adds the file's directory and leaves root as it was. Raises
  // EClasspathException when the package is not on the file's path.
  void AddClassRoot(const std::string& class_name, const std::string& file_name, std::string& root);
  // AddClassRoot for a ".java" file, the class named by its package line;
  // returns that class's name ("com.foo.Hello" for com/foo/Hello.java).
  std::string AddSourceRoot(const std::string& source_file, std::string& root);
  // An archive or a root directory, with the archives beside it and in its
  // lib and libs subdirectories, ahead of everything added before. An empty
  // root stands for the current directory's archives.
  void AddArchiveRoot(const std::string& root);
  // Whether a file that a directory search found may go on: false for a
  // special file, of which the warning sink is told once.
  bool MayAdd(const std::string& path, bool special);

  const StringList& Entries() const { return entries_; }

 private:
  StringList entries_;      // oldest first
  StringList passed_over_;  // the special files the warning sink was told of
  TWarningSink warn_;
};

// The class path a runtime starts with: what its home holds (nothing for an
// empty home), the archives of JARS_DIR (else the current directory),
// CLASSPATH, the extra path list and the current directory, the last
// searched first.
TClassPath DefaultClassPath(const std::string& home, const std::string& extra_list,
                            const TWarningSink& warn = {});

// "com.foo." for a source file whose package is com.foo, else empty.
// Raises the platform's file errors when the file cannot be read.
std::string ReadPackageName(const std::string& source_file);
// Removes comments from one line, carrying an open block comment across lines.
void StripComments(std::string& line, bool& in_comment);

}  // namespace tovik
