/*
 * Tests the launcher's command-line parsing and its search for an installation. A parameterized
 * suite puts each argument list after a program path that the parser skips, runs it through
 * ParseJPythonArguments and compares every field the parser fills. A table test checks how words
 * are classed when argument files are expanded. The FindJPythonHomeTest fixture builds
 * installations in a scratch directory, writes paths with the platform's own delimiters, and
 * checks the order in which roots, fixed archives and launcher scripts are tried.
 */
#include "jpython/JPython.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/path.h"
#include "support/scratch_dir.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

// One row gives the arguments and each field the parser should produce; class_path defaults to
// empty, so most rows can leave it out.
struct ParseCase {
  StringList arguments;  // after the program path
  StringList options;
  std::string script;
  StringList script_args;
  StringList vm_options;
  bool command;
  bool quiet;
  StringList class_path = {};
};

class ParseJPythonArgumentsTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseJPythonArgumentsTest, SplitsInterpreterAndVMOptionsScriptAndItsArguments) {
  const ParseCase& c = GetParam();
  // The program path goes first because the parser never reads arguments[0].
  StringList arguments = {"tovikp"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const TJPythonArguments parsed = ParseJPythonArguments(arguments);
  EXPECT_EQ(parsed.JPythonOptions, c.options);
  EXPECT_EQ(parsed.Script, c.script);
  EXPECT_EQ(parsed.ScriptArgs, c.script_args);
  EXPECT_EQ(parsed.VmOptions, c.vm_options);
  EXPECT_EQ(parsed.ClassPath, c.class_path);
  EXPECT_EQ(parsed.Command, c.command);
  EXPECT_EQ(parsed.Quiet, c.quiet);
}

// Options match in any case ("-C", "-QUIET"), but what follows -c is copied as typed. "-S" and
// "-X" both become "-i". A lone -c or -cp with nothing after it falls to the VM options. In {"-i",
// "demo.py", "a", "-q"}, the -q after the script is the script's, so Quiet stays false. In {"-q",
// "-C", "x", "-q"}, the second -q is part of the command. "-2" lands in no compared field.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseJPythonArgumentsTest,
    testing::Values(
        ParseCase{{}, {}, "", {}, {}, false, false},
        ParseCase{{"-q", "hello"}, {}, "hello", {}, {}, false, true},
        ParseCase{{"-i", "demo.py", "a", "-q"}, {"-i"}, "demo.py", {"a", "-q"}, {}, false, false},
        ParseCase{{"-S", "-X", "d.py"}, {"-i", "-i"}, "d.py", {}, {}, false, false},
        ParseCase{{"-c", "print", "1"}, {"-c", "print", "1"}, "", {}, {}, true, false},
        ParseCase{{"-q", "-C", "x", "-q"}, {"-c", "x", "-q"}, "", {}, {}, true, true},
        ParseCase{{"-c"}, {}, "", {}, {"-c"}, false, false},
        ParseCase{{"-cp"}, {}, "", {}, {"-cp"}, false, false},
        ParseCase{
            {"-CLASSPATH", "A:B", "-cp", "C", "s"}, {}, "s", {}, {}, false, false, {"A:B", "C"}},
        ParseCase{{"/q"}, {}, "/q", {}, {}, false, false},
        // What an option carries keeps the user's case.
        ParseCase{{"-m", "-2", "-p", "-DMyProp=Val", "-dLower=Case", "-MX64M", "s"},
                  {},
                  "s",
                  {},
                  {"-m", "-p", "-DMyProp=Val", "-dLower=Case", "-MX64M"},
                  false,
                  false},
        ParseCase{{"-QUIET", "s"}, {}, "s", {}, {}, false, true}));

// Argument files expand up to the script or -c's command; what follows is
// the script's, as typed.
TEST(JPythonWordRoleTest, TheScriptAndTheCommandEndTheToolsWords) {
  // "-c" is kTargetFollows because the word after it is the command, which ends the tool's words;
  // even an empty word counts as an option.
  const std::pair<const char*, TWordRole> rows[] = {{"-q", TWordRole::kOption},
                                                    {"-Dx=1", TWordRole::kOption},
                                                    {"-cp", TWordRole::kOptionWithValue},
                                                    {"-CLASSPATH", TWordRole::kOptionWithValue},
                                                    {"-c", TWordRole::kTargetFollows},
                                                    {"hello.py", TWordRole::kTarget},
                                                    {"", TWordRole::kOption}};
  // Streaming the word names the failing row in the test output.
  for (const auto& [word, role] : rows) EXPECT_EQ(JPythonWordRole(word), role) << word;
}

TEST(ParseJPythonArgumentsTest, UsageOnlyAsTheFirstArgument) {
  EXPECT_TRUE(ParseJPythonArguments({"tovikp", "-?"}).ShowUsage);
  EXPECT_TRUE(ParseJPythonArguments({"tovikp", "/?"}).ShowUsage);
  // The usage request counts only as the first argument: after -q, "-?" asks for nothing.
  EXPECT_FALSE(ParseJPythonArguments({"tovikp", "-q", "-?"}).ShowUsage);
  for (const char* help : {"-h", "--help", "-help"}) {
    EXPECT_TRUE(ParseJPythonArguments({"tovikp", help}).ShowUsage) << help;
  }
}

TEST(ParseJPythonArgumentsTest, JavaPreferencesAreSettingsOfTheValue) {
  const TRuntimePreferences preferences =
      ParseJPythonArguments({"tovikp", "-1", "-classic"}).Runtime;
  EXPECT_TRUE(preferences.PreferJava11);
  EXPECT_TRUE(preferences.UseClassicVM);
  // A later "-2" clears what "-1" set, so the last of the two wins.
  EXPECT_FALSE(ParseJPythonArguments({"tovikp", "-1", "-2"}).Runtime.PreferJava11);
}

class FindJPythonHomeTest : public testing::Test {
 protected:
  // The root's path as the platform writes it, with a trailing delimiter.
  std::string Root(const std::string& name) {
    fs::create_directories(scratch_.Path() / name);
    // Search roots must end in a delimiter, so the returned root carries one.
    return IncludeTrailingDelimiter((scratch_.Path() / name).make_preferred().string());
  }
  // A path below the root, its '/' written as the platform writes them.
  static std::string In(const std::string& root, const std::string& relative) {
    return root + fs::path(relative).make_preferred().string();
  }
  void Install(const std::string& root, const std::string& dir, const std::string& archive) {
    fs::create_directories(fs::path(root) / dir);
    // An empty file is enough for these searches, which only look for the archive's presence.
    if (!archive.empty()) std::ofstream(fs::path(root) / dir / archive) << "";
  }
  test_support::ScratchDir scratch_{"tovik_jpython"};
};

TEST_F(FindJPythonHomeTest, TakesTheFirstRootWithADirectoryHoldingTheArchive) {
  // The first root holds a directory with no archive, a file whose name starts with jpython, and a
  // jpython.jar that is a plain file, so none of them counts and the second root wins.
  const std::string first = Root("first"), second = Root("second");
  Install(first, "jpython-empty", "");
  Install(first, "jpythonfile", "");
  std::ofstream(first + "jpython.jar") << "";  // a file, not a directory
  Install(second, "jython2.7", "jython.jar");
  std::string home = "unchanged";
  FindJPythonHome(home, {first, second});
  EXPECT_EQ(home, second + "jython2.7");

  Install(first, "jpython11", "jpython.jar");
  // Once the first root holds a real installation it wins, because roots are tried in order.
  FindJPythonHome(home, {first, second});
  EXPECT_EQ(home, first + "jpython11");
}

TEST_F(FindJPythonHomeTest, LeavesTheHomeAloneWhenNothingIsInstalled) {
  std::string home = "unchanged";
  // A root that does not exist is passed over without error, and the home keeps its value.
  FindJPythonHome(home, {Root("empty"), Root("nowhere") + "missing/"});
  EXPECT_EQ(home, "unchanged");
}

// A launcher script as Debian's: it names the archive by its absolute path.
std::string LauncherScript(const std::string& archive) {
  // The script finds its home from its own path at run time but names the archive as a fixed
  // absolute path; that written path is what JPythonProgramArchive picks up.
  return "#!/bin/sh\njython_home=\"$(dirname \"$(dirname \"$(readlink -f \"$0\")\")\")\"\n"
         "exec java -jar " +
         archive + " \\\n  -Dpython.home=\"$jython_home\" \"$@\"\n";
}

TEST_F(FindJPythonHomeTest, ALauncherLeadsToTheArchiveItNames) {
  // Skipped on Windows, where the launcher is not a shell script naming a POSIX path.
  if constexpr (kNativeStyle == TPathStyle::kWindows) {
    GTEST_SKIP() << "Debian's launcher is a shell script that names the archive by its POSIX "
                    "path; a Windows Jython's launcher is jython.exe, its archive above bin";
  }
  const std::string root = Root("launchers");
  Install(root, "java", "jython.jar");
  const std::string archive = root + "java/jython.jar";
  Install(root, "debian/bin", "");
  std::ofstream(root + "debian/bin/jython") << LauncherScript(archive);
  const auto debian = JPythonProgramArchive(root + "debian/bin/jython");
  ASSERT_TRUE(debian);
  // The home is the directory above bin, not the directory of the archive.
  EXPECT_EQ(debian->Home, root + "debian");
  EXPECT_EQ(debian->Archive, archive);
  // The home holds no archive of its own: its launcher leads to one.
  EXPECT_TRUE(IsJPythonInstallation(root + "debian"));
  // The home counts as an installation only through its launcher, and its archive is the one the
  // launcher names.
  EXPECT_EQ(JPythonArchive(root + "debian"), archive);
}

TEST_F(FindJPythonHomeTest, ALauncherLeadsToTheArchiveOfItsInstallation) {
  const std::string root = Root("launchers");
  // An installer's layout: the archive in the directory above bin.
  Install(root, "jython2.7/bin", "");
  Install(root, "jython2.7", "jython.jar");
  // The script names its jar only through a variable, so the archive must come from the
  // installation above bin.
  std::ofstream(In(root, "jython2.7/bin/jython")) << "#!/bin/sh\nexec java -jar \"$HOME/x.jar\"\n";
  const auto installed = JPythonProgramArchive(In(root, "jython2.7/bin/jython"));
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->Home, In(root, "jython2.7"));
  EXPECT_EQ(installed->Archive, In(root, "jython2.7/jython.jar"));

  // A launcher that is the archive itself.
  Install(root, "java", "jython.jar");
  const std::string archive = In(root, "java/jython.jar");
  // A program that is itself an archive is its own archive.
  EXPECT_EQ(JPythonProgramArchive(archive)->Archive, archive);

  Install(root, "none/bin", "");
  std::ofstream(In(root, "none/bin/jython")) << "#!/bin/sh\nexec java -jar /nowhere/jython.jar\n";
  // The named absolute jar does not exist, so this launcher leads to nothing, and its directory is
  // not an installation either.
  EXPECT_FALSE(JPythonProgramArchive(In(root, "none/bin/jython")));
  EXPECT_FALSE(IsJPythonInstallation(In(root, "none")));
  EXPECT_FALSE(JPythonProgramArchive(In(root, "missing")));
}

TEST_F(FindJPythonHomeTest, FixedArchivesComeAfterTheRootsWithTheirHomeWhenItExists) {
  const std::string root = Root("fixed");
  Install(root, "java", "jython.jar");
  Install(root, "share/jython", "");
  TJPythonSearch search;
  search.Roots = {Root("emptyroot")};
  // The first fixed archive is missing and is skipped; the second one's home exists, so that home
  // is used.
  search.Archives = {{root + "share/gone", root + "java/missing.jar"},
                     {root + "share/jython", root + "java/jython.jar"}};
  auto found = FindJPythonInstallation(search);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Home, root + "share/jython");
  EXPECT_EQ(found->Archive, root + "java/jython.jar");

  search.Archives = {{root + "share/gone", root + "java/jython.jar"}};
  // When the paired home is missing, the home becomes the archive's own directory, written without
  // a trailing delimiter.
  EXPECT_EQ(FindJPythonInstallation(search)->Home, root + "java");

  Install(search.Roots[0], "jython-2.7", "jython.jar");
  // Once a root yields an installation, it comes before every fixed archive.
  EXPECT_EQ(FindJPythonInstallation(search)->Home, search.Roots[0] + "jython-2.7");
}

TEST_F(FindJPythonHomeTest, TheMessageTellsWhereTheSearchLooked) {
  TJPythonSearch search;
  search.Roots = {"/", "/opt/"};
  search.Archives = {{"/usr/share/jython", "/usr/share/java/jython.jar"}};
  // Each root gives one line with its two name patterns, indented two spaces, and each fixed
  // archive gives a line of its own. ProgramOnPath is false here, so no PATH line appears.
  EXPECT_EQ(
      DescribeJPythonSearch(search),
      (StringList{"Looked for jpython.jar, jython.jar or a bin/jython that leads to a jar in:",
                  "  /jpython*, /jython*", "  /opt/jpython*, /opt/jython*",
                  "Looked for /usr/share/java/jython.jar"}));
  // An empty search gives no lines at all.
  EXPECT_TRUE(DescribeJPythonSearch({}).empty());
}

TEST_F(FindJPythonHomeTest, ArchivePrefersTheOldNameAndFallsBackToIt) {
  const std::string root = Root("homes");
  Install(root, "both", "jython.jar");
  Install(root, "both", "jpython.jar");
  Install(root, "new", "jython.jar");
  // With both archives present, jpython.jar wins.
  EXPECT_EQ(JPythonArchive(root + "both"), In(root, "both/jpython.jar"));
  // A home given with a trailing delimiter still yields a single delimiter before the archive
  // name.
  EXPECT_EQ(JPythonArchive(In(root, "new/")), In(root, "new/jython.jar"));
  // With no archive in the home, the result is still home's jpython.jar path.
  EXPECT_EQ(JPythonArchive(root + "none"), In(root, "none/jpython.jar"));
}

}  // namespace
}  // namespace tovik
