/*
 * Keeps the last lines of a byte stream under a mutex: bytes gather in a partial line, each
 * newline moves that line into the deque and drops the oldest line past the limit, and Text joins
 * what is kept.
 */
#include "platform/error_tail.h"

#include "platform/error_tail_keeper.h"

namespace tovik {

void TErrorTailKeeper::Add(const char* bytes, std::size_t size) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] == '\r') continue;
    partial_ += bytes[i];
    if (bytes[i] != '\n') continue;
    lines_.push_back(std::move(partial_));
    // A moved-from string has an unspecified value; clearing it starts the next line empty.
    partial_.clear();
    if (lines_.size() > max_lines_) lines_.pop_front();
  }
}

std::string TErrorTailKeeper::Text() {
  std::lock_guard lock(mutex_);
  // An unended last line counts among the max_lines.
  const std::size_t skipped = !partial_.empty() && lines_.size() == max_lines_ ? 1 : 0;
  std::string text;
  for (auto line = lines_.begin() + skipped; line != lines_.end(); ++line) text += *line;
  if (!partial_.empty()) text += partial_ + '\n';
  return text;
}

}  // namespace tovik
