// The per-user cache of compiled source files: where it is, which entry a
// source file has, whether that entry is still up to date, and its upkeep.
// The class loader class writes an entry when it compiles; the launcher reads
// it before it creates the VM, so that a source compiled before runs as a
// class file does, without the compiler.
//
// An entry is a directory named by a hash of the source file's full path and
// the runtime. It holds the file "entry" (the record below, replaced whole by
// a rename) and the class archives it names, which are never changed once
// written: a program running from an archive holds it open, so that neither a
// later compile nor the removal of the cache takes its classes away.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/cache_key.h"
#include "platform/text.h"

namespace tovik {

// One source the compiler read, as it was when read.
struct TCachedSource {
  std::string Path;       // full path
  std::int64_t Size = 0;  // in bytes
  std::int64_t Time = 0;  // modification time, nanoseconds since the Unix epoch
  // change time, as TFileStamp has it; 0 when the compile could not tell it
  std::int64_t Changed = 0;
  std::string Hash;  // ContentHash of its bytes

  bool operator==(const TCachedSource&) const = default;
};

// One class file of an entry.
struct TCachedClass {
  std::string Path;  // its name in the class archive, parts separated by '/'
  std::int64_t Size = 0;

  bool operator==(const TCachedClass&) const = default;
};

// The record of one compile.
struct TCacheEntry {
  std::string Runtime;    // CacheRuntimeIdentity of the runtime compiled for
  std::string Key;        // CacheKey of the compile
  std::string MainClass;  // dotted name of the class to launch
  std::string Archive;    // name of its class archive, in the entry's directory
  std::int64_t ArchiveSize = 0;
  std::vector<TCachedClass> Classes;
  std::vector<TCachedSource> Sources;

  bool operator==(const TCacheEntry&) const = default;
};

// The record's text, one item a line; and back, none when the text is not
// a whole record of this layout.
std::string FormatCacheEntry(const TCacheEntry& entry);
std::optional<TCacheEntry> ParseCacheEntry(const std::string& text);

// What the launcher runs on a hit.
struct TCacheHit {
  std::string Archive;  // full path
  std::string MainClass;
  std::string Runtime;    // as the record names it
  StringList ClassNames;  // the slashed names of the classes the archive holds
};

class TSourceCache {
 public:
  static constexpr std::int64_t kDay = 24LL * 60 * 60 * 1'000'000'000;
  static constexpr std::int64_t kUnusedLimit = 60 * kDay;

  explicit TSourceCache(std::string dir) : dir_(std::move(dir)) {}

  // "classes" in the user's cache (UserCacheRoot); empty without one.
  static std::string UserCacheDir();

  const std::string& Dir() const { return dir_; }

  // The entry directory of a source file (a full path) compiled for the
  // runtime.
  std::string EntryDir(const std::string& source_file, const std::string& runtime) const;

  // The entry's classes when it was compiled with the key and every source
  // it records is unchanged; none otherwise, and none when anything of it
  // cannot be read. A source whose stamp changed but whose content did not
  // gets its new stamp recorded. now (nanoseconds since the Unix epoch)
  // marks the entry used.
  std::optional<TCacheHit> Find(const std::string& entry_dir, const std::string& key,
                                std::int64_t now) const;

  // Drops the entry, so that the next launch compiles again.
  void Forget(const std::string& entry_dir) const;

  // Removes the entries unused for kUnusedLimit, and what compiles since
  // superseded left behind; at most once a kDay.
  void PruneIfDue(std::int64_t now) const;

  // Removes every entry, and the cache's directory. Returns what could not
  // be removed: each entry that is left (on Windows, one whose archive a
  // running program holds open), else the directory when it is left.
  StringList Clear() const;

 private:
  void PruneEntry(const std::string& entry_dir, std::int64_t now) const;

  std::string dir_;
};

}  // namespace tovik
