// A console for tests: it keeps what is written, answers reads from a list
// of lines, and can refuse every write, as a full disk or a closed standard
// output does.
#pragma once

#include <cstdio>
#include <deque>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/exception.h"

namespace tovik {

class FakeConsole : public TConsole {
 public:
  // Stands in for the system's console for the life of the object.
  FakeConsole() { SetConsoleForTesting(this); }
  ~FakeConsole() override { SetConsoleForTesting(nullptr); }
  FakeConsole(const FakeConsole&) = delete;
  FakeConsole& operator=(const FakeConsole&) = delete;

  void Write(std::string_view text) override {
    if (Broken) throw EInOutError("I/O error writing to standard output");
    Output += text;
  }
  std::optional<std::string> ReadLine() override {
    if (Input.empty()) return std::nullopt;
    std::string line = Input.front();
    Input.pop_front();
    return line;
  }

  void WriteError(std::string_view text) override { Errors += text; }

  std::string Output;
  std::string Errors;
  std::deque<std::string> Input;
  bool Broken = false;
};

// A console whose output goes to standard error, where a death test can
// see what a process wrote before it ended; it reads nothing, and can refuse
// every write.
class StderrConsole : public TConsole {
 public:
  void Write(std::string_view text) override {
    if (Broken) throw EInOutError("I/O error writing to standard output");
    WriteError(text);
  }
  std::optional<std::string> ReadLine() override { return std::nullopt; }
  void WriteError(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
  }

  bool Broken = false;
};

}  // namespace tovik
