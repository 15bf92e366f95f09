/*
 * Reads the IMPLEMENTOR and JAVA_VERSION values of a Java home's release file and turns version
 * text into numbers. VersionNumbers splits any text at its runs of non-digits, FeatureRelease
 * picks the feature number from those (a leading 1 followed by more numbers is read as the 1.x
 * scheme), and ReleaseForClassVersion maps a class-file major version onto a feature release.
 */
#include "runtime/release_file.h"

#include <cctype>

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "platform/text.h"

namespace tovik {

namespace {

// The value of NAME="value" on a line of its own.
std::string ValueOf(const StringList& lines, const std::string& name) {
  // The line is taken by value so that the trailing carriage returns of a CRLF file can be dropped
  // from it; the first line with the name wins.
  for (std::string line : lines) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.starts_with(name + "=")) continue;
    std::string value = line.substr(name.size() + 1);
    // Quotes come off only when both ends carry one; a value with a lone quote keeps it.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return {};
}

}  // namespace

std::optional<TReleaseFile> ReadReleaseFile(const std::string& home) {
  const std::string path = JoinPath(home, {"release"});
  if (!FileExists(path)) return std::nullopt;
  const StringList lines = Split(ReadFileText(path), '\n');
  return TReleaseFile{.Implementor = ValueOf(lines, "IMPLEMENTOR"),
                      .JavaVersion = ValueOf(lines, "JAVA_VERSION")};
}

std::vector<int> VersionNumbers(const std::string& version) {
  std::vector<int> numbers;
  // -1 means no digit seen yet; max(number, 0) starts a run at zero, so "1.8.0_402" gives 1, 8, 0
  // and 402.
  int number = -1;
  for (const char c : version) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      number = std::max(number, 0) * 10 + (c - '0');
    } else if (number >= 0) {
      numbers.push_back(number);
      number = -1;
    }
  }
  if (number >= 0) numbers.push_back(number);
  return numbers;
}

int FeatureRelease(const std::string& version) {
  const std::vector<int> numbers = VersionNumbers(version);
  if (numbers.empty()) return 0;
  // "1.8.0_402" starts with 1 and has a second number, giving 8; "25" has only one number and
  // gives 25.
  return numbers[0] == 1 && numbers.size() > 1 ? numbers[1] : numbers[0];
}

int ReleaseForClassVersion(int major_version) {
  constexpr int kJava9 = 53;
  // 53 - 44 = 9; major 61, for example, gives 17.
  return major_version >= kJava9 ? major_version - 44 : 0;
}

}  // namespace tovik
