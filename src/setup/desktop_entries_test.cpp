/*
 * Tests the Exec quoting and the entry text as strings, and tests the functions that touch files
 * against a temporary directory. DesktopFilesTest gives each test its own root, named after the
 * test and emptied before and after it, and its Path, Write and Read helpers work relative to that
 * root. The XDG test sets and clears process environment variables and restores only HOME. The
 * round-trip tests write the entries and defaults, check the files, then remove them and check
 * what remains, while FakeDialogs records the message that a failing write shows.
 */
#include "setup/desktop_entries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/environment.h"
#include "testing/fake_dialogs.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

// Each case gives a program, its arguments and the expected Exec value, and the raw strings keep
// the backslashes readable.
TEST(DesktopExecValueTest, QuotesTheProgramAsTheFormatAsks) {
  const struct {
    const char* program;
    StringList arguments;
    const char* exec;
  } cases[] = {
      {"/home/u/.local/bin/tovikw", {"-1", "%f"}, R"("/home/u/.local/bin/tovikw" -1 %f)"},
      {"/home/a b/tovikw", {"%f"}, R"("/home/a b/tovikw" %f)"},
      // '"', '`', '$' and '\' take a backslash inside the quotes, and each
      // backslash is doubled again as a string value.
      {"/h/$x\"y`z\\w", {}, R"("/h/\\$x\\"y\\`z\\\\w")"},
      {"/h/100%/tovikc", {"-p"}, R"("/h/100%%/tovikc" -p)"},
      {"/h/new\nline", {}, R"("/h/new\nline")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DesktopExecValue(c.program, c.arguments), c.exec) << c.program;
  }
}

TEST(DesktopEntryTextTest, LaunchAndTerminalEntries) {
  EXPECT_EQ(DesktopEntryText({"launch with Java 2 VM",
                              "\"/b/tovikw\" %f",
                              {"application/x-java", "application/x-java-vm"}}),
            "[Desktop Entry]\nType=Application\nName=launch with Java 2 VM\n"
            "Exec=\"/b/tovikw\" %f\nMimeType=application/x-java;application/x-java-vm;\n"
            "NoDisplay=true\n");
  // The folder-style entry sets Terminal, which adds a "Terminal=true" line after NoDisplay.
  EXPECT_EQ(DesktopEntryText(
                {"Recompile Java Source", "\"/b/tovikc\" -p -v %f", {"inode/directory"}, true}),
            "[Desktop Entry]\nType=Application\nName=Recompile Java Source\n"
            "Exec=\"/b/tovikc\" -p -v %f\nMimeType=inode/directory;\nNoDisplay=true\n"
            "Terminal=true\n");
}

class DesktopFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("tovik_desktop_" +
             std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears whatever an earlier, interrupted run may have left under the same name.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Path(const std::string& relative) const { return (root_ / relative).string(); }

  void Write(const std::string& relative, const std::string& text) const {
    fs::create_directories(fs::path(Path(relative)).parent_path());
    std::ofstream(Path(relative)) << text;
  }

  std::string Read(const std::string& relative) const {
    std::ostringstream text;
    text << std::ifstream(Path(relative)).rdbuf();
    return text.str();
  }

  fs::path root_;
};

TEST_F(DesktopFilesTest, ClassFileTypesAddTheFirstDatabasesTypeWhenItDiffers) {
  // This database gives class files the type that is already in the list, so nothing is added.
  Write("same/globs2", "50:application/x-java:*.class\n");
  // The comment line and the "*.txt" line do not match, so they are skipped before the "*.class"
  // line is reached.
  Write("other/globs2", "# comment\n50:text/plain:*.txt\n50:application/x-java-vm:*.class\n");
  // A missing database adds nothing, and of the two databases that know "*.class", the one listed
  // first decides.
  const struct {
    StringList databases;
    StringList types;
  } cases[] = {
      {{}, {"application/x-java"}},
      {{Path("missing"), Path("same"), Path("other")}, {"application/x-java"}},
      {{Path("missing"), Path("other"), Path("same")},
       {"application/x-java", "application/x-java-vm"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassFileMimeTypes(c.databases), c.types) << Join(c.databases, ":");
  }
}

TEST_F(DesktopFilesTest, PlacesFollowTheXdgVariablesOrTheirDefaults) {
  const std::string home = GetEnv("HOME");
  SetEnv("HOME", "/h");
  SetEnv("XDG_DATA_HOME", "/d");
  // A relative value counts as unset, so MimeAppsList falls back to "/h/.config".
  SetEnv("XDG_CONFIG_HOME", "relative/is/ignored");
  // The trailing "/" of "/s1/" is dropped and "relative" is skipped.
  SetEnv("XDG_DATA_DIRS", "/s1/:relative:/s2");
  const TDesktopPlaces places = UserDesktopPlaces();
  EXPECT_EQ(places.Applications, "/d/applications");
  EXPECT_EQ(places.MimeAppsList, "/h/.config/mimeapps.list");
  EXPECT_EQ(places.MimeDatabases, (StringList{"/d/mime", "/s1/mime", "/s2/mime"}));
  EXPECT_EQ(places.MadeDirectoriesRecord, "/d/tovik/setup-directories");
  for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"}) {
    // An empty value counts as unset, so the defaults below HOME and the standard data directories
    // apply.
    SetEnv(variable, "");
  }
  const TDesktopPlaces defaults = UserDesktopPlaces();
  EXPECT_EQ(defaults.Applications, "/h/.local/share/applications");
  EXPECT_EQ(defaults.MimeDatabases,
            (StringList{"/h/.local/share/mime", "/usr/local/share/mime", "/usr/share/mime"}));
  SetEnv("HOME", home);
}

// A machine whose MIME database gives class files a type of its own: the
// launch entries take both types, and the default command is the default
// for both.
TEST_F(DesktopFilesTest, TheMachinesTypeForClassFilesGetsTheEntriesAndTheDefaultToo) {
  Write("mime/globs2", "50:application/x-java-vm:*.class\n");
  const TDesktopPlaces places{
      Path("applications"), Path("config/mimeapps.list"), {Path("mime")}, {}};

  // With both runtimes installed, the Java 2 VM command is listed first, so it becomes the default
  // for both types.
  ASSERT_TRUE(WriteDesktopEntries("/opt/bin", {.HasJava11 = true, .HasJava2 = true}, places));
  for (const char* entry :
       {"tovik-launch_with_Java_2_VM.desktop", "tovik-launch_with_Sun_Java_1.1_VM.desktop"}) {
    EXPECT_NE(Read(std::string("applications/") + entry)
                  .find("\nMimeType=application/x-java;application/x-java-vm;\n"),
              std::string::npos)
        << entry;
  }
  EXPECT_EQ(Read("config/mimeapps.list"),
            "[Default Applications]\n"
            "application/x-java-vm=tovik-launch_with_Java_2_VM.desktop;\n"
            "application/x-java=tovik-launch_with_Java_2_VM.desktop;\n");

  ASSERT_TRUE(RemoveDesktopEntries(places));
  // Removing the defaults leaves no line at all, so the file itself is deleted.
  EXPECT_FALSE(fs::exists(Path("config/mimeapps.list")));
}

// What a user had before setup is there again after setup -u.
TEST_F(DesktopFilesTest, RemovingTheEntriesRestoresTheUsersDefaults) {
  const std::string mimeapps =
      "[Default Applications]\napplication/x-java=other.desktop;\ntext/plain=gedit.desktop;\n";
  Write("config/mimeapps.list", mimeapps);
  Write("applications/other.desktop", "[Desktop Entry]\n");
  // There are no MIME databases, so application/x-java is the only class type.
  const TDesktopPlaces places{Path("applications"), Path("config/mimeapps.list"), {}, {}};

  ASSERT_TRUE(WriteDesktopEntries("/opt/bin", {.HasJava11 = true}, places));
  // The user's other.desktop stays in the list, after setup's entry.
  EXPECT_EQ(Read("config/mimeapps.list"),
            "[Default Applications]\napplication/x-java=tovik-launch_with_Sun_Java_1.1_VM.desktop;"
            "other.desktop;\ntext/plain=gedit.desktop;\n");
  // The Sun Java 1.1 command passes "-1" before the file code.
  EXPECT_EQ(Read("applications/tovik-launch_with_Sun_Java_1.1_VM.desktop"),
            "[Desktop Entry]\nType=Application\nName=launch with Sun Java 1.1 VM\n"
            "Exec=\"/opt/bin/tovikw\" -1 %f\nMimeType=application/x-java;\nNoDisplay=true\n");
  EXPECT_TRUE(fs::exists(Path("applications/tovik-compile_java.desktop")));

  ASSERT_TRUE(RemoveDesktopEntries(places));
  EXPECT_EQ(Read("config/mimeapps.list"), mimeapps);
  StringList left;
  for (const auto& entry : fs::directory_iterator(Path("applications"))) {
    left.push_back(entry.path().filename().string());
  }
  // Only the user's entry is left, because setup's launch and folder entries are both gone.
  EXPECT_EQ(left, StringList{"other.desktop"});
}

TEST_F(DesktopFilesTest, AnEntryThatCannotBeWrittenIsReported) {
  // A plain file named "applications" makes every entry write fail.
  Write("applications", "a file where the directory should be");
  const TDesktopPlaces places{Path("applications"), Path("config/mimeapps.list"), {}, {}};
  FakeDialogs dialogs;
  EXPECT_FALSE(WriteDesktopEntries("/opt/bin", {.HasJava2 = true}, places));
  // The first launch entry is the one reported, since the first failure stops the rest.
  EXPECT_EQ(dialogs.Shown, StringList{"Tovik setup error: Failure to write " +
                                      Path("applications/tovik-launch_with_Java_2_VM.desktop")});
  // mimeapps.list is never created, because the failure returns before the defaults are edited.
  EXPECT_FALSE(fs::exists(Path("config/mimeapps.list")));
}

}  // namespace
}  // namespace tovik
