/*
 * Tests MappedFiles, which lists the files mapped into this process with their paths and mapped
 * memory. The test maps a temporary file, finds it by its path, and checks the listed memory
 * against the mapping. It then removes the file and unmaps it, checking how the listing follows
 * each step.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/process.h"

namespace tovik {
namespace {

// Whether a fresh listing holds an entry with exactly this path; false also when MappedFiles gives
// nothing.
bool Listed(const std::string& path) {
  const auto mapped = MappedFiles();
  return mapped && std::any_of(mapped->begin(), mapped->end(),
                               [&](const TMappedFile& file) { return file.path == path; });
}

// A file mapped into the process is listed by its full path, blanks and
// all, for as long as it is mapped.
TEST(MappedFilesTest, AMappedFileIsListedWhileItIsMapped) {
  // The process id keeps concurrent runs apart, and the blank checks that a path holding spaces is
  // listed whole.
  const auto path = std::filesystem::temp_directory_path() /
                    ("tovik mapped " + std::to_string(::getpid()) + ".bin");
  std::ofstream(path) << std::string(4096, 'x');
  const int descriptor = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(descriptor, 0);
  // The mapping keeps the file open on its own, so the descriptor can be closed before the checks.
  void* const memory = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, descriptor, 0);
  ::close(descriptor);
  ASSERT_NE(memory, MAP_FAILED);
  const auto mapped = MappedFiles();
  ASSERT_TRUE(mapped);
  const auto listed = std::find_if(mapped->begin(), mapped->end(),
                                   [&](const TMappedFile& each) { return each.path == path; });
  ASSERT_NE(listed, mapped->end());
  EXPECT_EQ(listed->memory.data(), memory);
  EXPECT_EQ(listed->memory.substr(0, 3), "xxx");
  // A path one character longer must not match, so the entry is the file's path and no more.
  EXPECT_FALSE(Listed(path.string() + "x"));
  std::filesystem::remove(path);
  // Removing the file leaves the mapping in place, and the listing then shows the path with "
  // (deleted)" after it.
  EXPECT_TRUE(Listed(path.string() + " (deleted)")) << "a removed file stays mapped";
  ::munmap(memory, 4096);
  // After munmap no entry is left, not even the deleted one.
  EXPECT_FALSE(Listed(path.string() + " (deleted)"));
}

}  // namespace
}  // namespace tovik
