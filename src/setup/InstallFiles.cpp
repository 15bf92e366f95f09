/*
 * Reads, writes and removes setup's files. Writing and removing tell the user about a failure in a
 * message box and return false, while reading just returns whatever text it could get.
 */
#include "setup/InstallFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dialog.h"
#include "setup/SetupTexts.h"

namespace tovik {

std::string ReadTextFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  std::error_code ignored;  // a directory that cannot be made fails the write
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  // The stream is tested after close, so a failure to open, to write or to flush the buffered text
  // all end up here.
  if (file) return true;
  ShowMessageBox(kSetupErrorCaption, WriteFailure(path));
  return false;
}

bool RemoveInstalledFile(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
  if (!error) return true;
  ShowMessageBox(kSetupErrorCaption, RemoveFailure(path));
  return false;
}

}  // namespace tovik
