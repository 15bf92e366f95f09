// Files as tests set them up: written whole, read whole, aged.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace tovik::test_support {

// Gives the file the text as its whole content, making its directory first.
inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The whole content of the file; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets the file's modification time the age before the present.
inline void SetAge(const std::filesystem::path& path,
                   std::filesystem::file_time_type::duration age) {
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
}

// Waits up to half a minute for the path, which another process removes
// as its last step, to go; true once it has gone.
inline bool WaitUntilGone(const std::filesystem::path& path) {
  for (int tries = 0; tries < 600 && std::filesystem::exists(path); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return !std::filesystem::exists(path);
}

}  // namespace tovik::test_support
