#include "platform/detached_job.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

extern char** environ;

namespace tovik {

namespace {

// The job as the child process needs it: a process with threads (a running
// VM) may be forked, but its child may make only async-signal-safe calls,
// so every string and array is made before the fork.
struct TPreparedJob {
  explicit TPreparedJob(const TDetachedJob& job) : job(job) {
    for (const std::string& word : job.command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
  }
  const TDetachedJob& job;
  std::vector<char*> argv;
};

// The session's signals must not reach the job, nor the handlers and the
// blocked signals of the process that forked it.
void ResetSignals() {
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGCHLD, SIGUSR1, SIGUSR2}) {
    ::sigaction(signal, &fallback, nullptr);
  }
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

void DetachFromTerminalAndFiles() {
  ::setsid();
  ::setpriority(PRIO_PROCESS, 0, 19);
  const int null_device = ::open("/dev/null", O_RDWR);
  for (int stream = 0; stream < 3; ++stream) ::dup2(null_device, stream);
  ::close_range(3, UINT_MAX, 0);
}

// Waits for the child, a forked process or none (-1): true when it exited
// with 0.
bool ExitedWithZero(pid_t child) {
  if (child < 0) return false;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RunToSuccess(char* const argv[]) {
  const pid_t command = ::fork();
  if (command == 0) {
    ::execve(argv[0], argv, environ);
    ::_exit(127);
  }
  return ExitedWithZero(command);
}

void WriteMark(const std::string& path, const std::string& text) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) return;
  ssize_t written = 0;
  for (std::size_t at = 0; at < text.size(); at += static_cast<std::size_t>(written)) {
    written = ::write(file, text.data() + at, text.size() - at);
    if (written <= 0) break;
  }
  ::close(file);
}

[[noreturn]] void RunJob(const TPreparedJob& prepared) {
  const TDetachedJob& job = prepared.job;
  ResetSignals();
  DetachFromTerminalAndFiles();
  if (!RunToSuccess(prepared.argv.data()) ||
      ::rename(job.result.c_str(), job.target.c_str()) != 0) {
    ::unlink(job.result.c_str());
    WriteMark(job.failure_mark, job.failure_text);
  }
  for (const std::string& file : job.remove) ::unlink(file.c_str());
  ::rmdir(job.remove_dir.c_str());
  ::_exit(0);
}

}  // namespace

bool CanStartDetachedJobs() { return true; }

// The job runs in a grandchild, which the system adopts at once: nothing
// waits for it, and it leaves no zombie behind.
bool StartDetachedJob(const TDetachedJob& job) {
  if (job.command.empty()) return false;
  const TPreparedJob prepared(job);
  const pid_t starter = ::fork();
  if (starter == 0) {
    const pid_t runner = ::fork();
    if (runner == 0) RunJob(prepared);
    ::_exit(runner > 0 ? 0 : 1);
  }
  return ExitedWithZero(starter);
}

}  // namespace tovik
