/*
 * Reads and writes the build record's text. Parse checks the closing checksum line and then the
 * header before splitting the body into tab-separated lines. ParseLine turns each line into a
 * TRecordedSource and ties each "class" line to the source line above it through a pointer. Format
 * writes the sources in sorted order, with paths made relative by RelativePath and escaped by
 * Escape, and then appends the checksum of everything written. TBuildRecord reads its directory's
 * file through Parse in its constructor and writes it back through Format in Save.
 */
#include "compile/build_record.h"

#include <algorithm>
#include <array>

#include <charconv>
#include <cstring>

#include "platform/exception.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace tovik {

namespace {

// The version is part of the header text, so a record of another version fails the exact header
// match in Parse.
constexpr char kHeader[] = "tovikc build record\t2";
constexpr char kEnd[] = "end\t";

// Only '%' and the three characters the line format reserves are escaped, and the native delimiter
// is written as '/'. For example, "odd%\tname" becomes "odd%25%09name".
std::string Escape(std::string_view path) {
  std::string out;
  for (const char c : path) {
    switch (c) {
      case '%':
        out += "%25";
        break;
      case '\t':
        out += "%09";
        break;
      case '\r':
        out += "%0D";
        break;
      case '\n':
        out += "%0A";
        break;
      default:
        out += c == PathDelimiter() ? '/' : c;
    }
  }
  return out;
}

// Appends the text with its escapes undone to out; false when an escape is
// not one.
bool AppendUnescaped(std::string_view text, std::string& out) {
  // Each '%' must be followed by two hexadecimal digits, so "%09" gives a tab. A '/' turns back
  // into the native delimiter, which is why ParseLine restores the '/' in class names afterwards.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i] == '/' ? PathDelimiter() : text[i];
      continue;
    }
    unsigned value = 0;
    // i + 2 >= size rejects a '%' among the last two characters before from_chars could read past
    // the text.
    if (i + 2 >= text.size() ||
        std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr !=
            text.data() + i + 3) {
      return false;
    }
    out += static_cast<char>(value);
    i += 2;
  }
  return true;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  if (!AppendUnescaped(text, out)) return std::nullopt;
  return out;
}

// The fields of a line: a line of the format has at most six.
struct TFields {
  std::array<std::string_view, 6> field;
  std::size_t size = 0;
  std::string_view operator[](std::size_t i) const { return field[i]; }
};

// The line's fields; more than six read as none.
TFields Fields(std::string_view line) {
  TFields fields;
  std::size_t start = 0;
  for (;;) {
    // The check comes before a field is stored, so a seventh field makes the whole line read as no
    // fields, which no line kind accepts.
    if (fields.size == fields.field.size()) return {};
    const auto tab = line.find('\t', start);
    // With no tab, tab - start exceeds the rest and substr clamps it, so the last field runs to
    // the line's end. An empty line yields one empty field.
    fields.field[fields.size++] = line.substr(start, tab - start);
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

template <typename T>
std::optional<T> Number(std::string_view text, int base = 10) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // from_chars must use up the whole text. Empty text, a sign in an unsigned field or trailing
  // characters all read as no number.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::string Hex(std::uint64_t value) {
  char buffer[17];
  // Writes lowercase digits without leading zeros, at most sixteen. Parse compares checksums as
  // text, so only this exact spelling matches.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
  return std::string(buffer, end);
}

// Whether the relative path goes up or names "." anywhere: only then does it
// need to be made normal, which a record of a large tree would otherwise do
// for every line.
bool NeedsNormalizing(std::string_view path) {
  // For example, "../src/p/K.java" needs normalizing and "p/K.java" does not.
  return path == "." || path.starts_with("./") || path.starts_with("../") ||
         path.find("/./") != std::string_view::npos ||
         path.find("/../") != std::string_view::npos || path.ends_with("/.") ||
         path.ends_with("/..");
}

// A path of another drive, which the record holds in full.
bool IsFullPath(std::string_view path) {
  // A leading delimiter, or a colon as the second character after a drive letter, marks a path
  // that RelativePath could not shorten.
  return (!path.empty() && IsPathDelimiter(path[0])) || (path.size() > 1 && path[1] == ':');
}

// The full path of a path as the record holds it.
std::optional<std::string> FullPath(const std::string& directory, std::string_view field) {
  // An empty field is no path. Format writes "." for the record's own directory, so that directory
  // still has a field.
  if (field.empty()) return std::nullopt;
  std::string path;
  path.reserve(directory.size() + field.size() + 1);
  path += directory;
  // Unescapes straight after the directory in one buffer. A full path is then expanded on its own,
  // a path with "." or ".." parts is resolved by ExpandFileName, and any other path is kept as
  // joined.
  if (!AppendUnescaped(field, path)) return std::nullopt;
  const std::string_view relative = std::string_view(path).substr(directory.size());
  if (IsFullPath(relative)) return ExpandFileName(std::string(relative));
  return NeedsNormalizing(field) ? ExpandFileName(path) : path;
}

// Class directories are joined with file names as directory + name, so they must end in the
// delimiter.
std::string WithTrailingDelimiter(std::string path) {
  if (!IsPathDelimiter(path.back())) path += PathDelimiter();
  return path;
}

std::string Line(std::initializer_list<std::string> fields) {
  std::string line;
  // Fields are joined by tabs and each line ends in a newline, which Parse relies on for every
  // body line.
  for (const auto& field : fields) line += (line.empty() ? "" : "\t") + field;
  return line + "\n";
}

// Enters the source of a "source" or "pending" line into sources, as
// pending; null when a path is not one.
TRecordedSource* Enter(const std::string& directory, std::string_view classes_field,
                       std::string_view source_field, TRecordedSources& sources) {
  auto classes = FullPath(directory, classes_field);
  auto source = FullPath(directory, source_field);
  // Both paths must decode before the map is touched, so a bad line adds no entry.
  if (!classes || !source) return nullptr;
  // A path met twice keeps only its later line, reset to pending with no classes. The returned
  // pointer stays valid while later lines add entries, because unordered_map keeps element
  // addresses across rehashing.
  TRecordedSource& entry = sources[std::move(*source)];
  entry = {.ClassDirectory = WithTrailingDelimiter(std::move(*classes)),
           .Compiled = false,
           .Stamp = {},
           .Classes = {}};
  return &entry;
}

// One line of the record into sources; false when it is not a line of the
// format. current is the source the "class" lines belong to.
bool ParseLine(const std::string& directory, std::string_view line, TRecordedSources& sources,
               TRecordedSource*& current) {
  const TFields fields = Fields(line);
  // A source line needs exactly six fields: three decimal numbers, then the class directory and
  // the source. It becomes compiled only after Enter succeeds.
  if (fields.size == 6 && fields[0] == "source") {
    const auto size = Number<std::int64_t>(fields[1]);
    const auto modified = Number<std::int64_t>(fields[2]);
    const auto changed = Number<std::int64_t>(fields[3]);
    if (!size || !modified || !changed) return false;
    current = Enter(directory, fields[4], fields[5], sources);
    if (current == nullptr) return false;
    current->Compiled = true;
    current->Stamp = {.size = *size, .modified = *modified, .changed = *changed};
    return true;
  }
  if (fields.size == 3 && fields[0] == "pending") {
    current = Enter(directory, fields[1], fields[2], sources);
    return current != nullptr;
  }
  // A class line before any source or pending line fails, since current starts as null.
  if (fields.size == 5 && fields[0] == "class" && current != nullptr) {
    const auto api = Number<std::uint64_t>(fields[1], 16);
    const auto constants = Number<std::uint64_t>(fields[2], 16);
    auto name = Unescape(fields[3]);
    auto file = Unescape(fields[4]);
    if (!api || !constants || !name || !file || file->empty()) return false;
    // A class name keeps its '/', which Unescape took for a path's.
    std::replace(name->begin(), name->end(), PathDelimiter(), '/');
    current->Classes.push_back(
        {.File = std::move(*file), .Name = std::move(*name), .Api = *api, .Constants = *constants});
    return true;
  }
  return false;
}

}  // namespace

std::uint64_t Fnv1a(std::string_view bytes) {
  // These are the standard 64-bit FNV-1a offset basis and prime. Each byte is XORed in, and then
  // the hash is multiplied.
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::uint64_t RecordChecksum(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  std::size_t at = 0;
  // Each full eight-byte word takes one FNV step. memcpy reads the word without needing alignment,
  // in the machine's byte order, so a record written on a machine of the other byte order fails
  // its checksum and reads as empty.
  for (; at + sizeof(std::uint64_t) <= bytes.size(); at += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, sizeof word);
    hash ^= word;
    hash *= 1099511628211ULL;
  }
  // The up to seven bytes left over are hashed by Fnv1a from its own starting value and XORed into
  // the word hash.
  return hash ^ Fnv1a(bytes.substr(at));
}

std::string RelativePath(const std::string& base, const std::string& target) {
  const StringList from = Split(ExcludeTrailingDelimiter(base), PathDelimiter());
  const StringList to = Split(target, PathDelimiter());
  std::size_t common = 0;
  // The last part of target is never counted as common, so target always keeps its final name. For
  // "/w/out/" and "/w/src/p/K.java", the common parts are "" and "w", which gives
  // "../src/p/K.java".
  while (common < from.size() && common + 1 < to.size() && SameFileName(from[common], to[common]))
    ++common;
  // With no common first part, such as two different drives, target is kept in full. Two full
  // POSIX paths always share the empty part before their leading '/'.
  if (common == 0) return target;
  std::string relative;
  for (std::size_t i = common; i < from.size(); ++i)
    relative += std::string("..") + PathDelimiter();
  for (std::size_t i = common; i < to.size(); ++i) {
    relative += to[i];
    if (i + 1 < to.size()) relative += PathDelimiter();
  }
  return relative;
}

TBuildRecord::TBuildRecord(std::string directory) : directory_(std::move(directory)) {
  std::string text;
  try {
    text = ReadFileText(directory_ + kBuildRecordName);
  } catch (const Exception&) {
    return;  // none yet, or unreadable: a first run
  }
  // Text that Parse rejects leaves sources_ empty, just as a missing file does.
  sources_ = Parse(directory_, text);
}

TRecordedSource* TBuildRecord::Find(const std::string& source) {
  const auto found = sources_.find(source);
  return found == sources_.end() ? nullptr : &found->second;
}

bool TBuildRecord::Save() const {
  // ForceDirectories runs first, and the write is skipped when it fails.
  return ForceDirectories(directory_) &&
         WriteFileAtomically(directory_ + kBuildRecordName, Format(directory_, sources_));
}

std::string TBuildRecord::Format(const std::string& directory, const TRecordedSources& sources) {
  std::string text = std::string(kHeader) + "\n";
  TSortedFileList paths;
  // The paths are written in TSortedFileList's order rather than the hash map's, so the same
  // sources give the same text.
  for (const auto& entry : sources) paths.insert(entry.first);
  for (const auto& path : paths) {
    const TRecordedSource& source = sources.at(path);
    // An empty relative path, meaning the record's own directory, is written as "." because an
    // empty field reads as no path.
    const std::string classes = Escape(RelativePath(directory, source.ClassDirectory));
    const std::string relative = Escape(RelativePath(directory, path));
    text += source.Compiled
                ? Line({"source", std::to_string(source.Stamp.size),
                        std::to_string(source.Stamp.modified), std::to_string(source.Stamp.changed),
                        classes.empty() ? "." : classes, relative})
                : Line({"pending", classes.empty() ? "." : classes, relative});
    for (const auto& file : source.Classes) {
      text +=
          Line({"class", Hex(file.Api), Hex(file.Constants), Escape(file.Name), Escape(file.File)});
    }
  }
  // The checksum covers the header and every line before the "end" line.
  return text + kEnd + Hex(RecordChecksum(text)) + "\n";
}

TRecordedSources TBuildRecord::Parse(const std::string& directory, std::string_view text) {
  // rfind takes the last "end\t", which must start a line. A line after the checksum, or two
  // records joined, then fails either the checksum or a line check.
  const auto end = text.rfind(kEnd);
  if (end == std::string_view::npos || (end > 0 && text[end - 1] != '\n')) return {};
  const std::string_view body = text.substr(0, end);
  const std::string_view checksum = text.substr(end + std::string_view(kEnd).size());
  // The checksum must be exactly Hex's text plus one newline, so a missing final newline or any
  // trailing bytes reject the record.
  if (checksum != Hex(RecordChecksum(body)) + "\n") return {};
  const std::string_view header = std::string_view(kHeader);
  if (!body.starts_with(header) || body.size() == header.size() || body[header.size()] != '\n') {
    return {};
  }
  TRecordedSources sources;
  sources.reserve(body.size() / 128);
  TRecordedSource* current = nullptr;
  // The body always ends in '\n' here, because the byte before "end" was checked and the header
  // passed, so find never returns npos. One bad line discards the whole record, not just that
  // line.
  for (std::size_t start = header.size() + 1; start < body.size();) {
    const std::size_t end = body.find('\n', start);  // the body ends with one
    if (!ParseLine(directory, body.substr(start, end - start), sources, current)) return {};
    start = end + 1;
  }
  return sources;
}

}  // namespace tovik
