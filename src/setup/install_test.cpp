#include "setup/install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dialog.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/module.h"
#include "platform/path.h"
#include "runtime/JavaRuntime.h"
#include "setup/install_files.h"
#include "setup/install_system.h"
#include "support/requirement.h"
#include "support/scratch_dir.h"
#include "testing/fake_dialogs.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

// The machine's own Java (17 or later) is what a user of today has: it
// counts as Java 2, and each probe frees its runtime again. The Windows
// build, under Wine, has no Java of the machine: there the stand-in VM is
// the server VM of the home that JAVA_HOME names.
TEST(InstallTest, ProbeRuntimesCountsAModernRuntimeAsJava2AndKeepsNone) {
  test_support::ScratchDir home{"tovik_java_home"};
  const std::string saved_java_home = GetEnv("JAVA_HOME");
  if constexpr (kNativeStyle == TPathStyle::kWindows) {
    const std::string build_dir = GetEnv("TOVIK_BUILD_DIR");
    if (build_dir.empty()) GTEST_SKIP() << "TOVIK_BUILD_DIR names the build with the stand-in VM";
    const fs::path server = home.Path() / "bin" / "server";
    fs::create_directories(server);
    fs::copy_file(
        fs::path(build_dir) / "tests/fixtures/fakevm/java2/bin/classic" / LibraryFileName("jvm"),
        server / LibraryFileName("jvm"));
    SetEnv("JAVA_HOME", home.Path().string());
  }
  TOVIK_REQUIRE(FindRuntime(rkJava2, {}).has_value(), "a Java runtime");
  const TInstalledRuntimes runtimes = ProbeRuntimes();
  EXPECT_TRUE(runtimes.HasJava2);
  EXPECT_FALSE(runtimes.HasJava11);
  EXPECT_FALSE(runtimes.HasMicrosoftVM);
  EXPECT_NO_THROW(TJavaRuntime another(rkJava2, {}));
  if constexpr (kNativeStyle == TPathStyle::kPosix) {
    std::ostringstream mapped;
    mapped << std::ifstream("/proc/self/maps").rdbuf();
    EXPECT_EQ(mapped.str().find(LibraryFileName("jvm")), std::string::npos) << "a VM was loaded";
  }
  SetEnv("JAVA_HOME", saved_java_home);
}

TEST(InstallTest, TheFilesAreTheProgramsThenTheOptionalOnes) {
  const std::string exe = kNativeStyle == TPathStyle::kWindows ? ".exe" : "";
  StringList names;
  for (const auto& file : SetupFiles()) names.push_back(file.Name + (file.Optional ? "?" : ""));
  EXPECT_EQ(names, (StringList{"tovik" + exe, "tovikw" + exe, "tovikc" + exe, "tovikp" + exe + "?",
                               LibraryFileName("jikes") + "?", LibraryFileName("drumlin") + "?",
                               "tovik-loader.jar?"}));
}

TEST(InstallTest, AnUnknownArgumentShowsTheUsage) {
  for (const StringList& arguments : {StringList{"-x"}, StringList{"-u", "more"}}) {
    FakeDialogs dialogs;
    EXPECT_EQ(SetupMain(arguments), kUsageExitCode);
    ASSERT_EQ(dialogs.Shown.size(), 1u);
    EXPECT_TRUE(dialogs.Shown[0].starts_with("Tovik setup: Usage: setup [-u]"));
  }
}

TEST(InstallTest, CopyAsksBeforeReplacingAndReportsAFailedCopy) {
  const fs::path target = fs::temp_directory_path() / "tovik_install_copy";
  fs::remove_all(target);
  fs::create_directories(target);
  const std::string program = ExtractFileName(ProgramPath());
  std::ofstream(target / program) << "older";

  FakeDialogs dialogs({TDialogResult::kNo});
  EXPECT_TRUE(CopyToWindowsDirectory(program, target.string()));
  EXPECT_FALSE(CopyToWindowsDirectory("not-beside-setup", target.string()));
  std::ostringstream kept;
  kept << std::ifstream(target / program).rdbuf();
  EXPECT_EQ(kept.str(), "older");
  EXPECT_EQ(
      dialogs.Shown,
      (StringList{
          "Tovik setup: " + (target / program).string() + " already exists. Overwrite?",
          "Tovik setup error: Failure to copy to " + (target / "not-beside-setup").string()}));

  FakeDialogs yes({TDialogResult::kYes});
  EXPECT_TRUE(CopyToWindowsDirectory(program, target.string()));
  EXPECT_EQ(fs::file_size(target / program), fs::file_size(ProgramPath()));
  fs::remove_all(target);
}

// A Windows directory inside a user's profile (as Terminal Services gives
// each user) may be named with letters outside the ANSI code page: é is in
// code page 1252, Ж is not.
TEST(InstallTest, TheFilesReachAndLeaveADirectoryNamedOutsideTheAnsiCodePage) {
  test_support::ScratchDir scratch{"tovik_install_wide"};
  const fs::path windows = scratch.Path() / u8"Users" / u8"\u0416anna Dupr\u00e9" / u8"Windows";
  const std::u8string utf8 = windows.u8string();
  const std::string directory(utf8.begin(), utf8.end());
  const std::string program = ExtractFileName(ProgramPath());
  // On POSIX the directories setup makes are recorded in the user's data.
  const std::string saved_data_home = GetEnv("XDG_DATA_HOME");
  SetEnv("XDG_DATA_HOME", JoinPath(directory, {"data"}));

  FakeDialogs dialogs;
  MakeInstallDirectory(directory);
  EXPECT_TRUE(CopyToWindowsDirectory(program, directory));
  std::error_code missing;
  EXPECT_EQ(fs::file_size(windows / program, missing), fs::file_size(ProgramPath()));
  // The removal of a file that is there, whatever the copy did.
  fs::create_directories(windows);
  std::ofstream(windows / program) << "installed";
  EXPECT_TRUE(RemoveInstalledFile(JoinPath(directory, {program})));
  EXPECT_FALSE(fs::exists(windows / program));
  EXPECT_EQ(dialogs.Shown, StringList{});
  SetEnv("XDG_DATA_HOME", saved_data_home);
}

}  // namespace
}  // namespace tovik
