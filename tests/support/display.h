// A virtual X display for the tests of windowed programs, with the tools that
// find, photograph and answer their windows.
#pragma once

#include <sys/types.h>

#include <string>

namespace tovik::test_support {

class VirtualDisplay {
 public:
  // Starts Xvfb on a free display number. Available() tells whether it runs.
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool Available() const { return pid_ > 0; }
  // The DISPLAY value, such as ":93".
  const std::string& Name() const { return name_; }

  // Waits up to timeout_ms for a visible window whose name contains title;
  // returns its id, or empty.
  std::string FindWindow(const std::string& title, int timeout_ms = 10000) const;
  // Writes a PNG of the whole screen; true when the file was written.
  bool Screenshot(const std::string& png_path) const;
  // How many colours a screenshot shows: 1 for an empty screen.
  int ColourCount(const std::string& png_path) const;
  // Gives the window the focus and presses Return in it.
  void PressReturn(const std::string& window) const;

 private:
  std::string Run(const std::string& program, const std::string& args) const;

  pid_t pid_ = -1;
  std::string name_;
};

// Where tests leave their screenshots as evidence.
std::string ArtifactPath(const std::string& file_name);

}  // namespace tovik::test_support
