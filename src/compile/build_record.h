// The record of the last build that succeeded, kept by the compile utility
// beside the class files it writes: for each source, the file's stamp when
// it was compiled, and the class files it produced with the digests of
// their APIs. A source is up to date only when its stamp is as recorded and
// its class files are all there; everything else is compiled again. Before
// the compiler starts, every source it is given is marked pending, so that a
// run that failed or was killed leaves nothing that passes for up to date,
// not even a class file it rewrote in place.
//
// The record is one text file, ".tovikc-record", in the output directory,
// or without one in the root of the source's package tree. Its format,
// version 2, one line each, fields separated by a tab:
//
//   tovikc build record<TAB>2
//   source<TAB>size<TAB>modified<TAB>changed<TAB>class directory<TAB>source
//   pending<TAB>class directory<TAB>source
//   class<TAB>api digest<TAB>constants digest<TAB>class name<TAB>file name
//   end<TAB>checksum
//
// Each "class" line belongs to the "source" or "pending" line above it. A
// "pending" source was given to the compiler but has not compiled in a run
// that succeeded since; its class lines, if any, are those of its last good
// build, which its next compile is compared with, and its class files are
// those and any in its class directory that name it as their source. Times
// are nanoseconds, digests and the checksum (RecordChecksum of every byte
// before the "end" line) hexadecimal. Paths are relative to the record's directory with
// '/' between their parts, or full when they are on another drive; '%', tab,
// CR and LF in them are written as %25, %09, %0D and %0A. A record that is
// missing, of another version or damaged in any way is taken as empty:
// everything is compiled, as in a first run. Deleting it is always safe.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "compile/sorted_file_list.h"
#include "platform/file_system.h"

namespace tovik {

inline constexpr char kBuildRecordName[] = ".tovikc-record";

// 64-bit FNV-1a of the bytes.
std::uint64_t Fnv1a(std::string_view bytes);
// The record's checksum: FNV-1a's steps taken over the bytes eight at a
// time (in the machine's byte order), the bytes left over mixed in by
// Fnv1a; eight times fewer steps than Fnv1a for a record of a large tree.
std::uint64_t RecordChecksum(std::string_view bytes);

struct TRecordedClass {
  std::string File;  // the class file's name, in the source's class directory
  std::string Name;  // internal form, p/q/Outer$Inner
  std::uint64_t Api = 0;
  std::uint64_t Constants = 0;
};

struct TRecordedSource {
  // Where its class files are, a full path ending in the delimiter.
  std::string ClassDirectory;
  // False for a pending source: one given to the compiler since its last
  // good build, if it had one. Its stamp is then not kept.
  bool Compiled = false;
  TFileStamp Stamp;
  // Those of its last good build.
  std::vector<TRecordedClass> Classes;
  // Not in the file: whether this run met the source.
  bool Seen = false;
};

// Sources by full path. Hashed: a run with nothing to do looks up every
// source of the tree.
using TRecordedSources = std::unordered_map<std::string, TRecordedSource>;

// The record file of one directory.
class TBuildRecord {
 public:
  // Reads the record of the directory (a full path ending in the
  // delimiter); an unusable record reads as empty.
  explicit TBuildRecord(std::string directory);

  const std::string& Directory() const { return directory_; }
  TRecordedSources& Sources() { return sources_; }
  const TRecordedSources& Sources() const { return sources_; }
  TRecordedSource* Find(const std::string& source);

  // Writes the record atomically; the directory is made when missing.
  // False when it could not be written (the old record then stays).
  bool Save() const;

  // The text of the record and the sources its text holds (empty when the
  // text is not a usable record), for the directory.
  static std::string Format(const std::string& directory, const TRecordedSources& sources);
  static TRecordedSources Parse(const std::string& directory, std::string_view text);

 private:
  std::string directory_;
  TRecordedSources sources_;
};

// The path of target relative to the directory base (a full path ending in
// the delimiter), with ".." where target is not below it; target itself
// when the two have no common root.
std::string RelativePath(const std::string& base, const std::string& target);

}  // namespace tovik
