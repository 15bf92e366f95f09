// Files, directories and the process's current directory. A file's whole
// content is read with ReadFileText (platform/stream.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace tovik {

// One entry of a directory search, with the attributes the tools filter on.
// On POSIX a name that begins with '.' is hidden and nothing is system; on
// Windows nothing a search finds is special.
struct TFoundEntry {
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

// True when the directory holds no entry besides "." and "..", found without
// listing more than its first entry. True as well where there is nothing to
// list: for a missing path, a file or a directory that cannot be read.
bool IsEmptyDirectory(const std::string& path);

// Every entry of one directory whose name matches the mask in pattern (a
// directory path followed by a mask of '*' and '?'), in the order the file
// system gives them. "." and ".." are never returned. Names match exactly on
// POSIX and ignoring case on Windows, as the file system does.
std::vector<TFoundEntry> FindEntries(const std::string& pattern);

// The names of every entry of the directory, as FindEntries gives them;
// empty when it cannot be read.
StringList ChildNames(const std::string& dir);

// What tells a file or directory apart from every other one present: the
// device and inode on POSIX, the volume serial number and file index on
// Windows. Two paths that reach the same directory (through a link, a
// junction or a bind mount) have the same identity.
struct TFileIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;

  friend auto operator<=>(const TFileIdentity&, const TFileIdentity&) = default;
};

// The identity of what the path names, links followed; empty when it does
// not exist or cannot be opened.
std::optional<TFileIdentity> GetFileIdentity(const std::string& path);

// The last modification time at the file system's full resolution, in
// nanoseconds since the Unix epoch; empty when the file does not exist.
std::optional<std::int64_t> FileAge(const std::string& path);

// The present time in the unit and from the epoch of FileAge.
std::int64_t CurrentFileTime();

// Size in bytes of a regular file (links followed); empty when there is none.
std::optional<std::int64_t> FileSize(const std::string& path);

// What tells whether a regular file may have changed without reading it:
// its size, its modification time and its change time (the inode change
// time on POSIX, the change time on Windows), which also moves when a file
// is restored with an old modification time. Times in nanoseconds since the
// Unix epoch.
struct TFileStamp {
  std::int64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;

  bool operator==(const TFileStamp&) const = default;
};

// The stamp of a regular file (links followed); empty when there is none.
std::optional<TFileStamp> GetFileStamp(const std::string& path);

// Sets the file's modification time to the present; false when it cannot.
bool TouchFile(const std::string& path);

// The full path with every link followed (on Windows also junctions) and
// "." and ".." resolved; empty when the path does not exist.
std::string CanonicalPath(const std::string& path);

bool CopyFileTo(const std::string& from, const std::string& to, bool fail_if_exists);
// Deletes the file (not a directory); false when it could not.
bool RemoveFile(const std::string& path);

// Gives the file the text as its whole content, so that a reader sees the old
// content or the new one, never a part: the text goes into a new file beside
// it (its name, a random number and ".tmp"), which is then renamed over it.
// A link stays a link on POSIX, the file it leads to is replaced, with the
// permissions that file had. False when it could not; the file then keeps its
// old content and no temporary file is left. The directory must exist.
bool WriteFileAtomically(const std::string& path, std::string_view text);

// Renames the file, replacing one of the new name in one step: a reader
// sees the old file or the new one. False when it could not (on Windows
// also while the file it would replace is in use).
bool RenameFile(const std::string& from, const std::string& to);

// Creates the file and, where the system gives a path to an open file (on
// Linux /proc/self/fd/N), keeps it open for the rest of the process and
// returns that path, by which the file is reached even once its name is
// gone; elsewhere returns the path itself. Empty when the file cannot be
// created.
std::string HoldFileOpen(const std::string& path);

// Makes the directory, whose parent must exist; false when it could not or
// was there already, so that of two processes only one makes it.
bool CreateNewDirectory(const std::string& path);

// Makes the directory and those of its parents that are missing. True when it
// is a directory afterwards, also when it was one before.
bool ForceDirectories(const std::string& path);

// Deletes the directory when it is empty; false when it could not.
bool RemoveEmptyDirectory(const std::string& path);

// Deletes the file or the directory with everything in it. A link is deleted
// as a link, never followed: nothing outside the tree is touched. True when
// nothing of it is left, also when it was not there.
bool RemoveTree(const std::string& path);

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
