#include "jpython/JPython.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_dir.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

struct ParseCase {
  StringList arguments;  // after the program path
  StringList options;
  std::string script;
  StringList script_args;
  StringList vm_options;
  bool command;
  bool quiet;
};

class ParseJPythonArgumentsTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseJPythonArgumentsTest, SplitsInterpreterAndVMOptionsScriptAndItsArguments) {
  const ParseCase& c = GetParam();
  StringList arguments = {"tovikp"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const JPythonArguments parsed = ParseJPythonArguments(arguments);
  EXPECT_EQ(parsed.JPythonOptions, c.options);
  EXPECT_EQ(parsed.Script, c.script);
  EXPECT_EQ(parsed.ScriptArgs, c.script_args);
  EXPECT_EQ(parsed.VmOptions, c.vm_options);
  EXPECT_EQ(parsed.Command, c.command);
  EXPECT_EQ(parsed.Quiet, c.quiet);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseJPythonArgumentsTest,
    testing::Values(
        ParseCase{{}, {}, "", {}, {}, false, false},
        ParseCase{{"-q", "hello"}, {}, "hello", {}, {}, false, true},
        ParseCase{{"-i", "demo.py", "a", "-q"}, {"-i"}, "demo.py", {"a", "-q"}, {}, false, false},
        ParseCase{{"-S", "-X", "d.py"}, {"-i", "-i"}, "d.py", {}, {}, false, false},
        ParseCase{{"-c", "print", "1"}, {"-c", " print 1"}, "", {}, {}, true, false},
        ParseCase{{"-c"}, {}, "", {}, {"-c"}, false, false},
        ParseCase{{"-cp"}, {}, "", {}, {"-cp"}, false, false},
        ParseCase{{"-CLASSPATH", "A:B", "s"}, {}, "s", {}, {"-classpath A:B"}, false, false},
        ParseCase{{"/q"}, {}, "/q", {}, {}, false, false},
        ParseCase{{"-m", "-2", "-p", "-DName=Value", "s"},
                  {},
                  "s",
                  {},
                  {"-m", "-p", "-dname=value"},
                  false,
                  false},
        ParseCase{{"-QUIET", "s"}, {}, "s", {}, {}, false, true}));

TEST(ParseJPythonArgumentsTest, UsageOnlyAsTheFirstArgument) {
  EXPECT_TRUE(ParseJPythonArguments({"tovikp", "-?"}).ShowUsage);
  EXPECT_TRUE(ParseJPythonArguments({"tovikp", "/?"}).ShowUsage);
  EXPECT_FALSE(ParseJPythonArguments({"tovikp", "-q", "-?"}).ShowUsage);
}

TEST(ParseJPythonArgumentsTest, JavaPreferencesAreSettingsOfTheValue) {
  const TRuntimePreferences preferences =
      ParseJPythonArguments({"tovikp", "-1", "-classic"}).Runtime;
  EXPECT_TRUE(preferences.PreferJava11);
  EXPECT_TRUE(preferences.UseClassicVM);
  EXPECT_FALSE(ParseJPythonArguments({"tovikp", "-1", "-2"}).Runtime.PreferJava11);
}

class FindJPythonHomeTest : public testing::Test {
 protected:
  std::string Root(const std::string& name) {
    fs::create_directories(scratch_.Path() / name);
    return (scratch_.Path() / name).string() + "/";
  }
  void Install(const std::string& root, const std::string& dir, const std::string& archive) {
    fs::create_directories(fs::path(root) / dir);
    if (!archive.empty()) std::ofstream(fs::path(root) / dir / archive) << "";
  }
  test_support::ScratchDir scratch_{"tovik_jpython"};
};

TEST_F(FindJPythonHomeTest, TakesTheFirstRootWithADirectoryHoldingTheArchive) {
  const std::string first = Root("first"), second = Root("second");
  Install(first, "jpython-empty", "");
  Install(first, "jpythonfile", "");
  std::ofstream(first + "jpython.jar") << "";  // a file, not a directory
  Install(second, "jython2.7", "jython.jar");
  std::string home = "unchanged";
  FindJPythonHome(home, {first, second});
  EXPECT_EQ(home, second + "jython2.7");

  Install(first, "jpython11", "jpython.jar");
  FindJPythonHome(home, {first, second});
  EXPECT_EQ(home, first + "jpython11");
}

TEST_F(FindJPythonHomeTest, LeavesTheHomeAloneWhenNothingIsInstalled) {
  std::string home = "unchanged";
  FindJPythonHome(home, {Root("empty"), Root("nowhere") + "missing/"});
  EXPECT_EQ(home, "unchanged");
}

TEST_F(FindJPythonHomeTest, ArchivePrefersTheOldNameAndFallsBackToIt) {
  const std::string root = Root("homes");
  Install(root, "both", "jython.jar");
  Install(root, "both", "jpython.jar");
  Install(root, "new", "jython.jar");
  EXPECT_EQ(JPythonArchive(root + "both"), root + "both/jpython.jar");
  EXPECT_EQ(JPythonArchive(root + "new/"), root + "new/jython.jar");
  EXPECT_EQ(JPythonArchive(root + "none"), root + "none/jpython.jar");
}

}  // namespace
}  // namespace tovik
