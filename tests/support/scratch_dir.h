// A fresh directory for one test, removed with it. Its name is random, so
// that tests running in parallel processes never share one.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace tovik::test_support {

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix = "tovik") {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    do {
      path_ = base / (prefix + "_" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
    path_ = std::filesystem::canonical(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tovik::test_support
