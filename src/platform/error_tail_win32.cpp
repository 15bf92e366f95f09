#include <windows.h>

#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "platform/error_tail.h"
#include "platform/error_tail_keeper.h"

namespace tovik {

namespace {

// The standard error handle is the write end of a pipe; a thread passes
// what arrives on to the handle it was before (none for a windowed program)
// and to the keeper.
struct TErrorPump {
  TErrorTailKeeper keeper;
  HANDLE original = nullptr;
  HANDLE pipe_write = nullptr;
  std::thread thread;

  explicit TErrorPump(std::size_t max_lines) : keeper(max_lines) {}
};

// Never freed: a thread may be ending the process while another still
// finishes the tail, and the pump's thread must outlive both.
TErrorPump* pump = nullptr;

void Pass(TErrorPump& state, HANDLE pipe_read) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe_read, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    DWORD written = 0;
    if (state.original != nullptr && state.original != INVALID_HANDLE_VALUE) {
      WriteFile(state.original, buffer, got, &written, nullptr);
    }
    state.keeper.Add(buffer, got);
  }
  CloseHandle(pipe_read);
}

}  // namespace

void StartErrorTail(std::size_t max_lines) {
  if (pump) return;
  HANDLE pipe_read = nullptr, pipe_write = nullptr;
  if (!CreatePipe(&pipe_read, &pipe_write, nullptr, 0)) return;
  auto state = std::make_unique<TErrorPump>(max_lines);
  state->original = GetStdHandle(STD_ERROR_HANDLE);
  state->pipe_write = pipe_write;
  SetStdHandle(STD_ERROR_HANDLE, pipe_write);
  state->thread = std::thread(Pass, std::ref(*state), pipe_read);
  pump = state.release();
}

std::string FinishErrorTail() {
  if (!pump) return {};
  // Closing the write end, which the VM took as it was, ends the pipe.
  SetStdHandle(STD_ERROR_HANDLE, pump->original);
  CloseHandle(pump->pipe_write);
  pump->thread.join();
  std::string text = pump->keeper.Text();
  delete std::exchange(pump, nullptr);
  return text;
}

}  // namespace tovik
