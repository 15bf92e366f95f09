// The lines kept of standard error, shared by the per-platform pumps that
// feed them from a pipe.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace tovik {

class TErrorTailKeeper {
 public:
  explicit TErrorTailKeeper(std::size_t max_lines) : max_lines_(max_lines) {}
  // Takes bytes as written; carriage returns are dropped.
  void Add(const char* bytes, std::size_t size);
  // The last max_lines lines, an unended last line ended.
  std::string Text();

 private:
  std::mutex mutex_;
  std::size_t max_lines_;
  std::deque<std::string> lines_;
  std::string partial_;
};

}  // namespace tovik
