// Running the built programs as a user would: a real process with its
// arguments, environment, working directory and standard input, its output
// and exit code collected.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovik::test_support {

struct ProcessResult {
  int exit_code = -1;  // 128 + signal when the process was killed
  std::string out;
  std::string err;
  bool timed_out = false;  // killed when its time was up
};

// A standard stream the program gets broken instead of a file that collects
// what it writes: a pipe whose reader has gone, a full disk, or none at all.
enum class BrokenStream { kNone, kReaderGone, kFullDisk, kClosed };

struct ProcessOptions {
  std::string dir;                                       // empty: the current one
  std::vector<std::pair<std::string, std::string>> env;  // empty value: unset
  // How long Wait waits before it kills the process, so that a program that
  // hangs fails its test; zero: as long as it takes.
  std::chrono::seconds timeout{0};
  BrokenStream broken_output = BrokenStream::kNone;
  BrokenStream broken_error = BrokenStream::kNone;
};

// A started process whose standard input is a pipe held open by the caller.
// It starts with the default action of SIGPIPE, as from a shell.
class Process {
 public:
  Process(const std::string& program, const std::vector<std::string>& args,
          const ProcessOptions& options = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Running();
  // Asks the process to end, as a desktop's "end task" does.
  void Terminate();
  void Write(const std::string& text);
  // Closes standard input, waits for the end and collects the output; once.
  ProcessResult Wait();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  std::string out_file_;
  std::string err_file_;
  int status_ = 0;
  bool exited_ = false;
  bool collected_ = false;
  bool timed_out_ = false;
  std::chrono::steady_clock::time_point deadline_;
};

// Runs the program to its end with the text on standard input.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input = "", const ProcessOptions& options = {});

// Runs the shell commands in a mount namespace of their own, in which an
// empty file system hides what mount_point holds; the args are the
// commands' $0, $1 .... Empty when no such namespace can be made here.
std::optional<ProcessResult> RunWithEmptyDirectory(const std::string& mount_point,
                                                   const std::string& commands,
                                                   const std::vector<std::string>& args,
                                                   const ProcessOptions& options = {});

// The path of a program built by this project (bin/NAME in the build tree).
std::string ToolPath(const std::string& name);

// Splits output into lines, without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace tovik::test_support
