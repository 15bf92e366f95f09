// The launch from command line to exit code, on a fake runtime and a fake
// console: no VM and no process is started.
#include <gtest/gtest.h>

#include <filesystem>

#include "classread/classread.h"
#include "common/exit.h"
#include "common/messages.h"
#include "launch/launch.h"
#include "launch/launch_texts.h"
#include "launch/source_file.h"
#include "launch/target.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "support/scratch_dir.h"
#include "testing/class_file_builder.h"
#include "testing/fake_console.h"
#include "testing/fake_java_host.h"
#include "testing/zip_builder.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;
using Run = FakeJavaHost::Run;

// Drives Launch end to end from a scratch directory made current for each test, with a
// FakeJavaHost standing in for the runtime and a FakeConsole capturing what the launcher prints.
// SetUp switches into the scratch directory and TearDown returns to the previous one, so relative
// targets such as "App.class" resolve inside it and a launch that changes directory does not leak
// into later tests. LaunchToEnd prepends a program path and supplies an applet callback that
// records each name asked for and shows only those put into applets_. Tests then compare the
// fake's recorded runs, options, class path and calls, and the console's text.
class LaunchFlowTest : public testing::Test {
 protected:
  void SetUp() override {
    SetHasConsole(true);
    // Saved before the change so TearDown can restore it; Launch itself may move the current
    // directory, as TheDefaultPackageRunsInItsOwnDirectory shows.
    previous_dir_ = fs::current_path();
    fs::current_path(dir_.Path());
  }
  void TearDown() override { fs::current_path(previous_dir_); }

  // Launches; returns how the process is to end.
  TExitStatus LaunchToEnd(StringList arguments) {
    // Launch does not look at arguments[0], so any program name serves; tests pass only what
    // follows it.
    arguments.insert(arguments.begin(), "tovik");
    // The callback stands in for showing an applet: it returns false for names not in applets_, so
    // the launch goes on to its no-applet outcome, and it calls before_show only when it will
    // report the applet shown.
    return Launch(arguments, java_, [this](const std::string& name, const auto& before_show) {
      shown_applets_.push_back(name);
      if (!applets_.contains(name)) return false;
      before_show();
      return true;
    });
  }
  // Launches; returns the exit code.
  int LaunchWith(StringList arguments) { return LaunchToEnd(std::move(arguments)).code; }
  // An absolute path under the scratch directory, for the places where the launcher's output or
  // the fake's record holds full paths.
  std::string Path(const std::string& relative) const { return (dir_.Path() / relative).string(); }
  // Creates the parent directories first, then writes a minimal class of the given slash-separated
  // name, with or without main, and returns its absolute path.
  std::string WriteClass(const std::string& relative, const std::string& name, bool with_main) {
    fs::create_directories(fs::path(Path(relative)).parent_path());
    WriteBytes(Path(relative), MinimalClassFile(name, with_main));
    return Path(relative);
  }
  // Splitting on '\n' leaves an empty last element after the final newline; LaunchOutcomeTest pops
  // it.
  StringList OutputLines() const { return Split(console_.Output, '\n'); }

  test_support::ScratchDir dir_;
  fs::path previous_dir_;
  FakeConsole console_;
  FakeJavaHost java_;
  // Names the applet callback reports as shown; while it is empty no class is taken for an applet.
  std::set<std::string> applets_;
  // Every name the callback was asked about, in order, whether shown or not.
  StringList shown_applets_;
};

// With -q and no target, the usage text is the whole output and no runtime is chosen.
TEST_F(LaunchFlowTest, NoTargetShowsTheUsageAndSucceeds) {
  EXPECT_EQ(LaunchWith({"-q"}), 0);
  EXPECT_EQ(console_.Output, Join(Usage, "\n") + "\n");
  EXPECT_FALSE(java_.Calls.contains("Choose"));
}

// As java's: a help option shows the usage and runs nothing, target or not.
TEST_F(LaunchFlowTest, AHelpOptionShowsTheUsageAndRunsNothing) {
  // Each spelling, the Windows-style /? included, wins over a target and program arguments after
  // it.
  for (const char* help : {"-?", "-h", "--help", "/?"}) {
    console_.Output.clear();
    EXPECT_EQ(LaunchWith({help, "Hello", "a"}), 0) << help;
    EXPECT_EQ(console_.Output, Join(Usage, "\n") + "\n") << help;
  }
  EXPECT_FALSE(java_.Calls.contains("Choose"));
  EXPECT_TRUE(java_.RanClasses.empty());
}

// com/acme/App sits in src/com/acme, so its package root is src; that root goes on the class path
// twice, first as a directory root and then as an archive root, and -q keeps the console empty.
TEST_F(LaunchFlowTest, AClassFileRunsItsMainFromItsPackageRoot) {
  const std::string file = WriteClass("src/com/acme/App.class", "com/acme/App", true);
  EXPECT_EQ(LaunchWith({"-q", "-Dx=1", file, "a", "b"}), 0);
  EXPECT_EQ(java_.RanClasses, StringList{"com/acme/App"});
  EXPECT_EQ(java_.LastArgs, (StringList{"a", "b"}));
  EXPECT_EQ(java_.Options, StringList{"-Dx=1"});
  const std::string root = IncludeTrailingDelimiter(Path("src"));
  EXPECT_EQ(java_.ClassPath, (StringList{"root " + root, "archive root " + root}));
  // The VM gets an exit hook, so that a System.exit can still pause as
  // ThePauseAskedForEndsEveryLaunchAndASystemExit shows.
  EXPECT_NE(java_.ExitHook, nullptr);
  EXPECT_EQ(console_.Output, "");
}

// Without -q the output is the banner followed by the launch report, built here from the same
// class path the fake ended with.
TEST_F(LaunchFlowTest, TheReportNamesTheClassTheRuntimeAndTheClassPath) {
  const std::string file = WriteClass("App.class", "App", true);
  EXPECT_EQ(LaunchWith({file}), 0);
  StringList expected = Banner;
  const StringList report =
      LaunchReport("App", "Sun java 1.2 Hotspot VM", "/fake/java", java_.GetClassPath());
  expected.insert(expected.end(), report.begin(), report.end());
  EXPECT_EQ(console_.Output, Join(expected, "\n") + "\n");
}

// com.acme.App names no file, so the launcher notes the missing com.acme.App.class and runs the
// name as given, in dotted form.
TEST_F(LaunchFlowTest, AMissingFileIsLaunchedAsAClassByName) {
  EXPECT_EQ(LaunchWith({"com.acme.App"}), 0);
  EXPECT_EQ(java_.RanClasses, StringList{"com.acme.App"});
  const StringList note = MissingFileNote("com.acme.App.class", "com.acme.App");
  const StringList lines = OutputLines();
  // The slice skips the three banner lines; the note fills the next three.
  EXPECT_EQ(StringList(lines.begin() + 3, lines.begin() + 6), note);
}

// Each way a launch can end, and the exit code and lines it ends with.
struct OutcomeCase {
  const char* what;
  // What the fake does for each class name; a name absent from the map returns from main normally,
  // as the "main returns" case shows.
  std::map<std::string, Run> runs;
  // False makes choosing a runtime fail, which ends the launch with "Java 2 runtime not found".
  bool installed;
  bool with_file;  // the class comes from App.class, else by name
  bool with_main;
  // Puts the target's class name into applets_: "App" for the file, "app.App" when launched by
  // name.
  bool applet;
  int exit_code;
  StringList lines;
};

// Runs the LaunchFlowTest fixture once for each OutcomeCase.
class LaunchOutcomeTest : public LaunchFlowTest, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(LaunchOutcomeTest, EndsWithTheCodeAndLinesOfTheOutcome) {
  const OutcomeCase& c = GetParam();
  java_.Installed = c.installed;
  java_.Runs = c.runs;
  if (c.applet) applets_.insert(c.with_file ? "App" : "app.App");
  const std::string target = c.with_file ? WriteClass("App.class", "App", c.with_main) : "app.App";
  EXPECT_EQ(LaunchWith({"-q", target}), c.exit_code);
  StringList lines = OutputLines();
  lines.pop_back();  // after the last line end
  for (std::string& line : lines) {
    if (line.find(dir_.Path().string()) != std::string::npos) line = "<file line>";
  }
  EXPECT_EQ(lines, c.lines);
}

// A class file without main is known so from its own bytes with no run configured, while a class
// by name learns it only from a kNoMain run. In both, an applet the callback shows turns the
// missing main into exit code 0; every other failure ends with 1.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, LaunchOutcomeTest,
    testing::Values(
        OutcomeCase{"main returns", {}, true, true, true, false, 0, {}},
        OutcomeCase{"main throws", {{"App", Run::kThrows}}, true, true, true, false, 1, {}},
        OutcomeCase{"no runtime", {}, false, true, true, false, 1, {"Java 2 runtime not found"}},
        OutcomeCase{"class by name not found",
                    {{"app.App", Run::kClassNotFound}},
                    true,
                    false,
                    false,
                    false,
                    1,
                    ClassNotFound("app.App")},
        OutcomeCase{
            "class file not loaded",
            {{"App", Run::kClassNotFound}},
            true,
            true,
            true,
            false,
            1,
            {"Class App", "<file line>", "Probably a superclass or interface cannot be found."}},
        OutcomeCase{"class file without main, an applet",
                    {},
                    true,
                    true,
                    false,
                    true,
                    0,
                    AppletNotice(true)},
        OutcomeCase{"class file without main, no applet",
                    {},
                    true,
                    true,
                    false,
                    false,
                    1,
                    NeitherAppletNorMain("App")},
        OutcomeCase{"class by name without main, an applet",
                    {{"app.App", Run::kNoMain}},
                    true,
                    false,
                    false,
                    true,
                    0,
                    AppletNotice(true)},
        OutcomeCase{"class by name without main, no applet",
                    {{"app.App", Run::kNoMain}},
                    true,
                    false,
                    false,
                    false,
                    1,
                    NeitherAppletNorMain("app.App")}));

// Modern adds the VM's own NoClassDefFoundError line after the same report the older runtime gets.
TEST_F(LaunchFlowTest, OnARuntimeOfTodayTheVMsReasonFollowsTheNotLoadedReport) {
  java_.Modern = true;
  java_.Runs["app.App"] = Run::kClassNotFound;
  EXPECT_EQ(LaunchWith({"-q", "app.App"}), 1);
  StringList expected = ClassNotFound("app.App");
  expected.push_back("java.lang.NoClassDefFoundError: app.App");
  EXPECT_EQ(console_.Output, Join(expected, "\n") + "\n");
}

// Once the applet has been shown the launch waits for the VM and ends with 0; it neither asks for
// the applet again nor runs the class.
TEST_F(LaunchFlowTest, AnAppletIsNotTriedAgainAfterItsVMEnded) {
  WriteClass("App.class", "App", false);
  applets_.insert("App");
  EXPECT_EQ(LaunchWith({"-q", "App.class"}), 0);
  EXPECT_EQ(shown_applets_, StringList{"App"});
  EXPECT_TRUE(java_.RanClasses.empty());
  EXPECT_TRUE(java_.Calls.contains("WaitForVM"));
}

// The manifest names the class in dotted form, but the run is recorded in slash form, and the
// archive, written as given relative to the current directory, is the only class path entry.
TEST_F(LaunchFlowTest, AnArchiveRunsItsManifestClassWithTheArchiveAsRoot) {
  const auto app = MinimalClassFile("com/acme/Tool", true);
  WriteBytes(Path("tool.jar"), ZipBuilder()
                                   .Add("META-INF/MANIFEST.MF", "Main-Class: com.acme.Tool\r\n")
                                   .Add("com/acme/Tool.class", std::string(app.begin(), app.end()))
                                   .Build());
  EXPECT_EQ(LaunchWith({"-q", "tool.jar"}), 0);
  EXPECT_EQ(java_.RanClasses, StringList{"com/acme/Tool"});
  EXPECT_EQ(java_.ClassPath, StringList{"archive root tool.jar"});
}

// An archive with no class entry is refused from its contents alone, so the runtime is never
// chosen.
TEST_F(LaunchFlowTest, AnArchiveWithoutAClassFailsBeforeARuntimeIsChosen) {
  WriteBytes(Path("empty.jar"), ZipBuilder().Add("readme.txt", "nothing").Build());
  EXPECT_EQ(LaunchWith({"-q", "empty.jar"}), 1);
  EXPECT_EQ(console_.Output, Join(NoClassInArchive("empty", "empty.jar"), "\n") + "\n");
  EXPECT_FALSE(java_.Calls.contains("Choose"));
}

TEST_F(LaunchFlowTest, AnArchiveEntryThatIsNoClassIsRefusedNamingTheArchiveAndEntry) {
  // A one-mebibyte deflated entry of zeros under the manifest's class name, so its first bytes are
  // not a class file's magic number.
  WriteBytes(Path("app.jar"),
             ZipBuilder()
                 .Add("META-INF/MANIFEST.MF", "Main-Class: App\r\n")
                 .Add("App.class", std::string(1 << 20, '\0'), ZipBuilder::Method::kDeflated)
                 .Build());
  // EBadMagicNumber escapes Launch instead of becoming an exit code, and its message is prefixed
  // with the archive and the entry.
  try {
    LaunchWith({"-q", "app.jar"});
    ADD_FAILURE() << "no error";
  } catch (const EBadMagicNumber& error) {
    EXPECT_EQ(error.Message(), "app.jar: entry App.class: Bad magic number.");
  }
}

TEST_F(LaunchFlowTest, AClassEntryIsReadAsFarAsItTakesThenCheckedToItsEnd) {
  const auto app = MinimalClassFile("App", true);
  const std::string class_bytes(app.begin(), app.end());
  // A class file's magic number followed by 64 MiB of zeros, its CRC-32
  // wrong: the class fails at its first index, long before the end where
  // the CRC-32 would be checked; the reader's message names the archive and
  // the entry.
  ZipBuilder::Entry bomb =
      ZipBuilder::MakeEntry("App.class", class_bytes.substr(0, 4) + std::string(64 << 20, '\0'),
                            ZipBuilder::Method::kDeflated);
  // Flipping one bit makes the stored CRC-32 wrong while the data stays as MakeEntry built it.
  bomb.crc ^= 1;
  // A whole class with bytes after it: its CRC-32 is still checked.
  ZipBuilder::Entry damaged =
      ZipBuilder::MakeEntry("App.class", class_bytes + "trailing", ZipBuilder::Method::kDeflated);
  damaged.crc ^= 1;
  // A class that says it is larger than any a VM accepts.
  ZipBuilder::Entry oversized =
      ZipBuilder::MakeEntry("App.class", class_bytes, ZipBuilder::Method::kDeflated);
  // Set after MakeEntry, so the data stays small while the entry claims 0xFFFFFFFE bytes; the
  // refusal comes from the declared size alone.
  oversized.uncompressed_size = 0xFFFFFFFE;
  const struct {
    const char* what;
    ZipBuilder::Entry entry;
    const char* message_start;
  } cases[] = {
      {"no class after the magic number", bomb,
       "app.jar: entry App.class: bad constant pool index 0 at byte 12"},
      {"a class, then a wrong CRC-32", damaged, "app.jar: entry App.class: CRC-32 of the data is"},
      {"a class of 4 GiB", oversized,
       "app.jar: entry App.class: 4294967294 bytes, larger than any class a Java VM accepts"},
  };
  // Each case rewrites app.jar in place; only the start of each message is compared, since the CRC
  // text continues with the values found.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(
        Path("app.jar"),
        ZipBuilder().Add("META-INF/MANIFEST.MF", "Main-Class: App\r\n").Add(c.entry).Build());
    try {
      LaunchWith({"-q", "app.jar"});
      ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
      EXPECT_TRUE(error.Message().starts_with(c.message_start)) << error.Message();
    }
  }
}

// A .java target runs the class loader class instead; its arguments are the class name from the
// package line, the package root with a trailing delimiter, then the program's own, and -1 sets
// PreferJava11.
TEST_F(LaunchFlowTest, ASourceFileGoesToTheClassLoaderWithItsRoot) {
  fs::create_directories(Path("src/com/acme"));
  // The file holds only its package line, which puts the root two directories up, at src.
  WriteBytes(Path("src/com/acme/App.java"), {'p', 'a', 'c', 'k', 'a', 'g', 'e', ' ', 'c', 'o', 'm',
                                             '.', 'a', 'c', 'm', 'e', ';', '\n'});
  EXPECT_EQ(LaunchWith({"-q", "-1", Path("src/com/acme/App.java"), "x"}), 0);
  EXPECT_EQ(java_.RanClasses, StringList{kClassLoaderClassName});
  EXPECT_EQ(java_.LastArgs,
            (StringList{"com.acme.App", IncludeTrailingDelimiter(Path("src")), "x"}));
  EXPECT_TRUE(java_.Preferences.PreferJava11);
}

// When the runtime lacks the class loader class, the launch runs the source's base name as a class
// and still ends with 0.
TEST_F(LaunchFlowTest, ASourceFileWithoutTheClassLoaderIsRetriedAsAClass) {
  WriteBytes(Path("Hello.java"), {});
  java_.Runs[kClassLoaderClassName] = Run::kClassNotFound;
  EXPECT_EQ(LaunchWith({"-q", "Hello.java"}), 0);
  EXPECT_EQ(java_.RanClasses, (StringList{kClassLoaderClassName, "Hello"}));
}

// The source's run has created the VM: the class of its name runs there,
// with the options and class path it was given once, and no second choice
// of a runtime that could no longer take effect.
TEST_F(LaunchFlowTest, ASourceRetriedAsAClassKeepsItsRuntimeAndOptions) {
  WriteBytes(Path("Hello.java"), {});
  WriteClass("Hello.class", "Hello", true);
  java_.Runs[kClassLoaderClassName] = Run::kClassNotFound;
  // The retry reuses the VM the source's run created, so -verbose and "list lib" each reach it
  // once and the runtime is chosen once.
  EXPECT_EQ(LaunchWith({"-q", "-verbose", "-cp", "lib", "Hello.java"}), 0);
  EXPECT_EQ(java_.RanClasses, (StringList{kClassLoaderClassName, "Hello"}));
  EXPECT_EQ(java_.Options, StringList{"-verbose"});
  EXPECT_EQ(std::count(java_.ClassPath.begin(), java_.ClassPath.end(), "list lib"), 1);
  EXPECT_EQ(java_.Choices, 1);
}

TEST_F(LaunchFlowTest, ThePauseAskedForEndsEveryLaunchAndASystemExit) {
  const std::string file = WriteClass("App.class", "App", true);
  // The pause on VM exit is process-wide, so it is cleared first to make the hook depend on this
  // test's launches alone.
  SetPauseOnVMExit(false);
  // -p sets the pause of TExitStatus whether main returns (0), throws (1) or nothing is launched
  // and only the usage shows.
  EXPECT_EQ(LaunchToEnd({"-q", "-p", file}), (TExitStatus{0, true}));
  java_.Runs["App"] = Run::kThrows;
  EXPECT_EQ(LaunchToEnd({"-q", "-p", file}), (TExitStatus{1, true}));
  EXPECT_EQ(LaunchToEnd({"-q", "-p"}), (TExitStatus{0, true}));
  // The VM's exit hook pauses as the command line said before the program ran.
  const auto exit_through_hook = [this] {
    // The hook runs in the child process of EXPECT_EXIT, and a StderrConsole sends its prompt to
    // standard error, where the death test matches.
    StderrConsole shown;
    SetConsoleForTesting(&shown);
    java_.ExitHook(5);
  };
  EXPECT_EXIT(exit_through_hook(), testing::ExitedWithCode(5), "^Press Enter to Continue...\n$");
  // App still throws from the earlier setting, hence 1; this launch without -p turns the hook's
  // pause off, so the exit that follows prints nothing.
  EXPECT_EQ(LaunchToEnd({"-q", file}), (TExitStatus{1, false}));
  EXPECT_EXIT(exit_through_hook(), testing::ExitedWithCode(5), "^$");
}

// A class or source in the default package runs in its own directory, where
// the archives beside it are found; one in a package leaves the current
// directory as it was.
TEST_F(LaunchFlowTest, TheDefaultPackageRunsInItsOwnDirectory) {
  const std::string start = GetCurrentDir();
  // A class in a package leaves the directory unchanged.
  EXPECT_EQ(LaunchWith({"-q", WriteClass("pkg/com/acme/App.class", "com/acme/App", true)}), 0);
  EXPECT_EQ(GetCurrentDir(), start);
  EXPECT_EQ(LaunchWith({"-q", WriteClass("plain/App.class", "App", true)}), 0);
  EXPECT_EQ(GetCurrentDir(), Path("plain"));
  fs::create_directories(Path("scripts"));
  WriteBytes(Path("scripts/Hello.java"), {});
  // The source in the default package also switches into its own directory, so the root passed to
  // the class loader is ".".
  EXPECT_EQ(LaunchWith({"-q", Path("scripts/Hello.java")}), 0);
  EXPECT_EQ(GetCurrentDir(), Path("scripts"));
  EXPECT_EQ(java_.LastArgs, (StringList{"Hello", "."}));
}

// com/acme/App written under tmp/ does not sit under com/acme, so no package root exists and
// Launch raises EClasspathException instead of returning an exit code.
TEST_F(LaunchFlowTest, AClassOffItsPackagePathRaisesTheClassPathError) {
  const std::string file = WriteClass("tmp/App.class", "com/acme/App", true);
  EXPECT_THROW(LaunchWith({"-q", file}), EClasspathException);
}

// A class file that cannot be read: on a runtime of today the message names
// the file; on the runtimes the tools were first written for it stays as it
// was.
TEST_F(LaunchFlowTest, ADamagedClassFileIsReportedNamingTheFileOnARuntimeOfToday) {
  // Bytes that do not begin with a class file's magic number; Empty.class has no bytes at all, so
  // reading it ends early.
  WriteBytes(Path("Bad.class"), {'n', 'o', 't', ' ', 'a', ' ', 'c', 'l', 'a', 's', 's'});
  WriteBytes(Path("Empty.class"), {});
  const struct {
    const char* file;
    bool modern;
    std::string shown;
  } cases[] = {
      {"Bad.class", false, "Bad magic number."},
      {"Bad.class", true, Path("Bad.class") + ": Bad magic number."},
      {"Empty", true, Path("Empty.class") + ": premature end of file reached"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    console_.Output.clear();
    java_.Modern = c.modern;
    EXPECT_EQ(LaunchWith({"-q", c.file}), 1);
    // Every form follows the kUnexpectedError line, ends with 1 and runs no class.
    EXPECT_EQ(console_.Output, std::string(kUnexpectedError) + "\n" + c.shown + "\n");
    EXPECT_TRUE(java_.RanClasses.empty());
  }
}

// The class file's version says which runtimes can load it; when none
// installed can, no VM is started.
TEST_F(LaunchFlowTest, AClassForANewerJavaThanAnyInstalledIsRefusedBeforeAVMStarts) {
  // Written first to create the path, then rewritten below with its version bytes changed.
  const std::string file = WriteClass("Hello.class", "Hello", true);
  auto bytes = MinimalClassFile("Hello", true);
  bytes[6] = 0;
  bytes[7] = 69;  // the major version: Java 25
  WriteBytes(file, bytes);
  // The fake's installed release; 17 is below the 25 the class needs, so the launch ends with 1
  // and the refusal line, and 25 is passed on as MinimumRelease.
  java_.Release = 17;
  // The target Hello is resolved to Hello.class in the current directory.
  EXPECT_EQ(LaunchWith({"-q", "Hello"}), 1);
  EXPECT_EQ(java_.Preferences.MinimumRelease, 25);
  EXPECT_EQ(console_.Output,
            "Hello.class needs Java 25 or later (class file version 69); installed: Java 17 in "
            "/fake/java\n");
  EXPECT_TRUE(java_.RanClasses.empty());
  // Raising the installed release to 25 lets the same file run.
  java_.Release = 25;
  EXPECT_EQ(LaunchWith({"-q", "Hello"}), 0);
  EXPECT_EQ(java_.RanClasses, StringList{"Hello"});
}

// A manifest that names a class the archive lacks is named, on a runtime of
// today, before the lines that say no class was found.
TEST_F(LaunchFlowTest, AManifestClassTheArchiveLacksIsNamedOnARuntimeOfToday) {
  // The manifest names a class the archive lacks; only with Modern is a line naming it put before
  // the no-class lines.
  WriteBytes(Path("app.jar"), ZipBuilder()
                                  .Add("META-INF/MANIFEST.MF", "Main-Class: com.acme.Missing\r\n")
                                  .Add("readme.txt", "nothing")
                                  .Build());
  const std::string not_found = Join(NoClassInArchive("app", "app.jar"), "\n") + "\n";
  EXPECT_EQ(LaunchWith({"-q", "app.jar"}), 1);
  EXPECT_EQ(console_.Output, not_found);
  console_.Output.clear();
  java_.Modern = true;
  EXPECT_EQ(LaunchWith({"-q", "app.jar"}), 1);
  EXPECT_EQ(console_.Output,
            "The manifest's Main-Class com.acme.Missing is not in app.jar\n" + not_found);
}

// Both spellings show the banner's first line and the runtime a launch would choose, running
// nothing even with a target; with no runtime installed, -version ends with 1.
TEST_F(LaunchFlowTest, VersionShowsTheLaunchersVersionAndTheRuntimeALaunchWouldUse) {
  for (const char* option : {"-version", "--version"}) {
    console_.Output.clear();
    EXPECT_EQ(LaunchWith({option, "Hello"}), 0);
    EXPECT_EQ(console_.Output,
              std::string(kBannerLine1) + "\nusing the Sun java 1.2 Hotspot VM in: /fake/java\n");
  }
  EXPECT_TRUE(java_.RanClasses.empty());
  java_.Installed = false;
  EXPECT_EQ(LaunchWith({"-version"}), 1);
}

TEST(ReportLaunchFailureTest, AClassPathErrorIsOneLineAnyOtherIsUnexpected) {
  SetHasConsole(true);
  FakeConsole console;
  // EClasspathException shows only its message, while any other exception gets the
  // kUnexpectedError line first; both end with 1 and no pause.
  EXPECT_EQ(ReportLaunchFailure(EClasspathException("off the path")), (TExitStatus{1, false}));
  EXPECT_EQ(ReportLaunchFailure(EFOpenError("cannot open")), (TExitStatus{1, false}));
  EXPECT_EQ(console.Output, "off the path\nUnexpected Error Occurred\ncannot open\n");
}

}  // namespace
}  // namespace tovik
