// The per-user cache of compiled source files: where it is, which entry a
// source file has, whether that entry is still up to date, and its upkeep.
// The class loader class writes an entry when it compiles; the launcher reads
// it before it creates the VM, so that a source compiled before runs as a
// class file does, without the compiler.
//
// An entry is a directory named by a hash of the source file's full path and
// the runtime. It holds the file "entry" (the record below, replaced whole by
// a rename) and the class directories it names, which are never changed once
// written: a program still running from an older compile keeps its classes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// One source the compiler read, as it was when read.
struct TCachedSource {
  std::string Path;       // full path
  std::int64_t Size = 0;  // in bytes
  std::int64_t Time = 0;  // modification time, nanoseconds since the Unix epoch
  std::string Hash;       // ContentHash of its bytes

  bool operator==(const TCachedSource&) const = default;
};

// One class file of an entry.
struct TCachedClass {
  std::string Path;  // relative to the class directory, parts separated by '/'
  std::int64_t Size = 0;

  bool operator==(const TCachedClass&) const = default;
};

// The record of one compile.
struct TCacheEntry {
  std::string Runtime;    // CacheRuntimeIdentity of the runtime compiled for
  std::string MainClass;  // dotted name of the class to launch
  std::string ClassDir;   // name of its class directory, in the entry's directory
  std::vector<TCachedClass> Classes;
  std::vector<TCachedSource> Sources;

  bool operator==(const TCacheEntry&) const = default;
};

// The record's text, one item a line; and back, none when the text is not
// a whole record of this layout.
std::string FormatCacheEntry(const TCacheEntry& entry);
std::optional<TCacheEntry> ParseCacheEntry(const std::string& text);

// What tells one runtime from another for the cache: its home and the
// content of its release file, which an update of the runtime changes.
std::string CacheRuntimeIdentity(const std::string& java_home);

// What the launcher runs on a hit.
struct TCacheHit {
  std::string ClassDir;  // full path
  std::string MainClass;
};

class TSourceCache {
 public:
  static constexpr std::int64_t kDay = 24LL * 60 * 60 * 1'000'000'000;
  static constexpr std::int64_t kUnusedLimit = 60 * kDay;

  explicit TSourceCache(std::string dir) : dir_(std::move(dir)) {}

  // The user's cache: $XDG_CACHE_HOME/tovik/classes, else
  // %LOCALAPPDATA%/tovik/classes, else ~/.cache/tovik/classes.
  static std::string UserCacheDir();

  const std::string& Dir() const { return dir_; }

  // The entry directory of a source file (a full path) compiled for the
  // runtime.
  std::string EntryDir(const std::string& source_file, const std::string& runtime) const;

  // The entry's classes when it was compiled for the runtime and every
  // source it records is unchanged; none otherwise, and none when anything
  // of it cannot be read. A source whose time changed but whose content did
  // not gets its new time recorded. now (nanoseconds since the Unix epoch)
  // marks the entry used.
  std::optional<TCacheHit> Find(const std::string& entry_dir, const std::string& runtime,
                                std::int64_t now) const;

  // Drops the entry, so that the next launch compiles again.
  void Forget(const std::string& entry_dir) const;

  // Removes the entries unused for kUnusedLimit, and what compiles since
  // superseded left behind; at most once a kDay.
  void PruneIfDue(std::int64_t now) const;

  // Removes every entry; false when something could not be removed.
  bool Clear() const;

 private:
  void PruneEntry(const std::string& entry_dir, std::int64_t now) const;

  std::string dir_;
};

}  // namespace tovik
