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
#include "support/requirement.h"
#include "support/scratch_dir.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

// Stands in for the user: records what is shown and gives the answers in
// turn.
class ScriptedDialogs : public Dialogs {
 public:
  explicit ScriptedDialogs(std::vector<DialogResult> answers) : answers_(std::move(answers)) {}

  DialogResult ShowMessage(const std::string& caption, const std::string& text,
                           DialogButtons buttons) override {
    shown.push_back(caption + ": " + text);
    if (buttons == DialogButtons::kOk) return DialogResult::kOk;
    EXPECT_LT(next_, answers_.size()) << "unexpected question " << text;
    return next_ < answers_.size() ? answers_[next_++] : DialogResult::kCancel;
  }

  StringList shown;

 private:
  std::vector<DialogResult> answers_;
  std::size_t next_ = 0;
};

class InstallTest : public testing::Test {
 protected:
  void TearDown() override { SetDialogsForTesting(nullptr); }
};

// The machine's own Java (17 or later) is what a user of today has: it
// counts as Java 2, and each probe frees its runtime again. The Windows
// build, under Wine, has no Java of the machine: there the stand-in VM is
// the server VM of the home that JAVA_HOME names.
TEST_F(InstallTest, ProbeRuntimesCountsAModernRuntimeAsJava2AndKeepsNone) {
  test_support::ScratchDir home{"tovik_java_home"};
  const std::string saved_java_home = GetEnv("JAVA_HOME");
  if constexpr (kNativeStyle == PathStyle::kWindows) {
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
  EXPECT_NO_THROW(TJavaRuntime another(rkJava2));
  SetEnv("JAVA_HOME", saved_java_home);
}

TEST_F(InstallTest, TheFilesAreTheProgramsThenTheOptionalOnes) {
  const std::string exe = kNativeStyle == PathStyle::kWindows ? ".exe" : "";
  StringList names;
  for (const auto& file : SetupFiles()) names.push_back(file.Name + (file.Optional ? "?" : ""));
  EXPECT_EQ(names, (StringList{"tovik" + exe, "tovikw" + exe, "tovikc" + exe, "tovikp" + exe + "?",
                               LibraryFileName("jikes") + "?", LibraryFileName("drumlin") + "?",
                               "tovik-loader.jar?"}));
}

TEST_F(InstallTest, AnUnknownArgumentShowsTheUsage) {
  for (const StringList& arguments : {StringList{"-x"}, StringList{"-u", "more"}}) {
    ScriptedDialogs dialogs({});
    SetDialogsForTesting(&dialogs);
    EXPECT_EQ(SetupMain(arguments), kUsageExitCode);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].starts_with("Tovik setup: Usage: setup [-u]"));
  }
}

TEST_F(InstallTest, CopyAsksBeforeReplacingAndReportsAFailedCopy) {
  const fs::path target = fs::temp_directory_path() / "tovik_install_copy";
  fs::remove_all(target);
  fs::create_directories(target);
  const std::string program = ExtractFileName(ProgramPath());
  std::ofstream(target / program) << "older";

  ScriptedDialogs dialogs({DialogResult::kNo});
  SetDialogsForTesting(&dialogs);
  EXPECT_TRUE(CopyToWindowsDirectory(program, target.string()));
  EXPECT_FALSE(CopyToWindowsDirectory("not-beside-setup", target.string()));
  std::ostringstream kept;
  kept << std::ifstream(target / program).rdbuf();
  EXPECT_EQ(kept.str(), "older");
  EXPECT_EQ(
      dialogs.shown,
      (StringList{
          "Tovik setup: " + (target / program).string() + " already exists. Overwrite?",
          "Tovik setup error: Failure to copy to " + (target / "not-beside-setup").string()}));

  ScriptedDialogs yes({DialogResult::kYes});
  SetDialogsForTesting(&yes);
  EXPECT_TRUE(CopyToWindowsDirectory(program, target.string()));
  EXPECT_EQ(fs::file_size(target / program), fs::file_size(ProgramPath()));
  fs::remove_all(target);
}

}  // namespace
}  // namespace tovik
