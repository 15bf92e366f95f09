/*
 * Tests native Java discovery in a scratch tree named after each test. SetUp clears JAVA_HOME and
 * PATH so that only what the test builds can be found. TearDown restores both and removes the
 * tree. MakeHome writes a server library and, when given a version, a release file.
 */
#include "runtime/native_discovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/environment.h"
#include "platform/module.h"
#include "platform/path.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

// The platform's file name for the jvm library.
const std::string kJvm = LibraryFileName("jvm");

// The java launcher on PATH is found through a symbolic link, which a Windows
// program under Wine cannot make; Windows finds its runtimes in the registry.
constexpr bool kWindows = kNativeStyle == TPathStyle::kWindows;
constexpr char kNoSymbolicLinks[] = "no symbolic links for a Windows program under Wine";

// Java homes in a scratch directory; PATH and JAVA_HOME are restored.
class NativeDiscoveryTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_path_ = GetEnv("PATH");
    saved_java_home_ = GetEnv("JAVA_HOME");
    // A directory per test name, so tests do not share a tree.
    root_ =
        fs::temp_directory_path() / (std::string("tovik_native_discovery_") +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    // Made canonical so that paths through CanonicalPath, which follows links such as a linked
    // temporary directory, compare equal to Path's.
    root_ = fs::canonical(root_);
    SetEnv("JAVA_HOME", "");
    SetEnv("PATH", "");
  }
  void TearDown() override {
    SetEnv("PATH", saved_path_);
    SetEnv("JAVA_HOME", saved_java_home_);
    fs::remove_all(root_);
  }

  std::string Path(const fs::path& relative) const {
    return (root_ / relative).make_preferred().string();
  }

  void Write(const fs::path& relative, const std::string& text = "") const {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << text;
  }
  // A file the PATH search takes for a program: one that may be run.
  void WriteProgram(const fs::path& relative) const {
    Write(relative);
    // Without the execute bit, the PATH search would pass the file over.
    fs::permissions(root_ / relative, fs::perms::owner_exec, fs::perm_options::add);
  }
  void MakeHome(const fs::path& home, const std::string& version) const {
    Write(home / "lib" / "server" / kJvm);
    // No version means no release file, so the home sorts last.
    if (!version.empty())
      Write(home / "release", "IMPLEMENTOR=\"x\"\nJAVA_VERSION=\"" + version + "\"\n");
  }

  fs::path root_;
  std::string saved_path_;
  std::string saved_java_home_;
};

// JAVA_HOME comes back as given, even though it does not exist. java-17 comes first through the
// bin/java link and again in version order. default-java is listed though missing. .hidden and the
// plain file are skipped, and the missing "nowhere" on PATH is passed over.
TEST_F(NativeDiscoveryTest, HomesComeFromJavaHomeThePathTheDefaultThenNewestFirst) {
  if (kWindows) GTEST_SKIP() << kNoSymbolicLinks;
  MakeHome("jvm/java-8", "1.8.0_402");
  MakeHome("jvm/java-17", "17.0.15");
  MakeHome("jvm/java-11", "11.0.2");
  MakeHome("jvm/unknown", "");
  MakeHome("jvm/.hidden", "99");
  Write("jvm/file");
  WriteProgram("jvm/java-17/bin/java");
  fs::create_directories(root_ / "bin");
  fs::create_symlink(root_ / "jvm/java-17/bin/java", root_ / "bin/java");
  SetEnv("JAVA_HOME", "/opt/chosen");
  SetEnv("PATH", Path("nowhere") + ListSeparator() + Path("bin"));

  EXPECT_EQ(
      CandidateJavaHomes(Path("jvm")),
      (StringList{"/opt/chosen", Path("jvm/java-17"), Path("jvm/default-java"), Path("jvm/java-17"),
                  Path("jvm/java-11"), Path("jvm/java-8"), Path("jvm/unknown")}));
}

TEST_F(NativeDiscoveryTest, TheLauncherOfAJava8JREInsideAJDKGivesTheJDK) {
  if (kWindows) GTEST_SKIP() << kNoSymbolicLinks;
  WriteProgram("jdk8/jre/bin/java");
  fs::create_directories(root_ / "jdk8/bin");
  // The link resolves to jdk8/jre/bin/java, whose home jdk8/jre is named jre, so the JDK jdk8 is
  // given.
  fs::create_symlink(root_ / "jdk8/jre/bin/java", root_ / "jdk8/bin/java");
  SetEnv("PATH", Path("jdk8/bin"));
  EXPECT_EQ(CandidateJavaHomes(Path("jvm")).front(), Path("jdk8"));
}

TEST_F(NativeDiscoveryTest, FindsTheServerLibraryOfCurrentAndJava8Layouts) {
  MakeHome("jdk17", "17");
  // amd64 serves only as the name of some directory under jre/lib.
  Write(fs::path("jdk8/jre/lib/amd64/server") / kJvm);
  // lib/server exists but holds no library, so the result is empty.
  fs::create_directories(root_ / "empty/lib/server");
  EXPECT_EQ(HomeVMLibrary(Path("jdk17")), Path(fs::path("jdk17/lib/server") / kJvm));
  EXPECT_EQ(HomeVMLibrary(Path("jdk8")), Path(fs::path("jdk8/jre/lib/amd64/server") / kJvm));
  EXPECT_EQ(HomeVMLibrary(Path("empty")), "");
}

TEST_F(NativeDiscoveryTest, AJDKHoldsTheCompiler) {
  Write("jdk/bin/javac");
  // A bin directory without javac does not make a JDK.
  fs::create_directories(root_ / "jre/bin");
  EXPECT_TRUE(HoldsCompiler(Path("jdk")));
  EXPECT_FALSE(HoldsCompiler(Path("jre")));
}

}  // namespace
}  // namespace tovik
