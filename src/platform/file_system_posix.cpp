/*
 * Implements the file system calls on POSIX with stat, open, readdir and std::filesystem. Most
 * queries go through StatPath, which follows links and gives nothing for an empty or unreachable
 * path. Stat timespecs are turned into nanoseconds since the epoch. A write that must be seen
 * whole goes to a temporary file beside the target, which is then renamed over it.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/native_file.h"
#include "platform/path.h"

namespace tovik {

namespace {

// An empty path is refused before stat runs; stat follows links, so a link reports what it leads
// to.
std::optional<struct stat> StatPath(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  return info;
}

// A FIFO, socket or device: what exists but is neither file nor directory.
bool IsSpecial(mode_t mode) { return !S_ISREG(mode) && !S_ISDIR(mode); }

// lstat does not follow the link, so only this check tells a link from its target.
bool IsLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Writes all of the text; false when some of it could not be written.
bool WriteAll(int file, std::string_view text) {
  // After a partial write the loop goes on past what was written; EINTR retries, and a zero or
  // failed write gives false.
  while (!text.empty()) {
    const ssize_t written = ::write(file, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

namespace native {

TReadableFile OpenForReading(const std::string& path) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; O_NOCTTY keeps a terminal from
  // becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // A socket cannot be opened at all; it is no regular file all the same.
    const auto info = StatPath(path);
    // A missing file gives not_regular false with ENOENT; a socket gives not_regular true.
    return {.not_regular = info && IsSpecial(info->st_mode), .error = error};
  }
  struct stat info {};
  const bool examined = ::fstat(fd, &info) == 0;
  if (!examined || !S_ISREG(info.st_mode)) {
    // A directory reports EISDIR; a FIFO or device that opened has no errno, so error is 0 and
    // not_regular marks it.
    const int error = !examined ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    ::close(fd);
    return {.not_regular = examined && IsSpecial(info.st_mode), .error = error};
  }
  // The open's precaution is taken back: reads of the file block as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // From here the FILE owns the descriptor; it is closed by hand only when fdopen fails.
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    return {.error = error};
  }
  return {.file = file};
}

std::int64_t SeekFile(std::FILE* file, std::int64_t offset, int whence) {
  // Returns the new position, or -1 when the seek fails.
  if (::fseeko(file, static_cast<off_t>(offset), whence) != 0) return -1;
  return static_cast<std::int64_t>(::ftello(file));
}

}  // namespace native

std::string ExpandFileName(const std::string& path) {
  if (path.empty()) return {};
  std::filesystem::path full(path);
  if (full.is_relative()) full = std::filesystem::path(GetCurrentDir()) / full;
  // lexically_normal resolves . and .. without touching the disk. With /home current, a/./b/../c
  // gives /home/a/c, and dir/. gives /home/dir/ until the delimiter below is popped; the size
  // check keeps the root /.
  std::string result = full.lexically_normal().string();
  // lexically_normal keeps "dir/." as "dir/"; a trailing delimiter typed by
  // the caller is kept, one produced by normalising is not.
  if (result.size() > 1 && result.back() == '/' && path.back() != '/') result.pop_back();
  return result;
}

bool FileExists(const std::string& path) {
  auto info = StatPath(path);
  // Anything but a directory counts, FIFOs and devices included.
  return info && !S_ISDIR(info->st_mode);
}

bool DirectoryExists(const std::string& path) {
  auto info = StatPath(path);
  return info && S_ISDIR(info->st_mode);
}

bool IsEmptyDirectory(const std::string& path) {
  DIR* stream = ::opendir(path.c_str());
  // A path that cannot be opened as a directory counts as empty.
  if (stream == nullptr) return true;
  bool empty = true;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string_view name = entry->d_name;
    // Each entry sets empty afresh, and the loop stops at the first other name.
    empty = name == "." || name == "..";
    if (!empty) break;
  }
  ::closedir(stream);
  return empty;
}

std::vector<TFoundEntry> FindEntries(const std::string& pattern) {
  const std::string dir = ExtractFilePath(pattern);
  const std::string mask = ExtractFileName(pattern);
  std::vector<TFoundEntry> found;
  // A pattern with no directory part searches the current directory.
  DIR* stream = ::opendir(dir.empty() ? "." : dir.c_str());
  if (stream == nullptr) return found;
  while (const dirent* entry = ::readdir(stream)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || !MatchesMask(name, mask)) continue;
    // The entry's own type spares a stat, except for links (whose target
    // counts) and file systems that do not report it.
    const bool link =
        entry->d_type == DT_LNK || (entry->d_type == DT_UNKNOWN && IsLink(dir + name));
    // The mode stays empty for a dangling link or a failed stat, which leaves directory and
    // special false.
    std::optional<mode_t> mode;
    if (entry->d_type == DT_UNKNOWN || link) {
      if (const auto info = StatPath(dir + name)) mode = info->st_mode;
    } else {
      // DTTOIF turns the entry type into st_mode type bits, so the same S_IS tests apply.
      mode = DTTOIF(entry->d_type);
    }
    // hidden means a leading dot; system is always false here.
    found.push_back(
        {name, mode && S_ISDIR(*mode), name.front() == '.', false, link, mode && IsSpecial(*mode)});
  }
  ::closedir(stream);
  return found;
}

std::optional<std::int64_t> FileAge(const std::string& path) {
  auto info = StatPath(path);
  if (!info) return std::nullopt;
  // 2 seconds and 500 nanoseconds give 2'000'000'500.
  return static_cast<std::int64_t>(info->st_mtim.tv_sec) * 1'000'000'000 + info->st_mtim.tv_nsec;
}

std::optional<TFileIdentity> GetFileIdentity(const std::string& path) {
  auto info = StatPath(path);
  if (!info) return std::nullopt;
  return TFileIdentity{static_cast<std::uint64_t>(info->st_dev),
                       static_cast<std::uint64_t>(info->st_ino)};
}

std::optional<TFileStamp> GetFileStamp(const std::string& path) {
  const auto info = StatPath(path);
  if (!info || !S_ISREG(info->st_mode)) return std::nullopt;
  const auto nanoseconds = [](const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
  };
  return TFileStamp{static_cast<std::int64_t>(info->st_size), nanoseconds(info->st_mtim),
                    nanoseconds(info->st_ctim)};
}

std::optional<std::int64_t> FileSize(const std::string& path) {
  auto info = StatPath(path);
  if (!info || !S_ISREG(info->st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(info->st_size);
}

bool TouchFile(const std::string& path) {
  // A null times argument sets the access and modification times to now; links are followed.
  return !path.empty() && ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0) == 0;
}

std::string CanonicalPath(const std::string& path) {
  // With a null buffer, realpath allocates the result, which is released with free.
  char* resolved = path.empty() ? nullptr : ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string result(resolved);
  std::free(resolved);
  return result;
}

bool CopyFileTo(const std::string& from, const std::string& to, bool fail_if_exists) {
  std::error_code error;
  const auto options = fail_if_exists ? std::filesystem::copy_options::none
                                      : std::filesystem::copy_options::overwrite_existing;
  // The error-code overload does not throw; the result is true only when the copy returned true
  // and set no error.
  return std::filesystem::copy_file(from, to, options, error) && !error;
}

// A missing path or a directory gives false without calling unlink.
bool RemoveFile(const std::string& path) { return FileExists(path) && ::unlink(path.c_str()) == 0; }

bool WriteFileAtomically(const std::string& path, std::string_view text) {
  // For a link, the canonical target is replaced, so the link stays a link; a dangling link gives
  // an empty canonical path, and the link path itself is used.
  const std::string linked = IsLink(path) ? CanonicalPath(path) : std::string();
  const std::string& target = linked.empty() ? path : linked;
  const std::string temporary = native::TemporaryNameBeside(target);
  // O_EXCL refuses an existing temporary rather than writing into it.
  const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file < 0) return false;
  bool written = WriteAll(file, text);
  if (const auto replaced = StatPath(target)) {
    // The replaced file's permission bits go onto the new file before the rename.
    written = written && ::fchmod(file, replaced->st_mode & 07777) == 0;
  }
  // close runs even after a failed write, and a failing close also counts as failure.
  written = ::close(file) == 0 && written;
  // On any failure the temporary is unlinked, so the target keeps its old content.
  if (written && ::rename(temporary.c_str(), target.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

bool ForceDirectories(const std::string& path) {
  std::error_code ignored;  // what is there afterwards tells
  std::filesystem::create_directories(path, ignored);
  return DirectoryExists(path);
}

bool RenameFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

std::string HoldFileOpen(const std::string& path) {
  const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (file < 0) return {};
  // On success the descriptor stays open, so this path still reaches the file after its name is
  // removed.
  const std::string held = "/proc/self/fd/" + std::to_string(file);
  // Without /proc the descriptor is closed and the plain path returned.
  if (::access(held.c_str(), F_OK) == 0) return held;
  ::close(file);
  return path;
}

// mkdir fails when the directory already exists, so only one of two racing callers gets true.
bool CreateNewDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool RemoveEmptyDirectory(const std::string& path) {
  return !path.empty() && ::rmdir(path.c_str()) == 0;
}

// remove_all deletes a link, never what it leads to.
bool RemoveTree(const std::string& path) {
  std::error_code error;
  // A missing path removes nothing and sets no error, so it counts as success.
  std::filesystem::remove_all(path, error);
  return !error;
}

std::string GetCurrentDir() {
  std::error_code error;
  // On failure the error-code form returns an empty path, giving empty text.
  return std::filesystem::current_path(error).string();
}

bool SetCurrentDir(const std::string& path) { return !path.empty() && ::chdir(path.c_str()) == 0; }

std::string ProgramPath() {
  std::error_code error;
  // Empty when the link cannot be read.
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

StringList Drives() { return {"/"}; }

std::string SystemDirectory() { return "/usr/lib"; }

std::string WindowsDirectory() { return JoinPath(GetEnv("HOME"), {".local", "bin"}); }

std::string FindProgramOnPath(const std::string& name) {
  for (const auto& dir : Split(GetEnv("PATH"), ListSeparator())) {
    // An empty entry is the current directory, as for the shell.
    const std::string candidate = JoinPath(dir.empty() ? "." : dir, {name});
    // Both checks are needed because access with X_OK also succeeds for a searchable directory.
    if (::access(candidate.c_str(), X_OK) == 0 && FileExists(candidate)) return candidate;
  }
  return {};
}

}  // namespace tovik
