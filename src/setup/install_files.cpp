#include "setup/install_files.h"

#include "platform/dialog.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "setup/setup_texts.h"

namespace tovik {

std::string ReadTextIfAny(const std::string& path) {
  try {
    return ReadFileText(path);
  } catch (const Exception&) {
    return {};
  }
}

// A directory that cannot be made fails the write.
bool WriteTextFile(const std::string& path, const std::string& text) {
  ForceDirectories(ExtractFileDir(path));
  if (WriteFileAtomically(path, text)) return true;
  ShowMessageBox(kSetupErrorCaption, WriteFailure(path));
  return false;
}

// A directory of the file's name stays, and is shown.
bool RemoveInstalledFile(const std::string& path) {
  const bool absent = !FileExists(path) && !DirectoryExists(path);
  if (absent || RemoveFile(path)) return true;
  ShowMessageBox(kSetupErrorCaption, RemoveFailure(path));
  return false;
}

}  // namespace tovik
