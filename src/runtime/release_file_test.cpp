/*
 * Checks that a release file is read only when it exists, with CRLF endings and quotes stripped
 * and other keys ignored, and that version texts give the expected numbers and feature releases,
 * the empty text giving none and 0.
 */
#include "runtime/release_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/scratch_dir.h"

namespace tovik {
namespace {

TEST(ReleaseFileTest, ReadsTheImplementorAndTheVersionWithoutQuotes) {
  test_support::ScratchDir home{"tovik_release"};
  // Nothing has been written yet, so there is no release to read.
  EXPECT_FALSE(ReadReleaseFile(home.Path().string()));
  // JAVA_RUNTIME_VERSION shares the JAVA_ prefix but not "JAVA_VERSION=", so its value must not be
  // taken for the version.
  std::ofstream(home.Path() / "release")
      << "IMPLEMENTOR=\"Eclipse Adoptium\"\r\nJAVA_RUNTIME_VERSION=\"25.0.1+8\"\r\n"
         "JAVA_VERSION=\"25.0.1\"\r\n";
  const auto release = ReadReleaseFile(home.Path().string());
  ASSERT_TRUE(release);
  EXPECT_EQ(release->Implementor, "Eclipse Adoptium");
  EXPECT_EQ(release->JavaVersion, "25.0.1");
}

TEST(ReleaseFileTest, VersionsGiveTheirNumbersAndFeatureRelease) {
  struct Case {
    const char* version;
    std::vector<int> numbers;
    int feature;
  };
  const Case cases[] = {{"1.8.0_402", {1, 8, 0, 402}, 8},
                        {"17.0.15", {17, 0, 15}, 17},
                        {"25", {25}, 25},
                        {"", {}, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(VersionNumbers(c.version), c.numbers) << c.version;
    EXPECT_EQ(FeatureRelease(c.version), c.feature) << c.version;
  }
}

}  // namespace
}  // namespace tovik
