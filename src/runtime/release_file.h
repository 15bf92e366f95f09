// The "release" file that a Java 9 or later home holds: who built the
// runtime and which Java version it is.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tovik {

struct TReleaseFile {
  std::string Implementor;  // IMPLEMENTOR, "Eclipse Adoptium"
  std::string JavaVersion;  // JAVA_VERSION, "25.0.1"
};

// The file home/release, its values without their quotes; none when the
// home has no such file. A value it lacks is empty.
std::optional<TReleaseFile> ReadReleaseFile(const std::string& home);

// The numbers of a Java version: "1.8.0_402" gives 1 8 0 402, "17.0.15"
// gives 17 0 15.
std::vector<int> VersionNumbers(const std::string& version);

// The feature release a Java version names: 8 for "1.8.0_402", 17 for
// "17.0.15"; 0 when the text names none.
int FeatureRelease(const std::string& version);

// The oldest feature release whose VM loads class files of the major
// version: major - 44 from Java 9 (53) on; 0 for older class files, which
// every runtime of today loads.
int ReleaseForClassVersion(int major_version);

}  // namespace tovik
