/*
 * Lists places a Java home may be where there is no registry, and inspects a home.
 * CandidateJavaHomes tries JAVA_HOME, then the home of the java found on PATH, then
 * jvm_dir/default-java, then jvm_dir's directories ordered by release-file version. Duplicates
 * stay in the list. HomeVMLibrary and HoldsCompiler each look at a single home.
 */
#include "runtime/native_discovery.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/module.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "runtime/release_file.h"

namespace tovik {

namespace {

// bin/java's home, or for a Java 8 JRE inside a JDK (jdk/jre/bin/java) the
// JDK's.
std::string LauncherHome(const std::string& launcher) {
  // CanonicalPath follows links to the real launcher, and an empty result gives no home.
  const std::string target = CanonicalPath(launcher);
  if (target.empty()) return {};
  // Two levels up: home/bin/java gives home.
  const std::string home = ExtractFileDir(ExtractFileDir(target));
  // Example: jdk8/jre/bin/java gives jdk8/jre, which is named jre, so jdk8 is returned.
  return ExtractFileName(home) == "jre" ? ExtractFileDir(home) : home;
}

// The numbers of JAVA_VERSION in the home's "release" file; empty when
// there is none.
std::vector<int> JavaVersion(const std::string& home) {
  const auto release = ReadReleaseFile(home);
  return release ? VersionNumbers(release->JavaVersion) : std::vector<int>();
}

StringList InstalledHomesNewestFirst(const std::string& jvm_dir) {
  std::vector<std::pair<std::vector<int>, std::string>> homes;
  for (const auto& entry : FindEntries(JoinPath(jvm_dir, {"*"}))) {
    // Plain files and hidden directories are never homes.
    if (!entry.directory || entry.hidden) continue;
    const std::string home = JoinPath(jvm_dir, {entry.name});
    homes.emplace_back(JavaVersion(home), home);
  }
  // Versions compare element by element, so {17,0,15} comes before {11,0,2}. An empty version,
  // meaning no release file, is smallest and sorts last. Equal versions fall back to ascending
  // path.
  std::sort(homes.begin(), homes.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  StringList result;
  for (auto& home : homes) result.push_back(std::move(home.second));
  return result;
}

}  // namespace

StringList CandidateJavaHomes(const std::string& jvm_dir) {
  StringList homes;
  if (const std::string java_home = GetEnv("JAVA_HOME"); !java_home.empty()) {
    homes.push_back(java_home);
  }
  if (const std::string home = LauncherHome(FindProgramOnPath("java")); !home.empty()) {
    homes.push_back(home);
  }
  // Added whether or not default-java exists.
  homes.push_back(JoinPath(jvm_dir, {"default-java"}));
  for (auto& home : InstalledHomesNewestFirst(jvm_dir)) homes.push_back(std::move(home));
  return homes;
}

std::string HomeVMLibrary(const std::string& home) {
  const std::string library = LibraryFileName("jvm");
  // The current layout is tried first.
  if (const std::string modern = JoinPath(home, {"lib", "server", library}); FileExists(modern)) {
    return modern;
  }
  // The architecture directory's name is not known in advance. Each directory under jre/lib is
  // tried in listing order, and the first that holds server/<library> wins.
  for (const auto& arch : FindEntries(JoinPath(home, {"jre", "lib", "*"}))) {
    const std::string java8 = JoinPath(home, {"jre", "lib", arch.name, "server", library});
    if (arch.directory && FileExists(java8)) return java8;
  }
  return {};
}

bool HoldsCompiler(const std::string& home) {
  // Either name counts, so the same check serves both platforms.
  return FileExists(JoinPath(home, {"bin", "javac"})) ||
         FileExists(JoinPath(home, {"bin", "javac.exe"}));
}

}  // namespace tovik
