/*
 * Tests the error tail by writing straight to the standard error handle or descriptor. The checks
 * are that only the last lines are kept, carriage returns are dropped, an unended line gets ended,
 * and on POSIX every byte still reaches the former target.
 */
#include "platform/error_tail.h"

#include <gtest/gtest.h>

#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#endif

namespace tovik {
namespace {

// Writes as a VM does: to the standard error handle or descriptor itself.
void WriteToStandardError(std::string_view text) {
#ifdef _WIN32
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
#else
  [[maybe_unused]] const auto written = ::write(STDERR_FILENO, text.data(), text.size());
#endif
}

TEST(ErrorTailTest, KeepsTheLastLinesWrittenToStandardError) {
  EXPECT_EQ(FinishErrorTail(), "") << "nothing kept before a start";
  StartErrorTail(3);
  // The carriage return is dropped; of the five lines written here and below, a limit of 3 keeps
  // third, fourth and fifth.
  WriteToStandardError("first\r\nsecond\nthird\n");
  WriteToStandardError("fourth\nfif");
  // The two writes form the unended line fifth, which FinishErrorTail ends.
  WriteToStandardError("th");
  EXPECT_EQ(FinishErrorTail(), "third\nfourth\nfifth\n");
  StartErrorTail(3);
  EXPECT_EQ(FinishErrorTail(), "") << "nothing written";
}

#ifndef _WIN32
// What is kept still reaches where standard error went before.
TEST(ErrorTailTest, StandardErrorStillGetsEverything) {
  const auto file = std::filesystem::temp_directory_path() / "tovik_error_tail_test";
  const int saved = ::dup(STDERR_FILENO);
  // Standard error goes to a temporary file so that what passes through the pump can be read back.
  const int target = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(target, 0);
  ::dup2(target, STDERR_FILENO);
  ::close(target);
  StartErrorTail(1);
  WriteToStandardError("one\ntwo\n");
  const std::string kept = FinishErrorTail();
  // Written after the finish, this goes to the file directly, which shows the original descriptor
  // was put back.
  WriteToStandardError("after\n");
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::stringstream written;
  written << std::ifstream(file).rdbuf();
  std::filesystem::remove(file);
  EXPECT_EQ(kept, "two\n");
  EXPECT_EQ(written.str(), "one\ntwo\nafter\n");
}
#endif

}  // namespace
}  // namespace tovik
