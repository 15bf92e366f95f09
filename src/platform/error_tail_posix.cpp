#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "platform/error_tail.h"
#include "platform/error_tail_keeper.h"

namespace tovik {

namespace {

// Descriptor 2 is the write end of a pipe; a thread passes what arrives on
// to the descriptor 2 was before and to the keeper.
struct TErrorPump {
  TErrorTailKeeper keeper;
  int original = -1;
  std::thread thread;

  explicit TErrorPump(std::size_t max_lines) : keeper(max_lines) {}
};

// Never freed: a thread may be ending the process while another still
// finishes the tail, and the pump's thread must outlive both.
TErrorPump* pump = nullptr;

void Pass(TErrorPump& state, int pipe_read) {
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipe_read, buffer, sizeof buffer)) != 0;) {
    if (got < 0) continue;  // interrupted
    for (ssize_t done = 0; done < got;) {
      const ssize_t written = ::write(state.original, buffer + done, got - done);
      if (written <= 0) break;  // the original is gone: keep the lines all the same
      done += written;
    }
    state.keeper.Add(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_read);
}

}  // namespace

void StartErrorTail(std::size_t max_lines) {
  if (pump) return;
  int fds[2];
  if (::pipe(fds) != 0) return;
  auto state = std::make_unique<TErrorPump>(max_lines);
  std::fflush(stderr);
  state->original = ::dup(STDERR_FILENO);
  if (state->original < 0 || ::dup2(fds[1], STDERR_FILENO) < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    if (state->original >= 0) ::close(state->original);
    return;
  }
  ::close(fds[1]);
  state->thread = std::thread(Pass, std::ref(*state), fds[0]);
  pump = state.release();
}

std::string FinishErrorTail() {
  if (!pump) return {};
  std::fflush(stderr);
  // Putting the original back closes the pipe's last write end: the thread
  // reads what is left, then the end of the pipe.
  ::dup2(pump->original, STDERR_FILENO);
  pump->thread.join();
  ::close(pump->original);
  std::string text = pump->keeper.Text();
  delete std::exchange(pump, nullptr);
  return text;
}

}  // namespace tovik
