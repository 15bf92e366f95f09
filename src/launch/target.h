// Turning the launcher's target into the class to run: a class file, an
// archive with its main class.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "classread/classread.h"
#include "platform/exception.h"
#include "readjar/readjar.h"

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
  // The Main-Class an archive's manifest names when the archive lacks it.
  std::string missing_main_class;
  // Whether an archive's manifest asks java -jar for more than its class.
  bool launcher_headers = false;
};

// What the launcher's target is, by its extension.
enum class TTargetKind {
  kClass,    // a class file, or a class by name
  kArchive,  // ".jar" or ".zip"
  // ".JAR", ".Zip" ...: named like an archive but not opened as one; its
  // file is looked for as a class file, and when there is none the name as
  // typed is launched as a class.
  kArchiveName,
  kSource,  // ".java" in any case
};
TTargetKind TargetKindOf(std::string_view target);

// Reads the class of a class file, or an archive's main class. Raises
// EFOpenError when the file cannot be opened, EUnreadableClassFile for a
// damaged class file and the readers' errors for a damaged archive.
TOpenedTarget OpenTarget(const std::string& file, TTargetKind kind);

// The class the archive's manifest names, else the first class whose simple
// name is the archive's name (ignoring case); none when neither is there.
// missing_main_class receives the manifest's Main-Class when the archive
// lacks it.
std::unique_ptr<TClassFile> FindClassInArchive(TZipFile& zip, const std::string& archive_path,
                                               std::string& missing_main_class);

}  // namespace tovik
