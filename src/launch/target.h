// Turning the launcher's target into the class to run: a class file, an
// archive with its main class.
#pragma once

#include <memory>
#include <string>

#include "classread/classread.h"
#include "launch/launch.h"
#include "platform/exception.h"
#include "runtime/JavaHost.h"

namespace tovik {

// A class file target that could not be read: the reader's message, and the
// file's full path.
class EUnreadableClassFile : public Exception {
 public:
  EUnreadableClassFile(std::string path, const std::string& message)
      : Exception(message), path_(std::move(path)) {}
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// What the target's file holds.
struct TOpenedTarget {
  // The archive's main class or the class file's class; none for an archive
  // without a usable class.
  std::unique_ptr<TClassFile> class_file;
  bool found_in_archive = false;
  // The Main-Class an archive's manifest names when the archive lacks it.
  std::string missing_main_class;
};

// Reads the class file of the target: an archive's main class (then the
// archive becomes the class path root) or the file target + ".class".
// Raises EFOpenError when the file cannot be opened, EUnreadableClassFile for
// a damaged class file and the readers' errors for a damaged archive.
TOpenedTarget OpenTarget(std::string target, TJavaHost& java);

// The class the archive's manifest names, else the first class whose simple
// name is the archive's name (ignoring case); none when neither is there.
// missing_main_class receives the manifest's Main-Class when the archive
// lacks it.
std::unique_ptr<TClassFile> FindClassInArchive(const std::string& archive_path,
                                               std::string& missing_main_class);

}  // namespace tovik
