#include "setup/MadeDirectories.h"

#include <algorithm>
#include <filesystem>

#include "setup/InstallFiles.h"

namespace tovik {

namespace {

namespace fs = std::filesystem;

// Adds the directory and those of its parents that do not exist.
void AddMissing(const fs::path& directory, StringList& missing) {
  fs::path path = directory.lexically_normal();
  if (!path.has_filename()) path = path.parent_path();  // "a/b/" names "a/b"
  for (std::error_code error; !path.empty() && !fs::exists(path, error);
       path = path.parent_path()) {
    if (std::find(missing.begin(), missing.end(), path.string()) == missing.end()) {
      missing.push_back(path.string());
    }
    if (path == path.parent_path()) break;
  }
}

StringList RecordedDirectories(const std::string& record_path) {
  StringList recorded;
  for (const auto& line : Split(ReadTextFile(record_path), '\n')) {
    if (!line.empty()) recorded.push_back(line);
  }
  return recorded;
}

}  // namespace

void MakeDirectories(const StringList& directories, const std::string& record_path) {
  StringList made = RecordedDirectories(record_path);
  const fs::path record_directory = fs::path(record_path).parent_path();
  AddMissing(record_directory, made);
  std::error_code ignored;  // a directory that cannot be made fails the writes into it
  fs::create_directories(record_directory, ignored);
  for (const auto& directory : directories) {
    AddMissing(directory, made);
    fs::create_directories(directory, ignored);
  }
  WriteTextFile(record_path, Join(made, "\n") + "\n");
}

void RemoveMadeDirectories(const std::string& record_path) {
  StringList made = RecordedDirectories(record_path);
  std::error_code ignored;  // a directory that is not empty, or gone, stays as it is
  fs::remove(record_path, ignored);
  // A directory's path is longer than its parent's: the longest go first.
  std::sort(made.begin(), made.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const auto& directory : made) {
    if (fs::is_empty(directory, ignored)) fs::remove(directory, ignored);
  }
}

}  // namespace tovik
