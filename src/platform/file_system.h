// Files, directories and the process's current directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"

namespace tovik {

// One entry of a directory search, with the attributes the tools filter on.
// On POSIX a name that begins with '.' is hidden and nothing is system; on
// Windows nothing a search finds is special.
struct FoundEntry {
  std::string name;
  bool directory = false;
  bool hidden = false;
  bool system = false;
  bool link = false;  // a symbolic link, or on Windows any reparse point
  // A FIFO, socket or device (links followed): nothing to read, since its
  // open or its reads may wait for ever.
  bool special = false;

  bool IsOrdinaryFile() const { return !directory && !hidden && !system && !special; }
};

// The full path: a relative path is taken against the current directory and
// "." and ".." parts are resolved. A trailing delimiter is kept.
std::string ExpandFileName(const std::string& path);

bool FileExists(const std::string& path);       // exists and is not a directory
bool DirectoryExists(const std::string& path);  // exists and is a directory

// Every entry of one directory whose name matches the mask in pattern (a
// directory path followed by a mask of '*' and '?'), in the order the file
// system gives them. "." and ".." are never returned. Names match exactly on
// POSIX and ignoring case on Windows, as the file system does.
std::vector<FoundEntry> FindEntries(const std::string& pattern);

// What tells a file or directory apart from every other one present: the
// device and inode on POSIX, the volume serial number and file index on
// Windows. Two paths that reach the same directory (through a link, a
// junction or a bind mount) have the same identity.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;

  friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of what the path names, links followed; empty when it does
// not exist or cannot be opened.
std::optional<FileIdentity> GetFileIdentity(const std::string& path);

// The last modification time at the file system's full resolution, in
// nanoseconds since the Unix epoch; empty when the file does not exist.
std::optional<std::int64_t> FileAge(const std::string& path);

bool CopyFileTo(const std::string& from, const std::string& to, bool fail_if_exists);
// Deletes the file (not a directory); false when it could not.
bool RemoveFile(const std::string& path);

std::string GetCurrentDir();
bool SetCurrentDir(const std::string& path);

// The first file of the name that the process may run, in the directories
// of the PATH variable in order; empty when there is none.
std::string FindProgramOnPath(const std::string& name);

// The full path of the running executable.
std::string ProgramPath();

// The roots of the present drives ("C:\", ...); on POSIX the single root "/".
StringList Drives();

// Where the system's own libraries are: the Windows system directory, or
// /usr/lib on POSIX.
std::string SystemDirectory();

// Where setup puts the programs: the Windows directory, or on POSIX the
// user's ~/.local/bin.
std::string WindowsDirectory();

}  // namespace tovik
