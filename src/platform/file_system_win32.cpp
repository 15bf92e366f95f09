/*
 * Implements the file-system layer on Windows through the wide API: UTF-8 paths are widened before
 * each call, and names read back are narrowed. Questions about an existing object open a handle
 * with backup semantics, so directories open as files do; the handle is read or set and then
 * closed. Times are converted to Unix nanoseconds so they compare with POSIX results. Deletion
 * clears the read-only attribute first, and tree removal recurses through the directory listing
 * but does not enter reparse points.
 */
#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/native_file.h"
#include "platform/path.h"
#include "platform/wide_win32.h"

namespace tovik {

using native::Narrow;
using native::Widen;

namespace {

DWORD Attributes(const std::string& path) {
  // An empty path gives INVALID_FILE_ATTRIBUTES without a system call, so every caller treats ""
  // as missing.
  return path.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(Widen(path).c_str());
}

// What the path names, links followed, opened with the access asked; a
// directory too (backup semantics).
HANDLE OpenExisting(const std::string& path, DWORD access) {
  if (path.empty()) return INVALID_HANDLE_VALUE;
  // Shares reading, writing and deleting, so the short-lived handle does not block other users of
  // the file.
  return ::CreateFileW(Widen(path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// No access right is needed to read what GetFileInformationByHandle tells.
std::optional<BY_HANDLE_FILE_INFORMATION> FileInformation(const std::string& path) {
  // Access 0 is enough for the information read here.
  const HANDLE file = OpenExisting(path, 0);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  // The handle is closed before the result is checked, so it is released on failure too.
  const bool read = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  if (!read) return std::nullopt;
  return info;
}

std::string FinalPath(HANDLE file) {
  std::wstring buffer(MAX_PATH, L'\0');
  DWORD length =
      ::GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
  // When the buffer is too small, the call returns the size it needs instead of a length; a
  // 300-character path returns 301, the buffer grows to 301, and the second call returns 300.
  if (length >= buffer.size()) {  // the size it needs, with the terminating null
    buffer.resize(length);
    length = ::GetFinalPathNameByHandleW(file, buffer.data(), length, 0);
  }
  // Zero is failure; a second result still too large (the path grew between the calls) also gives
  // an empty string.
  if (length == 0 || length >= buffer.size()) return {};
  buffer.resize(length);
  // The name comes in its long form: "\\?\C:\..." or "\\?\UNC\server\...".
  constexpr std::wstring_view kShare = L"\\\\?\\UNC\\", kLong = L"\\\\?\\";
  // "\\?\UNC\server\share" becomes "\\server\share".
  if (buffer.starts_with(kShare)) return Narrow(L"\\\\" + buffer.substr(kShare.size()));
  if (buffer.starts_with(kLong)) return Narrow(buffer.substr(kLong.size()));
  return Narrow(buffer);
}

// Writes all of the text; false when some of it could not be written.
bool WriteAll(HANDLE file, std::string_view text) {
  // Each piece is at most 1 GiB, so its size fits the DWORD that WriteFile takes.
  constexpr std::size_t kPiece = 1 << 30;
  while (!text.empty()) {
    DWORD written = 0;
    const auto piece = static_cast<DWORD>(std::min(text.size(), kPiece));
    // A write of zero bytes stops the loop, which would otherwise never end.
    if (!::WriteFile(file, text.data(), piece, &written, nullptr) || written == 0) return false;
    // A partial write resumes from the first byte not yet written.
    text.remove_prefix(written);
  }
  return true;
}

// Windows times count 100 ns steps from 1601; move to the Unix epoch.
std::int64_t UnixNanoseconds(std::int64_t ticks) {
  constexpr std::int64_t kEpochDifference = 116444736000000000LL;
  // Ticks equal to kEpochDifference give 0; one tick more gives 100 ns.
  return (ticks - kEpochDifference) * 100;
}

// Deletes a file whatever its read-only attribute says, as unlink does on
// POSIX: the files the tools remove are theirs to remove.
bool DeleteAnyFile(const std::wstring& path, DWORD attributes) {
  // DeleteFileW refuses a read-only file, so the attribute is cleared first.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  return ::DeleteFileW(path.c_str()) != 0;
}

}  // namespace

namespace native {

TReadableFile OpenForReading(const std::string& path) {
  const DWORD attributes = Attributes(path);
  // A directory is reported as EISDIR before fopen; a missing path falls through, and _wfopen sets
  // errno.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return {.error = EISDIR};
  }
  std::FILE* file = ::_wfopen(Widen(path).c_str(), L"rb");
  if (file == nullptr) return {.error = errno};
  // A device (CON, NUL, a port) or a pipe opens as a file does, and a read
  // of it may wait for ever.
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  // Anything but a disk file is closed and reported as not regular, so callers never block reading
  // it.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    std::fclose(file);
    return {.not_regular = true};
  }
  return {.file = file};
}

std::int64_t SeekFile(std::FILE* file, std::int64_t offset, int whence) {
  // Uses the 64-bit seek and tell, so offsets past 2 GiB work; the result is the new position, or
  // -1.
  if (::_fseeki64(file, offset, whence) != 0) return -1;
  return ::_ftelli64(file);
}

}  // namespace native

std::string ExpandFileName(const std::string& path) {
  if (path.empty()) return {};
  wchar_t buffer[MAX_PATH * 4];
  // GetFullPathNameW works on the text and the current directory alone, so parts of the path need
  // not exist.
  const DWORD length = ::GetFullPathNameW(Widen(path).c_str(), MAX_PATH * 4, buffer, nullptr);
  // If the call fails, or the result does not fit in the buffer, the input is returned unchanged.
  if (length == 0 || length >= MAX_PATH * 4) return path;
  return Narrow(std::wstring(buffer, length));
}

bool FileExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsEmptyDirectory(const std::string& path) {
  WIN32_FIND_DATAW data;
  const HANDLE search = ::FindFirstFileW(Widen(JoinPath(path, {"*"})).c_str(), &data);
  // A path that cannot be listed (missing, or a file) counts as empty.
  if (search == INVALID_HANDLE_VALUE) return true;
  bool empty = true;
  do {
    const std::wstring_view name = data.cFileName;
    // The loop stops at the first name other than "." and "..", so the result is true only if
    // there are no other names.
    empty = name == L"." || name == L"..";
  } while (empty && ::FindNextFileW(search, &data));
  ::FindClose(search);
  return empty;
}

std::vector<TFoundEntry> FindEntries(const std::string& pattern) {
  std::vector<TFoundEntry> found;
  WIN32_FIND_DATAW data;
  // The pattern goes to FindFirstFileW as given; no match, or a missing directory, gives an empty
  // list.
  HANDLE search = ::FindFirstFileW(Widen(pattern).c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    const std::string name = Narrow(data.cFileName);
    if (name == "." || name == "..") continue;
    const DWORD attributes = data.dwFileAttributes;
    // Every flag comes from the find data itself, so no further call is made for each entry.
    found.push_back({name, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                     (attributes & FILE_ATTRIBUTE_HIDDEN) != 0,
                     (attributes & FILE_ATTRIBUTE_SYSTEM) != 0,
                     (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
  } while (::FindNextFileW(search, &data));
  ::FindClose(search);
  return found;
}

std::optional<std::int64_t> FileAge(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) {
    return std::nullopt;
  }
  // Joins the two 32-bit halves into one count of 100 ns ticks before converting it.
  return UnixNanoseconds((static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                         data.ftLastWriteTime.dwLowDateTime);
}

std::optional<TFileStamp> GetFileStamp(const std::string& path) {
  const HANDLE file = OpenExisting(path, 0);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  FILE_STANDARD_INFO standard{};
  FILE_BASIC_INFO basic{};
  const bool read =
      ::GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) != 0 &&
      ::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) != 0;
  ::CloseHandle(file);
  // A directory has no stamp.
  if (!read || standard.Directory) return std::nullopt;
  return TFileStamp{standard.EndOfFile.QuadPart, UnixNanoseconds(basic.LastWriteTime.QuadPart),
                    UnixNanoseconds(basic.ChangeTime.QuadPart)};
}

std::optional<TFileIdentity> GetFileIdentity(const std::string& path) {
  const auto info = FileInformation(path);
  if (!info) return std::nullopt;
  // Volume serial plus the 64-bit file index; OpenExisting follows links, so every path to one
  // object gives the same pair.
  return TFileIdentity{
      info->dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(info->nFileIndexHigh) << 32) | info->nFileIndexLow};
}

std::optional<std::int64_t> FileSize(const std::string& path) {
  const auto info = FileInformation(path);
  // A directory has no size.
  if (!info || (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;
  return (static_cast<std::int64_t>(info->nFileSizeHigh) << 32) | info->nFileSizeLow;
}

bool TouchFile(const std::string& path) {
  // Needs only the right to write attributes, not to write data.
  const HANDLE file = OpenExisting(path, FILE_WRITE_ATTRIBUTES);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  // Null creation and access times are left as they are; only the last-write time changes.
  const bool set = ::SetFileTime(file, nullptr, nullptr, &now) != 0;
  ::CloseHandle(file);
  return set;
}

std::string CanonicalPath(const std::string& path) {
  const HANDLE file = OpenExisting(path, 0);
  // Links are followed by the open, so the final path is that of the target; failure gives an
  // empty string.
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string resolved = FinalPath(file);
  ::CloseHandle(file);
  return resolved;
}

bool CopyFileTo(const std::string& from, const std::string& to, bool fail_if_exists) {
  return ::CopyFileW(Widen(from).c_str(), Widen(to).c_str(), fail_if_exists) != 0;
}

bool RemoveFile(const std::string& path) {
  // FileExists rules out directories and missing paths; the attributes are then read again to pass
  // the current read-only bit.
  return FileExists(path) && DeleteAnyFile(Widen(path), Attributes(path));
}

bool WriteFileAtomically(const std::string& path, std::string_view text) {
  const std::wstring temporary = Widen(native::TemporaryNameBeside(path));
  // CREATE_NEW refuses a temporary file that already exists, and sharing 0 keeps others out while
  // it is written.
  const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = WriteAll(file, text);
  // A failed close fails the write too.
  written = ::CloseHandle(file) != 0 && written;
  if (written &&
      ::MoveFileExW(temporary.c_str(), Widen(path).c_str(), MOVEFILE_REPLACE_EXISTING) != 0) {
    return true;
  }
  ::DeleteFileW(temporary.c_str());
  return false;
}

bool ForceDirectories(const std::string& path) {
  // Empty gives false; an existing directory gives true.
  if (path.empty() || DirectoryExists(path)) return !path.empty();
  const std::string parent = ExtractFileDir(path);
  // Parents first; the parent != path check stops once ExtractFileDir no longer shortens the path.
  if (!parent.empty() && parent != path) ForceDirectories(parent);
  ::CreateDirectoryW(Widen(path).c_str(), nullptr);
  // Success is judged by what exists afterwards, not by the CreateDirectoryW result, so a
  // directory made meanwhile by someone else still counts.
  return DirectoryExists(path);
}

bool RenameFile(const std::string& from, const std::string& to) {
  return ::MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

// Windows has no path to an open file but its name, and a file held open
// could be neither replaced nor renamed by the others who write it: the
// file is created and its name given.
std::string HoldFileOpen(const std::string& path) {
  const HANDLE file = ::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  ::CloseHandle(file);
  return path;
}

bool CreateNewDirectory(const std::string& path) {
  // Fails when the directory already exists, so only one caller can make it.
  return ::CreateDirectoryW(Widen(path).c_str(), nullptr) != 0;
}

bool RemoveEmptyDirectory(const std::string& path) {
  // RemoveDirectoryW removes only an empty directory.
  return !path.empty() && ::RemoveDirectoryW(Widen(path).c_str()) != 0;
}

bool RemoveTree(const std::string& path) {
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // A missing file or missing parent counts as already removed; any other failure, such as
    // access denied, gives false.
    const DWORD error = path.empty() ? ERROR_FILE_NOT_FOUND : ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  const std::wstring wide = Widen(path);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return DeleteAnyFile(wide, attributes);
  bool removed = true;
  // A junction or a link to a directory is deleted as it is, and with it
  // only the link.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    for (const auto& entry : FindEntries(JoinPath(path, {"*"}))) {
      // The recursive call comes before the &&, so every entry is tried even after one fails.
      removed = RemoveTree(JoinPath(path, {entry.name})) && removed;
    }
  }
  // The directory is removed even if a child failed; the removal then fails because the directory
  // is not empty.
  return ::RemoveDirectoryW(wide.c_str()) != 0 && removed;
}

std::string GetCurrentDir() {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length = ::GetCurrentDirectoryW(MAX_PATH * 4, buffer);
  return length == 0 ? std::string() : Narrow(std::wstring(buffer, length));
}

bool SetCurrentDir(const std::string& path) {
  return !path.empty() && ::SetCurrentDirectoryW(Widen(path).c_str()) != 0;
}

std::string ProgramPath() {
  wchar_t buffer[MAX_PATH * 4];
  const DWORD length = ::GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
  return Narrow(std::wstring(buffer, length));
}

StringList Drives() {
  StringList drives;
  const DWORD mask = ::GetLogicalDrives();
  for (int drive = 0; drive < 26; ++drive) {
    // Bit n stands for drive letter 'A' + n, so a mask of 0b101 gives "A:\" and "C:\".
    if ((mask & (1u << drive)) != 0) drives.push_back(std::string(1, char('A' + drive)) + ":\\");
  }
  return drives;
}

std::string SystemDirectory() {
  wchar_t buffer[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(buffer, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? std::string() : Narrow(std::wstring(buffer, length));
}

std::string WindowsDirectory() {
  wchar_t buffer[MAX_PATH];
  const UINT length = ::GetWindowsDirectoryW(buffer, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? std::string() : Narrow(std::wstring(buffer, length));
}

std::string FindProgramOnPath(const std::string& name) {
  for (const auto& dir : Split(GetEnv("PATH"), ListSeparator())) {
    // Empty PATH entries are skipped rather than read as the current directory.
    if (dir.empty()) continue;
    const std::string candidate = JoinPath(dir, {name});
    // Only existence is checked, so the first file with that name in PATH order is taken.
    if (FileExists(candidate)) return candidate;
  }
  return {};
}

}  // namespace tovik
