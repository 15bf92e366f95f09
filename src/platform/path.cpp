/*
 * Path and file-name helpers that take the path style on each call. Most of them find where the
 * last component starts with NameStart and cut the path there. A drive colon counts only under the
 * Windows style, and a root keeps its trailing delimiter. Under Windows, comparisons, searches and
 * masks ignore case; under POSIX they compare exactly.
 */
#include "platform/path.h"

#include <cctype>

#include "platform/text.h"

namespace tovik {

namespace {

// A drive colon can only be at index 1, as in "C:"; under the POSIX style there is none.
bool HasDriveColon(std::string_view path, TPathStyle style) {
  return style == TPathStyle::kWindows && path.size() >= 2 && path[1] == ':';
}

// Index just past the last delimiter (or the drive colon), 0 when none.
std::string_view::size_type NameStart(std::string_view path, TPathStyle style) {
  // Scans from the end: "C:\jdk\bin" gives 7, just past the second backslash, and "C:x", with no
  // delimiter, gives 2.
  for (auto i = path.size(); i > 0; --i) {
    if (IsPathDelimiter(path[i - 1], style)) return i;
  }
  return HasDriveColon(path, style) ? 2 : 0;
}

bool IsRoot(std::string_view path, TPathStyle style) {
  // Under Windows a root is "C:\" (or "C:/") or a single delimiter; a share such as
  // "\\server\share" is not one here.
  if (style == TPathStyle::kPosix) return path == "/";
  return (path.size() == 3 && HasDriveColon(path, style) && IsPathDelimiter(path[2], style)) ||
         (path.size() == 1 && IsPathDelimiter(path[0], style));
}

}  // namespace

char PathDelimiter(TPathStyle style) { return style == TPathStyle::kWindows ? '\\' : '/'; }

char ListSeparator(TPathStyle style) { return style == TPathStyle::kWindows ? ';' : ':'; }

bool IsPathDelimiter(char c, TPathStyle style) {
  return c == '/' || (style == TPathStyle::kWindows && c == '\\');
}

std::string ExtractFilePath(std::string_view path, TPathStyle style) {
  return std::string(path.substr(0, NameStart(path, style)));
}

std::string ExtractFileDir(std::string_view path, TPathStyle style) {
  return ExcludeTrailingDelimiter(ExtractFilePath(path, style), style);
}

std::string ExtractFileName(std::string_view path, TPathStyle style) {
  return std::string(path.substr(NameStart(path, style)));
}

std::string ExtractFileExt(std::string_view path, TPathStyle style) {
  const auto name_start = NameStart(path, style);
  // This finds the last dot anywhere; a dot before the name start lies in a directory, so "a.b/c"
  // has no extension.
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < name_start) return {};
  return std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext, TPathStyle style) {
  const auto old_ext = ExtractFileExt(path, style);
  // The old extension's length is cut off the end: "a/b.txt" with ".md" gives "a/b.md", and so
  // does "a/b".
  return std::string(path.substr(0, path.size() - old_ext.size())) + std::string(ext);
}

bool IsAbsolutePath(std::string_view path, TPathStyle style) {
  if (style == TPathStyle::kPosix) return path.starts_with('/');
  // A drive path needs a letter, a colon and a delimiter, so "C:x" is not absolute.
  const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
                     path[1] == ':' && IsPathDelimiter(path[2], style);
  // Two leading delimiters mark a share such as "\\server\share".
  const bool share =
      path.size() >= 2 && IsPathDelimiter(path[0], style) && IsPathDelimiter(path[1], style);
  return drive || share;
}

bool HasTrailingDelimiter(std::string_view path, TPathStyle style) {
  return !path.empty() && IsPathDelimiter(path.back(), style);
}

std::string IncludeTrailingDelimiter(std::string_view path, TPathStyle style) {
  std::string result(path);
  if (!HasTrailingDelimiter(path, style)) result += PathDelimiter(style);
  return result;
}

std::string WithExtension(std::string_view file_name, std::string_view ext, TPathStyle style) {
  // The comparison is exact, so "A.CLASS" with ".class" gets a second extension: "A.CLASS.class".
  if (ExtractFileExt(file_name, style) == ext) return std::string(file_name);
  if (file_name.ends_with('.')) file_name.remove_suffix(1);
  return std::string(file_name) + std::string(ext);
}

std::string JoinPath(std::string_view dir, std::initializer_list<std::string_view> parts,
                     TPathStyle style) {
  std::string path(dir);
  // Each part gets a delimiter unless the path so far ends in one; an empty dir thus gives a
  // leading delimiter, "" with {"x"} giving "\x".
  for (const auto part : parts) (path = IncludeTrailingDelimiter(path, style)) += part;
  return path;
}

std::string ExcludeTrailingDelimiter(std::string_view path, TPathStyle style) {
  // A root keeps its delimiter, so the directory of "/x" stays "/" instead of becoming empty.
  if (!HasTrailingDelimiter(path, style) || IsRoot(path, style)) return std::string(path);
  return std::string(path.substr(0, path.size() - 1));
}

bool SameFileName(std::string_view a, std::string_view b, TPathStyle style) {
  return style == TPathStyle::kWindows ? SameText(a, b) : a == b;
}

int CompareFileNames(std::string_view a, std::string_view b, TPathStyle style) {
  // Lowering both sides makes the order agree with SameFileName's case-blind test.
  if (style == TPathStyle::kWindows) return LowerCase(a).compare(LowerCase(b));
  return a.compare(b);
}

std::string_view::size_type FindFileName(std::string_view text, std::string_view needle,
                                         TPathStyle style) {
  return style == TPathStyle::kWindows ? FindText(text, needle) : text.find(needle);
}

bool MatchesMask(std::string_view name, std::string_view mask, TPathStyle style) {
  // Greedy matching with one backtrack point: the last '*' seen.
  std::size_t n = 0, m = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    // A '*' first matches nothing; its mask position and the name position are kept, so that
    // matching can be retried from them.
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (m < mask.size() &&
               (mask[m] == '?' || SameFileName(name.substr(n, 1), mask.substr(m, 1), style))) {
      ++n;
      ++m;
    } else if (star != std::string_view::npos) {
      // On a mismatch after a '*', the star takes one more name character: "ab" against "*b" fails
      // 'a' against 'b', then retries with '*' covering "a".
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // Trailing stars match the empty rest, so "a" matches "a*"; an empty name matches only a mask
  // made of stars.
  return m == mask.size();
}

}  // namespace tovik
