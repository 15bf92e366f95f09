/*
 * Exercises the runtime search against a fake registry and files made in a scratch directory of
 * each test's own. The fixture installs the fake registry before each test, then removes it, the
 * files and any change of the current directory after it. The tests cover the original Java 1.1
 * and Java 2 keys, the switch to Hotspot, libraries built for another machine, the order of kinds,
 * the JDK tools archive, and the modern rows with JAVA_HOME and the minimum release. Tests that
 * change JAVA_HOME restore it themselves, since the fixture does not.
 */
#include "runtime/runtime_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/module.h"
#include "platform/path.h"
#include "testing/fake_registry.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

// kJre13 is the first Java 2 key probed and kPlugin13 the next, so a value under kJre13 wins over
// the others.
const char* const kJre13 = "\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.3";
const char* const kPlugin13 = "\\SOFTWARE\\JavaSoft\\Java Plug-in\\1.3";
const char* const kPlugin11 = "\\SOFTWARE\\JavaSoft\\Java Plug-in\\1.1";
const char* const kJdk11 = "\\SOFTWARE\\JavaSoft\\Java Development Kit\\1.1";

// The platform's file names of the VM libraries, so the paths made here match the ones the search
// builds.
const std::string kJvm = LibraryFileName("jvm");
const std::string kJavai = LibraryFileName("javai");

// Runtime homes in a scratch directory, described by a fake registry.
class RuntimeSearchTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_dir_ = GetCurrentDir();
    // Named after the test so that tests share no files, and cleared first in case an earlier run
    // left it behind.
    root_ =
        fs::temp_directory_path() / (std::string("tovik_runtime_search_") +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    // Resolved only once it exists, since canonical needs an existing path; every expected path is
    // then built from the resolved root.
    root_ = fs::canonical(root_);
    // The search's registry reads go to registry_ until TearDown resets it.
    SetRegistryForTesting(&registry_);
  }
  void TearDown() override {
    SetRegistryForTesting(nullptr);
    // Undoes the change of directory a test makes to put a library on the search path.
    SetCurrentDir(saved_dir_);
    fs::remove_all(root_);
  }

  std::string Path(const fs::path& relative) const { return (root_ / relative).string(); }
  // Creates an empty file with its directories and returns its full path; most searches only need
  // the file to exist.
  std::string Touch(const fs::path& relative) const {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative) << "";
    return Path(relative);
  }
  // Writes below HKEY_LOCAL_MACHINE only; values below the user's root go to registry_ directly.
  void Set(const char* key, const std::string& name, const std::string& value) {
    registry_.SetValue(TRegistryRoot::kLocalMachine, key, name, value);
  }

  FakeRegistry registry_;
  fs::path root_;
  std::string saved_dir_;
};

TEST_F(RuntimeSearchTest, NothingInstalledFindsNoKind) {
  for (const TRuntimeKind kind : {rkJava11, rkJava2, rkMicrosoft}) {
    // Default preferences: no notes, any release, Hotspot allowed, no compiler required.
    EXPECT_FALSE(FindRuntime(kind, {})) << int(kind);
  }
}

// A 32-bit VM library seen from a 64-bit program: the first bytes of a PE
// image of that machine.
std::string OtherMachineImage() {
  // Zero-filled and long enough for every offset written below.
  std::string bytes(0x100, '\0');
  bytes.replace(0, 2, "MZ");
  bytes[0x3c] = 0x40;
  bytes.replace(0x40, 4, std::string("PE\0\0", 4));
#ifdef __i386__
  bytes.replace(0x44, 2, "\x64\x86");
#else
  bytes.replace(0x44, 2, "\x4c\x01");
#endif
  return bytes;
}

TEST_F(RuntimeSearchTest, LibrariesOfAnotherMachineArePassedOverAndNamed) {
  const std::string other = Touch(fs::path("jre") / "bin" / "classic" / kJvm);
  // Replaces the empty file with the image of the other machine.
  std::ofstream(other, std::ios::binary) << OtherMachineImage();
  const std::string own = Touch(fs::path("jre12") / "bin" / "classic" / kJvm);
  // Both keys name the same foreign library, and AppendOnce keeps one note for it, hence the
  // expected size of one.
  Set(kJre13, "RuntimeLib", other);
  Set(kPlugin13, "RuntimeLib", other);
  TSearchNotes notes;
  const auto found = FindRuntime(rkJava2, {.notes = &notes});
  const StringList& passed_over = notes.other_machine_libraries;
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_FALSE(found) << "no Java 2 row names a library of this machine";
  ASSERT_EQ(passed_over.size(), 1u);
  EXPECT_EQ(RuntimeNotFoundMessage(rkJava2, passed_over),
            "Java 2 runtime not found; passed over, as built for another machine: " + other +
#ifdef __i386__
                " (64-bit)"
#else
                " (32-bit)"
#endif
                ". Use the build of the program for that machine");
  // A later Java 2 key naming a library of this machine is found, so only the foreign one was
  // refused.
  Set("\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.2", "RuntimeLib", own);
  EXPECT_TRUE(FindRuntime(rkJava2, {}));
#endif
  // With no libraries passed over, the message is the bare sentence.
  EXPECT_EQ(RuntimeNotFoundMessage(rkMicrosoft, {}), "MS Java runtime not found");
}

TEST_F(RuntimeSearchTest, Java2SwitchesToHotspotBesideClassicUnlessClassicOnly) {
  const std::string classic = Touch(fs::path("jre") / "bin" / "classic" / kJvm);
  const std::string hotspot = Touch(fs::path("jre") / "bin" / "hotspot" / kJvm);
  // Only the classic library is registered; its hotspot sibling, two directories up and then
  // hotspot, is what the search switches to.
  Set(kJre13, "RuntimeLib", classic);

  const auto found = FindRuntime(rkJava2, {});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->LibraryPath, hotspot);
  EXPECT_TRUE(found->IsHotspot);
  EXPECT_FALSE(found->IsJava11);
  // The key has no JavaHome value, so the home is three parents up from the library:
  // jre/bin/hotspot/jvm gives jre.
  EXPECT_EQ(found->JavaHome, Path("jre"));

  // classic_only keeps the named classic library and leaves IsHotspot false.
  const auto classic_only = FindRuntime(rkJava2, {.classic_only = true});
  ASSERT_TRUE(classic_only);
  EXPECT_EQ(classic_only->LibraryPath, classic);
  EXPECT_FALSE(classic_only->IsHotspot);
}

TEST_F(RuntimeSearchTest, LibraryNamingHotspotIsHotspotButClassicOnlyNeverSwitchesBack) {
  const std::string hotspot = Touch(fs::path("jre") / "bin" / "hotspot" / kJvm);
  // The named library already lies in bin/hotspot, so the sibling path derived from it is the same
  // file.
  Set(kJre13, "RuntimeLib", hotspot);
  for (const bool classic_only : {false, true}) {
    const auto found = FindRuntime(rkJava2, {.classic_only = classic_only});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->LibraryPath, hotspot);
    // Without classic_only the sibling check finds that file and marks it Hotspot; with it the
    // flag stays false although the library is Hotspot's.
    EXPECT_EQ(found->IsHotspot, !classic_only);
  }
}

TEST_F(RuntimeSearchTest, MissingRuntimeLibFailsTheKeyEvenWithHotspotBesideIt) {
  Touch(fs::path("jre") / "bin" / "hotspot" / kJvm);
  // RuntimeLib names a classic library that does not exist, so the key fails before its hotspot
  // sibling is looked at.
  Set(kJre13, "RuntimeLib", Path(fs::path("jre") / "bin" / "classic" / kJvm));
  EXPECT_FALSE(FindRuntime(rkJava2, {}));

  const std::string other = Touch(fs::path("other") / "bin" / "classic" / kJvm);
  Set(kPlugin13, "RuntimeLib", other);  // the next key is tried
  const auto found = FindRuntime(rkJava2, {});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->LibraryPath, other);
}

TEST_F(RuntimeSearchTest, EmptyRuntimeLibIsTheClassicLibraryBelowJavaHome) {
  const std::string classic = Touch(fs::path("jdk") / "jre" / "bin" / "classic" / kJvm);
  // An empty RuntimeLib still selects the library form, since the value exists; the library is
  // then JavaHome's bin/classic one.
  Set(kJre13, "RuntimeLib", "");
  Set(kJre13, "JavaHome", Path(fs::path("jdk") / "jre"));
  const auto found = FindRuntime(rkJava2, {});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->LibraryPath, classic);
  // The JavaHome value is taken as it stands, not derived from the library.
  EXPECT_EQ(found->JavaHome, Path(fs::path("jdk") / "jre"));
}

TEST_F(RuntimeSearchTest, HomeKeysAreReadThroughJavaHomeHomeOrJavaHomeLowerCase) {
  const std::string library = Touch(fs::path("jdk") / "bin" / kJavai);
  for (const char* name : {"JavaHome", "Home", "java_home"}) {
    // A fresh registry for each name, so each pass sees only that one value.
    FakeRegistry registry;
    SetRegistryForTesting(&registry);
    // The trailing delimiter checks that it is dropped before bin is joined to the home.
    registry.SetValue(TRegistryRoot::kLocalMachine, kJdk11, name, Path("jdk") + PathDelimiter());
    const auto found = FindRuntime(rkJava11, {});
    ASSERT_TRUE(found) << name;
    EXPECT_EQ(found->JavaHome, Path("jdk")) << name;  // one trailing delimiter dropped
    EXPECT_EQ(found->LibraryPath, library) << name;
    EXPECT_TRUE(found->IsJava11);
  }
}

TEST_F(RuntimeSearchTest, TheKeysFormDecidesHowItIsReadItsGroupTheProtocol) {
  Touch(fs::path("old") / "bin" / kJavai);
  // A JavaHome without RuntimeLib is read as a home key, so this Java 2 key gives the javai
  // library below bin and still reports IsJava11 false.
  Set(kJre13, "JavaHome", Path("old"));
  const auto java2 = FindRuntime(rkJava2, {});
  ASSERT_TRUE(java2);
  EXPECT_FALSE(java2->IsJava11);
  EXPECT_EQ(java2->LibraryPath, Path(fs::path("old") / "bin" / kJavai));

  // A RuntimeLib below a Java 1.1 kit key is read in the library form; the home is three parents
  // up: new/bin/classic/jvm gives new.
  Set(kJdk11, "RuntimeLib", Touch(fs::path("new") / "bin" / "classic" / kJvm));
  const auto java11 = FindRuntime(rkJava11, {});
  ASSERT_TRUE(java11);
  EXPECT_TRUE(java11->IsJava11);
  EXPECT_EQ(java11->JavaHome, Path("new"));
}

TEST_F(RuntimeSearchTest, RequiringTheJDKSkipsRuntimeOnlyKeys) {
  Touch(fs::path("plugin") / "bin" / kJavai);
  // The Plug-in 1.1 key is a runtime key, which jdk_required skips, and no kit key is set, so
  // nothing is found.
  Set(kPlugin11, "JavaHome", Path("plugin"));
  EXPECT_TRUE(FindRuntime(rkJava11, {}));
  EXPECT_FALSE(FindRuntime(rkJava11, {.jdk_required = true}));
}

TEST_F(RuntimeSearchTest, Java11LibraryOnTheSearchPathWinsOverEveryKey) {
  Touch(fs::path("plugin") / "bin" / kJavai);
  Set(kPlugin11, "JavaHome", Path("plugin"));
  const std::string library = Touch(fs::path("jdk1.1.8") / "bin" / kJavai);
  SetCurrentDir(Path(fs::path("jdk1.1.8") / "bin"));  // the search path includes it
  // With or without jdk_required the library on the search path wins, as it is checked before any
  // key; its home is two parents up.
  for (const bool jdk_required : {false, true}) {
    const auto found = FindRuntime(rkJava11, {.jdk_required = jdk_required});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->LibraryPath, library);
    EXPECT_EQ(found->JavaHome, Path("jdk1.1.8"));
  }
}

TEST(PreferenceOrderTest, FollowsThePreferences) {
  using Order = std::array<TRuntimeKind, 3>;
  // Without preferences Java 2 leads; the Microsoft preference alone puts Java 1.1 last.
  EXPECT_EQ(PreferenceOrder(false, false), (Order{rkJava2, rkJava11, rkMicrosoft}));
  EXPECT_EQ(PreferenceOrder(false, true), (Order{rkMicrosoft, rkJava2, rkJava11}));
  EXPECT_EQ(PreferenceOrder(true, false), (Order{rkJava11, rkJava2, rkMicrosoft}));
  EXPECT_EQ(PreferenceOrder(true, true), (Order{rkJava11, rkMicrosoft, rkJava2}));
}

TEST_F(RuntimeSearchTest, ToolsArchiveComesFromTheNewestJDKKeyThatOpens) {
  const char* const jdk13 = "\\SOFTWARE\\JavaSoft\\Java Development Kit\\1.3";
  const char* const jdk12 = "\\SOFTWARE\\JavaSoft\\Java Development Kit\\1.2";
  EXPECT_EQ(JDKToolsArchive(), "");
  Set(jdk12, "JavaHome", Path("jdk12"));
  EXPECT_EQ(JDKToolsArchive(), Path(fs::path("jdk12") / "lib" / "tools.jar"));
  registry_.AddKey(TRegistryRoot::kLocalMachine, jdk13);  // opens, but names no home
  // The 1.3 key is tried first and, once it opens, ends the search even without a home, so the 1.2
  // home is no longer reached.
  EXPECT_EQ(JDKToolsArchive(), "");
  Set(jdk13, "JavaHome", Path("jdk13"));
  EXPECT_EQ(JDKToolsArchive(), Path(fs::path("jdk13") / "lib" / "tools.jar"));
}

// The Java of today's Windows: after the original Java 2 rows, JAVA_HOME, then
// the modern rows in their order below the machine's keys, then the same
// below the user's, the newest version first within each, the server VM
// before the client VM.
TEST_F(RuntimeSearchTest, ModernRuntimesComeAfterTheOriginalRowsInTheirOrder) {
  // Saved because the test sets JAVA_HOME and restores it at the end.
  const std::string saved_java_home = GetEnv("JAVA_HOME");
  // Makes a home with a VM library in the given VM directory and returns the home's path.
  const auto home = [&](const std::string& name, const char* vm = "server") {
    Touch(fs::path(name) / "bin" / vm / kJvm);
    return Path(name);
  };
  constexpr TRegistryRoot kMachine = TRegistryRoot::kLocalMachine;
  constexpr TRegistryRoot kUser = TRegistryRoot::kCurrentUser;
  const std::string software = "\\SOFTWARE\\";
  // Each row gives where a home is registered, the value that names it and the VM directory of its
  // library; the first row has no key and stands for JAVA_HOME.
  const struct {
    TRegistryRoot root;
    std::string key, value, home;
    const char* vm;
  } rows[] = {
      // Taken in this order when each row above is removed in turn.
      {kMachine, "", "", home("java_home"), "server"},  // JAVA_HOME
      {kMachine, software + "JavaSoft\\JDK\\17.0.2", "JavaHome", home("jdk17"), "server"},
      {kMachine, software + "JavaSoft\\JDK\\11", "JavaHome", home("jdk11"), "server"},
      {kMachine, software + "JavaSoft\\JRE\\9", "JavaHome", home("jre9", "client"), "client"},
      {kMachine, software + "JavaSoft\\Java Runtime Environment\\1.8", "JavaHome", home("jre8"),
       "server"},
      {kMachine, software + "Eclipse Adoptium\\JDK\\21.0.1.12\\hotspot\\MSI", "Path",
       home("temurin"), "server"},
      {kMachine, software + "Eclipse Adoptium\\JRE\\21.0.1.12\\hotspot\\MSI", "Path",
       home("temurin-jre"), "server"},
      {kMachine, software + "Eclipse Foundation\\JDK\\17.0.1.12\\hotspot\\MSI", "Path",
       home("foundation"), "server"},
      {kMachine, software + "Eclipse Foundation\\JRE\\17.0.1.12\\hotspot\\MSI", "Path",
       home("foundation-jre"), "server"},
      {kMachine, software + "AdoptOpenJDK\\JDK\\16.0.2.7\\hotspot\\MSI", "Path",
       home("adoptopenjdk"), "server"},
      {kMachine, software + "AdoptOpenJDK\\JRE\\11.0.11.9\\hotspot\\MSI", "Path",
       home("adoptopenjdk-jre"), "server"},
      {kMachine, software + "Microsoft\\JDK\\17.0.9.8\\hotspot\\MSI", "Path", home("microsoft"),
       "server"},
      {kMachine, software + "Azul Systems\\Zulu\\zulu-17", "InstallationPath", home("zulu"),
       "server"},
      {kMachine, software + "BellSoft\\Liberica\\jdk-21", "InstallationPath", home("liberica"),
       "server"},
      {kMachine, software + "Semeru\\JDK\\17.0.9.9\\openj9\\MSI", "Path", home("semeru", "j9vm"),
       "j9vm"},
      {kMachine, software + "Semeru\\JRE\\17.0.9.9\\openj9\\MSI", "Path",
       home("semeru-jre", "j9vm"), "j9vm"},
      // The same rows for one user, after all of the machine's.
      {kUser, software + "JavaSoft\\JDK\\21", "JavaHome", home("user-jdk21"), "server"},
      {kUser, software + "JavaSoft\\JDK\\17", "JavaHome", home("user-jdk17"), "server"},
      {kUser, software + "Eclipse Adoptium\\JDK\\21.0.1.12\\hotspot\\MSI", "Path",
       home("user-temurin"), "server"},
      {kUser, software + "AdoptOpenJDK\\JDK\\11.0.11.9\\hotspot\\MSI", "Path",
       home("user-adoptopenjdk"), "server"},
      {kUser, software + "BellSoft\\Liberica\\jdk-17", "InstallationPath", home("user-liberica"),
       "server"},
      {kUser, software + "Semeru\\JDK\\21.0.1.12\\openj9\\MSI", "Path", home("user-semeru", "j9vm"),
       "j9vm"},
  };
  // JAVA_HOME names the first row's home, so it is the first modern candidate.
  SetEnv("JAVA_HOME", rows[0].home);
  for (const auto& row : rows) {
    if (!row.key.empty()) {
      // Homes are registered with a trailing delimiter; the search drops it, so JavaHome still
      // equals row.home.
      registry_.SetValue(row.root, row.key, row.value, row.home + PathDelimiter());
    }
  }
  // The original rows come first; a version up to 1.3 belongs to them.
  Set(kJre13, "RuntimeLib", Touch(fs::path("jre13") / "bin" / "classic" / kJvm));
  // The 1.3 key of the original rows wins; the modern Java Runtime Environment row skips the same
  // key, as 1.3 is not above the last original version.
  EXPECT_EQ(FindRuntime(rkJava2, {})->JavaHome, Path("jre13"));
  // Removed so that the modern rows decide from here on.
  registry_.DeleteKey(kMachine, kJre13);
  // Each pass expects the first row still present and then removes it, so the order of the rows is
  // the search order.
  for (const auto& row : rows) {
    const auto found = FindRuntime(rkJava2, {});
    ASSERT_TRUE(found) << row.home;
    EXPECT_EQ(found->JavaHome, row.home);
    EXPECT_TRUE(found->IsModern && found->IsHotspot && !found->IsJava11);
    EXPECT_EQ(found->LibraryPath, JoinPath(row.home, {"bin", row.vm, kJvm}));
    if (row.key.empty()) {
      // An empty JAVA_HOME gives the pinned candidate an empty home, which the selection skips.
      SetEnv("JAVA_HOME", "");
    } else {
      registry_.DeleteKey(row.root, row.key);
    }
  }
  // With every row removed, nothing is left to find.
  EXPECT_FALSE(FindRuntime(rkJava2, {}));
  SetEnv("JAVA_HOME", saved_java_home);
}

TEST_F(RuntimeSearchTest, AModernKeyNamingItsLibraryAndARuntimeWithoutACompiler) {
  const std::string key = "\\SOFTWARE\\JavaSoft\\JDK\\17";
  // The library lies below jdk/jre, not jdk/bin, so only the RuntimeLib value can lead to it; it
  // is the first library the modern search tries.
  const std::string library = Touch(fs::path("jdk") / "jre" / "bin" / "server" / kJvm);
  Set(key.c_str(), "JavaHome", Path("jdk"));
  Set(key.c_str(), "RuntimeLib", library);
  EXPECT_EQ(FindRuntime(rkJava2, {})->LibraryPath, library);
  EXPECT_FALSE(FindRuntime(rkJava2, {.jdk_required = true})) << "no bin/javac";
  // Once bin/javac.exe exists in the home, the same runtime is found under jdk_required.
  Touch(fs::path("jdk") / "bin" / "javac.exe");
  EXPECT_TRUE(FindRuntime(rkJava2, {.jdk_required = true}));
}

// The release a program needs picks among the runtimes of today: the first
// recent enough in search order; JAVA_HOME, when it names one, is the only
// one considered; a JAVA_HOME without a runtime is noted and passed over.
TEST_F(RuntimeSearchTest, TheReleaseAProgramNeedsPicksAmongTheModernRuntimes) {
  const std::string saved_java_home = GetEnv("JAVA_HOME");
  // Each home gets a server VM and a release file whose JAVA_VERSION yields its feature release.
  const auto home = [&](const std::string& name, const std::string& version) {
    Touch(fs::path(name) / "bin" / "server" / kJvm);
    std::ofstream(root_ / name / "release") << "JAVA_VERSION=\"" << version << "\"\n";
    return Path(name);
  };
  const std::string jdk17 = home("jdk17", "17.0.2"), jdk11 = home("jdk11", "11.0.9");
  const std::string no_runtime = Path("empty");
  fs::create_directories(no_runtime);
  // Version 17 sorts before 11, so jdk17 comes first in search order after JAVA_HOME.
  Set("\\SOFTWARE\\JavaSoft\\JDK\\17", "JavaHome", jdk17);
  Set("\\SOFTWARE\\JavaSoft\\JDK\\11", "JavaHome", jdk11);
  // With no JAVA_HOME and a minimum of 21 both runtimes are passed over and noted, 17 then 11.
  // With JAVA_HOME at jdk11 it is pinned, so a minimum of 17 finds nothing and notes only jdk11
  // instead of going on to jdk17. With JAVA_HOME at a directory without a VM, that directory is
  // noted as unusable and the search goes on to jdk17.
  const struct {
    std::string java_home;
    int min_release;
    std::string found;  // empty: none
    StringList too_old;
    std::string unusable_java_home;
  } cases[] = {
      {"", 0, jdk17, {}, ""},           {"", 17, jdk17, {}, ""},
      {"", 21, "", {jdk17, jdk11}, ""}, {jdk11, 0, jdk11, {}, ""},
      {jdk11, 17, "", {jdk11}, ""},     {no_runtime, 17, jdk17, {}, no_runtime},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("JAVA_HOME=" + c.java_home + " min_release=" + std::to_string(c.min_release));
    SetEnv("JAVA_HOME", c.java_home);
    TSearchNotes notes;
    const auto found = FindRuntime(rkJava2, {.min_release = c.min_release, .notes = &notes});
    EXPECT_EQ(found ? found->JavaHome : "", c.found);
    if (found) {
      // The feature release comes from each home's release file: 17.0.2 gives 17 and 11.0.9 gives
      // 11.
      EXPECT_EQ(found->FeatureRelease, found->JavaHome == jdk17 ? 17 : 11);
    }
    StringList too_old;
    // Only the homes of the too-old notes are compared, in the order they were noted.
    for (const auto& runtime : notes.too_old) too_old.push_back(runtime.JavaHome);
    EXPECT_EQ(too_old, c.too_old);
    EXPECT_EQ(notes.unusable_java_home, c.unusable_java_home);
  }
  SetEnv("JAVA_HOME", saved_java_home);
}

}  // namespace
}  // namespace tovik
