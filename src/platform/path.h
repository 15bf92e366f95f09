// Pure path and file-name helpers. They take the path style as an argument
// so that the Windows rules can be tested on any host.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tovik {

enum class TPathStyle { kWindows, kPosix };

#ifdef _WIN32
inline constexpr TPathStyle kNativeStyle = TPathStyle::kWindows;
#else
inline constexpr TPathStyle kNativeStyle = TPathStyle::kPosix;
#endif

// '\' on Windows, '/' on POSIX.
char PathDelimiter(TPathStyle style = kNativeStyle);
// ';' between class path entries on Windows, ':' on POSIX.
char ListSeparator(TPathStyle style = kNativeStyle);
// Whether c separates path components ('/' also does on Windows).
bool IsPathDelimiter(char c, TPathStyle style = kNativeStyle);

// Everything up to and including the last delimiter (or the drive colon).
std::string ExtractFilePath(std::string_view path, TPathStyle style = kNativeStyle);
// The directory without its trailing delimiter, except that a root keeps it.
std::string ExtractFileDir(std::string_view path, TPathStyle style = kNativeStyle);
// The last component.
std::string ExtractFileName(std::string_view path, TPathStyle style = kNativeStyle);
// From the last '.' of the last component, or empty.
std::string ExtractFileExt(std::string_view path, TPathStyle style = kNativeStyle);
// The path with its extension replaced (ext includes the dot).
std::string ChangeFileExt(std::string_view path, std::string_view ext,
                          TPathStyle style = kNativeStyle);
// The file name with the extension (compared exactly) unless it has it; a
// trailing '.' is dropped first ("Hello." -> "Hello.class").
std::string WithExtension(std::string_view file_name, std::string_view ext,
                          TPathStyle style = kNativeStyle);

// The directory and the parts, one delimiter before each part unless the
// path already ends with one: JoinPath("C:\\jdk", {"bin", "java.exe"}).
std::string JoinPath(std::string_view dir, std::initializer_list<std::string_view> parts,
                     TPathStyle style = kNativeStyle);

// Whether the path names one place whatever the current directory: "/x" on
// POSIX; "C:\\x" or "\\\\server\\share" on Windows.
bool IsAbsolutePath(std::string_view path, TPathStyle style = kNativeStyle);

bool HasTrailingDelimiter(std::string_view path, TPathStyle style = kNativeStyle);
std::string IncludeTrailingDelimiter(std::string_view path, TPathStyle style = kNativeStyle);
// Drops one trailing delimiter unless the path is a root ("C:\", "/").
std::string ExcludeTrailingDelimiter(std::string_view path, TPathStyle style = kNativeStyle);

// File identities: Windows ignores case, POSIX compares exactly.
bool SameFileName(std::string_view a, std::string_view b, TPathStyle style = kNativeStyle);
// Ordering that agrees with SameFileName.
int CompareFileNames(std::string_view a, std::string_view b, TPathStyle style = kNativeStyle);
// Position of needle in text under the file-name rule of the style.
std::string_view::size_type FindFileName(std::string_view text, std::string_view needle,
                                         TPathStyle style = kNativeStyle);

// Whether a file name matches a mask of '*' (any run of characters) and '?'
// (any one character); every other character stands for itself, so that
// names holding '[' match as they are typed. Case follows SameFileName.
bool MatchesMask(std::string_view name, std::string_view mask, TPathStyle style = kNativeStyle);

}  // namespace tovik
