/*
 * Builds and edits a runtime's class path. Entries are kept oldest first in entries_ and joined
 * newest first, so whatever is added later is searched earlier. Every Add method ends in AddEntry,
 * which expands the path and moves a duplicate to the newest position, while directory searches go
 * through MayAdd, which keeps special files off and warns once for each. DefaultClassPath adds its
 * sources in increasing precedence. AddClassRoot and AddSourceRoot derive a root directory from a
 * class's package, the latter reading the package line through ReadPackageName and StripComments.
 */
#include "runtime/class_path.h"

#include <algorithm>

#include "jni/JUtils.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "runtime/class_path_wildcard.h"

namespace tovik {

namespace {

StringList ReadLines(const std::string& file_name) {
  // A line ending in CR LF loses its CR, so the package line parses the same way for either line
  // ending.
  StringList lines = Split(ReadFileText(file_name), '\n');
  for (auto& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  return lines;
}

// The root, then the archives beside it and in its lib and libs
// subdirectories, as one path list.
std::string ArchiveRootList(const std::string& root, TClassPath& path) {
  // An empty root leaves list and dir empty, so the masks search the current directory and the
  // list starts with a separator, whose empty piece AddList skips.
  std::string list = root.empty() ? std::string() : ExpandFileName(root);
  const std::string dir = ExtractFilePath(list);
  // AddList keeps the list's order in the joined form, so the root itself is searched first, then
  // these archives in the order found.
  for (const std::string& searched :
       {dir, IncludeTrailingDelimiter(dir + "lib"), IncludeTrailingDelimiter(dir + "libs")}) {
    for (const char* mask : {"*.zip", "*.jar"}) {
      for (const auto& entry : FindEntries(searched + mask)) {
        if (path.MayAdd(searched + entry.name, entry.special)) {
          list += ListSeparator() + searched + entry.name;
        }
      }
    }
  }
  return list;
}

// Where the package path begins in dir, as whole directory names: where it
// ends dir (the root the VM needs), else its first such occurrence; npos
// when there is none. "/tmp/p" holds package "p" at its end, not in "tmp".
std::size_t PackageStart(std::string_view dir, const std::string& package) {
  const std::string wanted = PathDelimiter() + package;
  // A match at the end takes priority: for dir "/tmp/p" and package "p", wanted "/p" ends dir, and
  // the result 5 makes the root "/tmp/", delimiter included.
  if (dir.size() >= wanted.size() && SameFileName(dir.substr(dir.size() - wanted.size()), wanted)) {
    return dir.size() - package.size();
  }
  // Otherwise a match must be followed by a delimiter to be a whole directory name. In
  // "/src/com/foo/old" with package "com/foo", the match at 4 ends at 12, a delimiter, giving 5.
  // In "/src/com/foobar" that match is skipped and the search resumes one character on.
  for (std::size_t from = 0;;) {
    const auto found = FindFileName(dir.substr(from), wanted);
    if (found == std::string_view::npos) return found;
    const std::size_t end = from + found + wanted.size();
    if (end < dir.size() && dir[end] == PathDelimiter()) return from + found + 1;
    from += found + 1;
  }
}

// What a runtime's home holds for the class path: its classes directory,
// and the archives of its lib/ and lib/ext/ unless it is modular.
void AddRuntimeHome(const std::string& home, TClassPath& path) {
  const std::string classes = JoinPath(home, {"classes"});
  // The classes entry is added first, so every later addition, the home's archives included, is
  // searched before it.
  if (FileExists(classes) || DirectoryExists(classes)) path.AddEntry(classes);
  // A modular runtime keeps its classes in lib/modules; the archives of its
  // lib/ (src.zip, jrt-fs.jar) hold none for the class path.
  if (!FileExists(JoinPath(home, {"lib", "modules"}))) {
    const std::string lib = IncludeTrailingDelimiter(JoinPath(home, {"lib"}));
    // lib is added after ext, so lib's archives are searched before ext's; within each directory,
    // zips come before jars.
    for (const std::string& dir : {IncludeTrailingDelimiter(lib + "ext"), lib}) {
      path.AddMatching(dir, "*.jar");
      path.AddMatching(dir, "*.zip");
    }
  }
}

}  // namespace

void TClassPath::AddEntry(const std::string& path) {
  // The path is expanded and loses its trailing delimiter, so "/a/" and "/a" count as one entry;
  // an equal entry is removed first, so the path moves to the newest position instead of appearing
  // twice.
  const std::string entry = ExcludeTrailingDelimiter(ExpandFileName(path));
  if (entry.empty()) return;
  std::erase_if(entries_, [&](const std::string& e) { return SameFileName(e, entry); });
  entries_.push_back(entry);
}

void TClassPath::AddList(const std::string& path_list) {
  const StringList pieces = Split(ExpandClassPathWildcards(path_list), ListSeparator());
  // Pieces are added last first, so the joined form shows the list in its own order: "/a:/b"
  // stores /b then /a and joins as "/a:/b".
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
    if (!piece->empty()) AddEntry(*piece);
  }
}

void TClassPath::AddMatching(const std::string& dir, const std::string& mask) {
  for (const auto& entry : FindEntries(dir + mask)) {
    if (MayAdd(dir + entry.name, entry.special)) AddEntry(dir + entry.name);
  }
}

std::string TClassPath::AsString() const {
  // Entries are stored oldest first, so reversing them puts the newest first.
  return Join(StringList(entries_.rbegin(), entries_.rend()), std::string(1, ListSeparator()));
}

void TClassPath::AddClassRoot(const std::string& class_name, const std::string& file_name,
                              std::string& root) {
  const std::string full = ExpandFileName(file_name);
  const std::string dir = ExtractFileDir(full);
  const std::string package_path = ToBackslashes(class_name);
  const auto last_delimiter = package_path.rfind(PathDelimiter());
  // A name without a delimiter is in the default package: its file's directory becomes the entry,
  // and root is not set.
  if (last_delimiter == std::string::npos) {
    AddEntry(dir);
    return;
  }
  const std::string package = package_path.substr(0, last_delimiter);
  const auto found = PackageStart(dir, package);
  if (found == std::string::npos) {
    throw EClasspathException("File " + full + " should be on relative path " + package);
  }
  // root keeps its trailing delimiter, since found points just past it.
  root = dir.substr(0, found);
  AddEntry(root);
}

std::string TClassPath::AddSourceRoot(const std::string& source_file, std::string& root) {
  const std::string name = ExtractFileName(source_file);
  // The last five characters, ".java", are dropped, and min keeps a name shorter than five from
  // underflowing. For com/foo/Hello.java with package com.foo, this gives "com.foo.Hello".
  const std::string class_name =
      ReadPackageName(source_file) +
      name.substr(0, name.size() - std::min<std::size_t>(5, name.size()));
  AddClassRoot(class_name, source_file, root);
  return class_name;
}

void TClassPath::AddArchiveRoot(const std::string& root) { AddList(ArchiveRootList(root, *this)); }

bool TClassPath::MayAdd(const std::string& path, bool special) {
  // Ordinary files always pass. A special file is refused every time, but it is recorded and
  // reported only on first sight, compared by its expanded path.
  if (!special) return true;
  const std::string full = ExpandFileName(path);
  if (std::find(passed_over_.begin(), passed_over_.end(), full) != passed_over_.end()) return false;
  passed_over_.push_back(full);
  if (warn_) warn_("Warning: " + full + " is not a regular file; left off the class path");
  return false;
}

TClassPath DefaultClassPath(const std::string& home, const std::string& extra_list,
                            const TWarningSink& warn) {
  TClassPath path(warn);
  if (!home.empty()) AddRuntimeHome(home, path);
  std::string jars_dir = GetEnv("JARS_DIR");
  // When JARS_DIR is unset or empty, loose archives are looked for in the current directory.
  jars_dir = IncludeTrailingDelimiter(jars_dir.empty() ? "." : jars_dir);
  for (const auto& entry : FindEntries(jars_dir + "*.jar")) {
    // Hidden and system archives stay off without a word.
    if (!entry.hidden && !entry.system && !entry.directory &&
        path.MayAdd(jars_dir + entry.name, entry.special)) {
      path.AddEntry(jars_dir + entry.name);
    }
  }
  // Sources are added in increasing precedence: CLASSPATH, then the extra list, then the current
  // directory, which ends up searched first.
  path.AddList(GetEnv("CLASSPATH"));
  path.AddList(extra_list);
  path.AddEntry(GetCurrentDir());
  return path;
}

std::string ReadPackageName(const std::string& source_file) {
  std::string result;
  bool in_comment = false;
  for (std::string line : ReadLines(source_file)) {
    StripComments(line, in_comment);
    const auto word = line.find("package");
    if (word == std::string::npos) continue;
    // Skips the seven letters of "package" and the one character after them; a line with nothing
    // after them leaves result empty.
    result = word + 8 < line.size() ? line.substr(word + 8) : std::string();
    const auto semicolon = result.find(';');
    if (semicolon != std::string::npos) {
      result = Trim(result.substr(0, semicolon));
      break;
    }
    // A line containing a brace stops the scan, since the package line comes before any brace.
    if (line.find('{') != std::string::npos) break;
  }
  // A dot is appended so the result can prefix the class name directly.
  return result.empty() ? result : result + ".";
}

void StripComments(std::string& line, bool& in_comment) {
  if (in_comment) {
    const auto end = line.find("*/");
    if (end == std::string::npos) {
      line.clear();
      return;
    }
    line.erase(0, end + 2);
    in_comment = false;
    // The recursion also removes any further comments after the close on the same line.
    StripComments(line, in_comment);
    return;
  }
  const auto start = line.find("/*");
  if (start != std::string::npos) {
    in_comment = true;
    std::string rest = line.substr(start + 2);
    StripComments(rest, in_comment);
    line = line.substr(0, start) + rest;
  }
  // Line comments are removed last, after block comments, so a "//" inside a block comment does
  // not cut the line.
  const auto line_comment = line.find("//");
  if (line_comment != std::string::npos) line.erase(line_comment);
}

}  // namespace tovik
