#include "support/display.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "support/process.h"

extern char** environ;

namespace tovik::test_support {

namespace {

bool OnPath(const std::string& program) {
  return RunProcess("/bin/sh", {"-c", "command -v " + program}).exit_code == 0;
}

}  // namespace

// Xvfb chooses a free display number itself and writes it to the pipe once
// it accepts connections, so parallel tests never race for one. It must not
// reset when its last client leaves: a program connecting while a window
// search disconnects would lose its connection to the reset.
VirtualDisplay::VirtualDisplay() {
  if (!OnPath("Xvfb") || !OnPath("xdotool")) return;
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return;
  std::string xvfb = "Xvfb", fd_flag = "-displayfd", fd = std::to_string(pipe_fds[1]),
              no_reset = "-noreset", screen_flag = "-screen", screen = "0",
              geometry = "1024x768x24";
  std::vector<char*> argv = {xvfb.data(),        fd_flag.data(), fd.data(),       no_reset.data(),
                             screen_flag.data(), screen.data(),  geometry.data(), nullptr};
  const bool started = ::posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, argv.data(), environ) == 0;
  ::close(pipe_fds[1]);
  std::string number;
  char c = 0;
  while (started && ::read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(pipe_fds[0]);
  if (!started || number.empty()) {
    if (started) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    return;
  }
  name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

std::string VirtualDisplay::Run(const std::string& program, const std::string& args) const {
  const std::string command = "DISPLAY=" + name_ + " " + program + " " + args;
  return RunProcess("/bin/sh", {"-c", command}).out;
}

std::string VirtualDisplay::FindWindow(const std::string& title, int timeout_ms) const {
  for (int waited = 0; waited < timeout_ms; waited += 100) {
    const auto found = Lines(Run("xdotool", "search --onlyvisible --name '" + title + "'"));
    if (!found.empty()) return found.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

bool VirtualDisplay::Screenshot(const std::string& png_path) const {
  // A window is mapped before it is painted; give it a moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Run("import", "-window root '" + png_path + "'");
  return std::filesystem::exists(png_path) && std::filesystem::file_size(png_path) > 0;
}

int VirtualDisplay::ColourCount(const std::string& png_path) const {
  const std::string count = Run("convert", "'" + png_path + "' -format %k info:");
  return count.empty() ? 0 : std::stoi(count);
}

void VirtualDisplay::PressReturn(const std::string& window) const {
  Run("xdotool", "windowfocus --sync " + window + " key Return");
}

std::string ArtifactPath(const std::string& file_name) {
  const std::string dir = std::string(TOVIK_BUILD_DIR) + "/test-artifacts";
  std::filesystem::create_directories(dir);
  return dir + "/" + file_name;
}

}  // namespace tovik::test_support
