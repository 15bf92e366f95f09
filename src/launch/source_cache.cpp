/*
 * Reads, checks and tends the per-user cache of compiled source files. A record is a header line
 * followed by tagged, tab-separated lines; FormatCacheEntry writes one and ParseCacheEntry accepts
 * only a whole one. Find parses an entry's record, checks the key, the archive's size and each
 * source, and rewrites or touches the record so that a hit marks the entry used. PruneIfDue and
 * PruneEntry use those file times, at most once a day by a marker file, to drop stale entries and
 * left-over files; Clear removes all it can and returns the rest.
 */
#include "launch/source_cache.h"

#include "common/user_cache.h"
#include "platform/content_hash.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "platform/text.h"

namespace tovik {

namespace {

constexpr char kHeader[] = "tovik source cache 2";
constexpr char kRecordFile[] = "entry";
constexpr char kPruneMarker[] = "pruned";
// The names the class loader class gives what it writes into an entry; the
// temporary files of WriteFileAtomically end the same way.
constexpr char kArchivePrefix[] = "classes-";
constexpr char kTemporarySuffix[] = ".tmp";

// Cuts text at its first count - 1 tabs: the last field keeps any tab.
std::optional<std::vector<std::string>> Fields(std::string_view text, std::size_t count) {
  std::vector<std::string> fields;
  while (fields.size() + 1 < count) {
    const auto tab = text.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    fields.emplace_back(text.substr(0, tab));
    text.remove_prefix(tab + 1);
  }
  fields.emplace_back(text);
  return fields;
}

bool ParseClass(const std::string& text, TCacheEntry& entry) {
  const auto fields = Fields(text, 2);
  TCachedClass file;
  // The ".class" suffix is required because Find cuts the last six characters off each path to get
  // the class name.
  if (!fields || !ParseNumber((*fields)[0], file.Size) || !(*fields)[1].ends_with(".class")) {
    return false;
  }
  file.Path = (*fields)[1];
  entry.Classes.push_back(file);
  return true;
}

bool ParseArchive(const std::string& text, TCacheEntry& entry) {
  const auto fields = Fields(text, 2);
  // The archive name itself is checked only later, by IsPlainName in ParseCacheEntry, once every
  // line is read.
  if (!fields || !ParseNumber((*fields)[0], entry.ArchiveSize)) return false;
  entry.Archive = (*fields)[1];
  return true;
}

bool ParseSource(const std::string& text, TCacheEntry& entry) {
  // Five fields with the path last, so a path holding a tab still parses; a line without its
  // change time has one tab too few and fails.
  const auto fields = Fields(text, 5);
  TCachedSource source;
  if (!fields || !ParseNumber((*fields)[0], source.Size) ||
      !ParseNumber((*fields)[1], source.Time) || !ParseNumber((*fields)[2], source.Changed)) {
    return false;
  }
  source.Hash = (*fields)[3];
  source.Path = (*fields)[4];
  entry.Sources.push_back(source);
  return true;
}

bool ParseLine(const std::string& line, TCacheEntry& entry) {
  const auto fields = Fields(line, 2);
  // A line with no tab, an empty one included, makes the whole record unreadable.
  if (!fields) return false;
  const std::string& tag = (*fields)[0];
  const std::string& value = (*fields)[1];
  // A repeated runtime, key or main line keeps its last value; class and source lines add to their
  // lists.
  if (tag == "runtime") {
    entry.Runtime = value;
  } else if (tag == "key") {
    entry.Key = value;
  } else if (tag == "main") {
    entry.MainClass = value;
  } else if (tag == "archive") {
    return ParseArchive(value, entry);
  } else if (tag == "class") {
    return ParseClass(value, entry);
  } else if (tag == "source") {
    return ParseSource(value, entry);
  } else {
    // An unknown tag rejects the record rather than being skipped.
    return false;
  }
  return true;
}

// A class archive is a plain name in the entry's directory.
bool IsPlainName(const std::string& name) {
  // Keeps JoinPath(entry_dir, Archive) inside the entry directory: "", ".", ".." and any name with
  // '/' or '\' are refused.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string::npos;
}

enum class TSourceState { kUnchanged, kTouched, kChanged };

// Compares the source with its record; the content is hashed only when the
// size is the same and either time is not. A touched source takes its new
// times.
TSourceState CheckSource(TCachedSource& source) {
  const auto stamp = GetFileStamp(source.Path);
  // A missing file or a new size is a change, decided without reading the content.
  if (!stamp || stamp->size != source.Size) return TSourceState::kChanged;
  if (stamp->modified == source.Time && stamp->changed == source.Changed) {
    return TSourceState::kUnchanged;
  }
  // Only here is the source read; a read that throws counts as a change, so an unreadable source
  // never gives a hit.
  try {
    if (ContentHash(ReadFileText(source.Path)) != source.Hash) return TSourceState::kChanged;
  } catch (const Exception&) {
    return TSourceState::kChanged;
  }
  // The new times go into the caller's copy of the record, which Find writes back, so the next
  // launch needs no hash for this source.
  source.Time = stamp->modified;
  source.Changed = stamp->changed;
  return TSourceState::kTouched;
}

std::optional<TCacheEntry> ReadRecord(const std::string& record_file) {
  try {
    // A read that throws comes out as no record, just as a text that does not parse does; callers
    // treat both as a miss.
    return ParseCacheEntry(ReadFileText(record_file));
  } catch (const Exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::string FormatCacheEntry(const TCacheEntry& entry) {
  std::string text = TabSeparatedLine({kHeader});
  text += TabSeparatedLine({"runtime", entry.Runtime});
  text += TabSeparatedLine({"key", entry.Key});
  text += TabSeparatedLine({"main", entry.MainClass});
  // The parser takes the tagged lines after the header in any order, not only in this one.
  text += TabSeparatedLine({"archive", std::to_string(entry.ArchiveSize), entry.Archive});
  for (const TCachedClass& file : entry.Classes) {
    text += TabSeparatedLine({"class", std::to_string(file.Size), file.Path});
  }
  for (const TCachedSource& source : entry.Sources) {
    text += TabSeparatedLine({"source", std::to_string(source.Size), std::to_string(source.Time),
                              std::to_string(source.Changed), source.Hash, source.Path});
  }
  return text;
}

std::optional<TCacheEntry> ParseCacheEntry(const std::string& text) {
  // A record always ends with a line end: one without was cut short.
  if (!text.ends_with('\n')) return std::nullopt;
  // The last line end is cut before splitting, so the split yields no empty last line, which
  // ParseLine would reject.
  const StringList lines = Split(std::string_view(text).substr(0, text.size() - 1), '\n');
  if (lines.empty() || lines[0] != kHeader) return std::nullopt;
  TCacheEntry entry;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (!ParseLine(lines[i], entry)) return std::nullopt;
  }
  // Classes may be empty, but a record needs at least one source line and all of runtime, key and
  // main.
  if (entry.Runtime.empty() || entry.Key.empty() || entry.MainClass.empty() ||
      !IsPlainName(entry.Archive) || entry.Sources.empty()) {
    return std::nullopt;
  }
  return entry;
}

std::string TSourceCache::UserCacheDir() {
  const std::string root = UserCacheRoot();
  // An empty root gives an empty dir_, for which EntryDir gives "", Find misses, and PruneIfDue
  // and Clear do nothing.
  return root.empty() ? std::string() : JoinPath(root, {"classes"});
}

std::string TSourceCache::EntryDir(const std::string& source_file,
                                   const std::string& runtime) const {
  if (dir_.empty()) return {};
  // One directory name per pair of path and runtime: the same source compiled for another runtime
  // gets an entry of its own.
  return JoinPath(dir_, {ContentHash(source_file + "\n" + runtime)});
}

std::optional<TCacheHit> TSourceCache::Find(const std::string& entry_dir, const std::string& key,
                                            std::int64_t now) const {
  if (entry_dir.empty()) return std::nullopt;
  const std::string record_file = JoinPath(entry_dir, {kRecordFile});
  std::optional<TCacheEntry> entry = ReadRecord(record_file);
  // The key is checked before any source is stamped, so a mismatch costs only the record read.
  if (!entry || entry->Key != key) return std::nullopt;
  const std::string archive = JoinPath(entry_dir, {entry->Archive});
  // The size check catches an archive cut short or gone; its content is not hashed.
  if (FileSize(archive) != entry->ArchiveSize) return std::nullopt;
  bool touched = false;
  for (TCachedSource& source : entry->Sources) {
    const TSourceState state = CheckSource(source);
    if (state == TSourceState::kChanged) return std::nullopt;
    touched = touched || state == TSourceState::kTouched;
  }
  const auto used = FileAge(record_file);
  // A touched source forces a rewrite; else the record is touched only when its time is unknown or
  // a day or more old. Example: a record last written 30 hours ago is touched, one 2 hours old is
  // left alone.
  if (touched) {
    // A record that cannot be replaced keeps what it said, which costs the
    // next launch the same work again.
    WriteFileAtomically(record_file, FormatCacheEntry(*entry));
  } else if (!used || now - *used >= kDay) {
    TouchFile(record_file);  // an entry not marked used is only pruned earlier
  }
  TCacheHit hit{archive, entry->MainClass, entry->Runtime, {}};
  for (const TCachedClass& file : entry->Classes) {
    // ParseClass required the suffix, so this cut is in range: "pkg/Util.class" gives "pkg/Util".
    hit.ClassNames.push_back(file.Path.substr(0, file.Path.size() - 6));  // less ".class"
  }
  return hit;
}

void TSourceCache::Forget(const std::string& entry_dir) const {
  // Only the record goes; the archive stays for a program running from it, and PruneEntry removes
  // it as a left-over once it is over a day old, since no record names it.
  RemoveFile(JoinPath(entry_dir, {kRecordFile}));
}

void TSourceCache::PruneIfDue(std::int64_t now) const {
  if (dir_.empty() || !DirectoryExists(dir_)) return;
  const std::string marker = JoinPath(dir_, {kPruneMarker});
  if (const auto last = FileAge(marker); last && now - *last < kDay) return;
  // Marked first, so that the launches of the next day do not prune as well.
  if (!WriteFileAtomically(marker, "")) return;
  // Only subdirectories are entries, so the marker file is skipped.
  for (const std::string& name : ChildNames(dir_)) {
    const std::string path = JoinPath(dir_, {name});
    if (DirectoryExists(path)) PruneEntry(path, now);
  }
}

// A class archive that the record no longer names may still serve a program
// started from it; a day later it serves none.
void TSourceCache::PruneEntry(const std::string& entry_dir, std::int64_t now) const {
  const std::string record_file = JoinPath(entry_dir, {kRecordFile});
  std::optional<std::int64_t> used = FileAge(record_file);
  // Without a record, as after a compile that never finished, the directory's own time decides.
  if (!used) used = FileAge(entry_dir);
  // Example: with kUnusedLimit at 60 days, a record 61 days old removes the whole entry; one 59
  // days old keeps it and only its left-overs are checked.
  if (!used || now - *used > kUnusedLimit) {
    RemoveTree(entry_dir);
    return;
  }
  const std::optional<TCacheEntry> entry = ReadRecord(record_file);
  // An unreadable record names no current archive, so every "classes-" file of that entry counts
  // as left over.
  const std::string current = entry ? entry->Archive : std::string();
  for (const std::string& name : ChildNames(entry_dir)) {
    const bool left_over =
        (name.starts_with(kArchivePrefix) && name != current) || name.ends_with(kTemporarySuffix);
    const std::string path = JoinPath(entry_dir, {name});
    const auto age = FileAge(path);
    // Left-overs a day old or less stay, as a program may still run from a superseded archive or a
    // temporary file may still be in use.
    if (left_over && age && now - *age > kDay) RemoveTree(path);
  }
}

StringList TSourceCache::Clear() const {
  StringList kept;
  if (dir_.empty()) return kept;
  for (const std::string& name : ChildNames(dir_)) {
    const std::string path = JoinPath(dir_, {name});
    // Failures are collected rather than thrown, so one entry held open does not stop the removal
    // of the others.
    if (!RemoveTree(path)) kept.push_back(path);
  }
  // The directory is tried only when every entry went, so the list holds either the entries that
  // stayed or the directory, never both.
  if (kept.empty() && !RemoveTree(dir_)) kept.push_back(dir_);
  return kept;
}

}  // namespace tovik
