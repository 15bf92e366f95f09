/*
 * Runs programs for tests with posix_spawn: stdin is a pipe the test writes through, and stdout
 * and stderr go to temporary files that are read back once the child is reaped, or are broken as
 * ProcessOptions asks. A caller builds a Process, may Write, then Waits. Wait closes the input,
 * enforces the optional deadline by polling, reaps the child and deletes the files, so output
 * comes back once. RunProcess wraps that sequence, and RunWithEmptyDirectory runs shell commands
 * in a private mount namespace.
 */
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tovik::test_support {

namespace {

std::string TempFile(const char* kind) {
  std::string name = "/tmp/tovik_process_" + std::string(kind) + "_XXXXXX";
  // mkstemp fills in the XXXXXX in place, hence the writable buffer; the descriptor is closed
  // because the child opens the file again by name.
  const int fd = ::mkstemp(name.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::close(fd);
  return name;
}

std::string ReadAndRemove(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  ::unlink(file.c_str());
  return text.str();
}

// Copies this process's environment minus every entry named in options.env, then appends the
// overrides; an override with an empty value only removes the variable, so {"HOME", ""} leaves no
// HOME at all.
std::vector<std::string> Environment(const ProcessOptions& options) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    bool replaced = false;
    for (const auto& [name, value] : options.env) {
      // rfind at position 0 is a prefix test, and the added "=" keeps "PATH" from matching
      // "PATHEXT=...".
      replaced = replaced || text.rfind(name + "=", 0) == 0;
    }
    if (!replaced) env.push_back(text);
  }
  for (const auto& [name, value] : options.env) {
    if (!value.empty()) env.push_back(name + "=" + value);
  }
  return env;
}

// The pointers point into the strings' own buffers, so texts must stay alive and unchanged while
// they are used; the trailing nullptr ends the argv or envp array.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Gives the program the file as its descriptor fd, or the stream broken as
// asked. A pipe's write end is returned, for the caller to close after the
// start; its read end is closed at once.
int SetStream(posix_spawn_file_actions_t& actions, int fd, const std::string& file,
              BrokenStream broken) {
  switch (broken) {
    case BrokenStream::kNone:
      ::posix_spawn_file_actions_addopen(&actions, fd, file.c_str(), O_WRONLY | O_TRUNC, 0);
      return -1;
    case BrokenStream::kReaderGone: {
      int pipe_fds[2];
      // With the read end closed at once, each write by the child fails with a broken pipe;
      // close-on-exec drops the original end at exec, leaving only the dup2 copy on fd.
      if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
      ::close(pipe_fds[0]);
      ::posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], fd);
      return pipe_fds[1];
    }
    case BrokenStream::kFullDisk:
      ::posix_spawn_file_actions_addopen(&actions, fd, "/dev/full", O_WRONLY, 0);
      return -1;
    case BrokenStream::kClosed:
      ::posix_spawn_file_actions_addclose(&actions, fd);
      return -1;
  }
  return -1;
}

}  // namespace

Process::Process(const std::string& program, const std::vector<std::string>& args,
                 const ProcessOptions& options)
    : out_file_(TempFile("out")), err_file_(TempFile("err")) {
  // The read end becomes the child's descriptor 0 and the write end is closed in the child, so the
  // child sees end of file once this process closes input_.
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
  ::posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  const int output_pipe = SetStream(actions, 1, out_file_, options.broken_output);
  const int error_pipe = SetStream(actions, 2, err_file_, options.broken_error);
  if (!options.dir.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, options.dir.c_str());

  std::vector<std::string> argv_texts = {program};
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  std::vector<std::string> env_texts = Environment(options);
  auto argv = Pointers(argv_texts);
  auto envp = Pointers(env_texts);
  // This process ignores SIGPIPE (see Write); the program gets the default
  // action, as from a shell.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t defaults;
  ::sigemptyset(&defaults);
  ::sigaddset(&defaults, SIGPIPE);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  const int failed =
      ::posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  // The parent's copies of the broken pipes' write ends are closed after the start, leaving the
  // child as their only holder.
  for (const int pipe_end : {output_pipe, error_pipe}) {
    if (pipe_end >= 0) ::close(pipe_end);
  }
  // A zero timeout leaves deadline_ at its default value, which Wait reads as no deadline.
  if (options.timeout.count() != 0) deadline_ = std::chrono::steady_clock::now() + options.timeout;
  ::close(pipe_fds[0]);
  input_ = pipe_fds[1];
  if (failed != 0) throw std::runtime_error("cannot start " + program);
}

Process::~Process() {
  // When Wait has not run, the child is killed and reaped, which also deletes its output files.
  if (collected_) return;
  if (!exited_) ::kill(pid_, SIGKILL);
  Wait();
}

bool Process::Running() {
  // WNOHANG polls without blocking; once reaped, status_ holds the result and exited_ stops any
  // further waitpid on the pid.
  if (!exited_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
  return !exited_;
}

void Process::Terminate() {
  if (!exited_) ::kill(pid_, SIGTERM);
}

void Process::Write(const std::string& text) {
  ::signal(SIGPIPE, SIG_IGN);
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t written = ::write(input_, text.data() + done, text.size() - done);
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

ProcessResult Process::Wait() {
  // Closing the input first lets a child that reads stdin to the end see end of file; without it
  // Wait could block forever.
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  const bool timed = deadline_ != std::chrono::steady_clock::time_point();
  // Polls every 20 ms; past the deadline the child is killed and the blocking waitpid below reaps
  // it.
  while (timed && Running()) {
    if (std::chrono::steady_clock::now() >= deadline_) {
      ::kill(pid_, SIGKILL);
      timed_out_ = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  while (!exited_) exited_ = ::waitpid(pid_, &status_, 0) == pid_;
  collected_ = true;
  ProcessResult result;
  result.timed_out = timed_out_;
  // Signal deaths are numbered as shells do: SIGKILL (9) gives 137, SIGTERM (15) gives 143.
  result.exit_code = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  // The files are read only after reaping, so they hold all the child wrote.
  result.out = ReadAndRemove(out_file_);
  result.err = ReadAndRemove(err_file_);
  return result;
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input, const ProcessOptions& options) {
  Process process(program, args, options);
  process.Write(input);
  return process.Wait();
}

std::optional<ProcessResult> RunWithEmptyDirectory(const std::string& mount_point,
                                                   const std::string& commands,
                                                   const std::vector<std::string>& args,
                                                   const ProcessOptions& options) {
  // The exit code 99 marks a failed mount apart from the commands' own codes, unless the commands
  // also exit with 99.
  constexpr int kNoNamespace = 99;
  const std::string script = "mount -t tmpfs tmpfs '" + mount_point + "' || exit " +
                             std::to_string(kNoNamespace) + "; " + commands;
  // unshare --mount gives the shell a private mount namespace, so the tmpfs hides the mount point
  // only for these commands; with sh -c, the first extra argument becomes $0.
  std::vector<std::string> unshare_args = {"--mount", "/bin/sh", "-c", script};
  unshare_args.insert(unshare_args.end(), args.begin(), args.end());
  ProcessResult result = RunProcess("/usr/bin/unshare", unshare_args, "", options);
  // No result means the namespace or mount was not available, so the caller can skip.
  if (result.exit_code == kNoNamespace || result.err.find("unshare failed") != std::string::npos) {
    return std::nullopt;
  }
  return result;
}

std::string ToolPath(const std::string& name) {
  return std::string(TOVIK_BUILD_DIR) + "/bin/" + name;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each newline and a final newline adds no empty line: "a\nb\n" gives {"a", "b"},
  // and empty text gives none.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace tovik::test_support
