#include "setup/made_directories.h"

#include <algorithm>

#include "platform/file_system.h"
#include "platform/path.h"
#include "setup/install_files.h"

namespace tovik {

namespace {

// Adds the directory and those of its parents that do not exist.
void AddMissing(const std::string& directory, StringList& missing) {
  // "a/b/" names "a/b"
  std::string path = ExcludeTrailingDelimiter(ExpandFileName(directory));
  while (!path.empty() && !FileExists(path) && !DirectoryExists(path)) {
    if (std::find(missing.begin(), missing.end(), path) == missing.end()) missing.push_back(path);
    const std::string parent = ExtractFileDir(path);
    if (parent == path) break;
    path = parent;
  }
}

StringList RecordedDirectories(const std::string& record_path) {
  StringList recorded;
  for (const auto& line : Split(ReadTextIfAny(record_path), '\n')) {
    if (!line.empty()) recorded.push_back(line);
  }
  return recorded;
}

}  // namespace

// A directory that cannot be made fails the writes into it.
void MakeDirectories(const StringList& directories, const std::string& record_path) {
  StringList made = RecordedDirectories(record_path);
  const std::string record_directory = ExtractFileDir(record_path);
  AddMissing(record_directory, made);
  ForceDirectories(record_directory);
  for (const auto& directory : directories) {
    AddMissing(directory, made);
    ForceDirectories(directory);
  }
  WriteTextFile(record_path, Join(made, "\n") + "\n");
}

// A directory that is not empty, or gone, stays as it is.
void RemoveMadeDirectories(const std::string& record_path) {
  StringList made = RecordedDirectories(record_path);
  RemoveFile(record_path);
  // A directory's path is longer than its parent's: the longest go first.
  std::sort(made.begin(), made.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const auto& directory : made) RemoveEmptyDirectory(directory);
}

}  // namespace tovik
