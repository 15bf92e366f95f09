// A whole tovikp run from command line to exit code, on a fake runtime and a
// fake console: no VM and no process is started.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/messages.h"
#include "jpython/JPython.h"
#include "jpython/jpython_texts.h"
#include "platform/environment.h"
#include "support/scratch_dir.h"
#include "testing/fake_console.h"
#include "testing/fake_java_host.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;
using Run = FakeJavaHost::Run;

class JPythonFlowTest : public testing::Test {
 protected:
  // Every run finds its home through JPYTHON_HOME, which points at a scratch home holding only
  // jython.jar. The two JPython main classes report that they are missing, so each run falls
  // through to org.python.util.jython.
  void SetUp() override {
    SetHasConsole(true);
    saved_home_ = GetEnv("JPYTHON_HOME");
    fs::create_directories(Path("home"));
    std::ofstream(Path("home/jython.jar")) << "";
    SetEnv("JPYTHON_HOME", Path("home"));
    std::ofstream(Path("hello.py")) << "print('hello')\n";
    // Only Jython's main class is there, as in today's installations.
    java_.Runs["org.python.util.jpython"] = Run::kClassNotFound;
    java_.Runs["org.python.core.jpython"] = Run::kClassNotFound;
  }
  // Restores the variable so that later tests see the user's environment.
  void TearDown() override { SetEnv("JPYTHON_HOME", saved_home_); }

  int RunWith(StringList arguments) {
    arguments.insert(arguments.begin(), "tovikp");
    return RunJPython(arguments, java_);
  }
  // A path of the scratch directory as the platform writes it.
  std::string Path(const std::string& relative) const {
    return (dir_.Path() / fs::path(relative).make_preferred()).string();
  }

  test_support::ScratchDir dir_{"tovik_jpython_flow"};
  std::string saved_home_;
  FakeConsole console_;
  FakeJavaHost java_;
};

TEST_F(JPythonFlowTest, AScriptRunsInTheInterpreterWithTheHomeAndItsDirectory) {
  // "hello" resolves to hello.py. -1 sets the runtime preference, -Dx=1 goes to the VM options,
  // and -q keeps the console empty.
  EXPECT_EQ(RunWith({"-q", "-1", "-Dx=1", Path("hello"), "a"}), 0);
  // The main classes are tried in this order, each missing one passing control to the next.
  EXPECT_EQ(java_.RanClasses, (StringList{"org.python.util.jpython", "org.python.core.jpython",
                                          "org.python.util.jython"}));
  EXPECT_EQ(java_.LastArgs, (StringList{Path("hello.py"), "a"}));
  // The script's directory comes before the archive on the class path.
  EXPECT_EQ(java_.ClassPath, (StringList{dir_.Path().string(), Path("home/jython.jar")}));
  EXPECT_EQ(java_.VMOptions().Properties(),
            (StringList{"python.home=" + Path("home"), "install.root=" + Path("home")}));
  EXPECT_EQ(java_.Options, StringList{"-Dx=1"});
  EXPECT_TRUE(java_.Preferences.PreferJava11);
  EXPECT_NE(java_.ExitHook, nullptr);
  EXPECT_EQ(console_.Output, "");
}

// The class path options reach the runtime as the lists they are, before
// the script's directory and the interpreter's archive.
TEST_F(JPythonFlowTest, TheClassPathOptionsReachTheRuntimeAsLists) {
  // Each class path option reaches the runtime as one entry holding its whole list, not split at
  // ':'.
  EXPECT_EQ(RunWith({"-q", "-cp", "a:b", "-classpath", "c", Path("hello")}), 0);
  EXPECT_EQ(java_.ClassPath,
            (StringList{"list a:b", "list c", dir_.Path().string(), Path("home/jython.jar")}));
  EXPECT_TRUE(java_.Options.empty());
}

TEST_F(JPythonFlowTest, TheBannerComesBeforeARunWithoutQuietOrCommand) {
  EXPECT_EQ(RunWith({Path("hello.py")}), 0);
  // The banner's final empty line shows up as a blank line before the run.
  EXPECT_EQ(console_.Output, Join(kJPythonBanner, "\n") + "\n");
}

TEST_F(JPythonFlowTest, AnInterpreterThatThrowsFailsTheRun) {
  java_.Runs["org.python.util.jython"] = Run::kThrows;
  // A main class that throws makes the run end with 1.
  EXPECT_EQ(RunWith({"-c", "raise SystemError"}), 1);
  EXPECT_EQ(java_.LastArgs, (StringList{"-c", "raise SystemError"}));
}

// JPython took the words after -c as one command; Jython, as python does,
// takes the first as the command and the rest as sys.argv[1:].
TEST_F(JPythonFlowTest, TheWordsAfterTheCommandAreItsArgumentsForJython) {
  java_.Runs["org.python.util.jpython"] = Run::kClassNotFound;
  java_.Runs["org.python.core.jpython"] = Run::kClassNotFound;
  EXPECT_EQ(RunWith({"-c", "import sys; print sys.argv", "x", "y z"}), 0);
  EXPECT_EQ(java_.LastArgs, (StringList{"-c", "import sys; print sys.argv", "x", "y z"}));
  java_.Runs.clear();
  // With the map cleared, the first main class runs. It receives the words after -c joined into
  // one command, each with a leading space: "print" and "1" become " print 1".
  EXPECT_EQ(RunWith({"-c", "print", "1"}), 0);
  EXPECT_EQ(java_.RanClasses.back(), "org.python.util.jpython");
  EXPECT_EQ(java_.LastArgs, (StringList{"-c", " print 1"}));
}

TEST_F(JPythonFlowTest, UsageAndAMissingScriptEndBeforeTheRuntimeIsChosen) {
  EXPECT_EQ(RunWith({"-?"}), 0);
  // Usage returns 0 and starts with the banner's first line.
  EXPECT_EQ(console_.Output.rfind(kJPythonBanner[0], 0), 0u);
  console_.Output.clear();
  EXPECT_EQ(RunWith({Path("missing")}), 1);
  EXPECT_EQ(console_.Output, ScriptNotFound(Path("missing")) + "\n");
  // Neither usage nor a missing script ever asks the runtime to be chosen.
  EXPECT_FALSE(java_.Calls.contains("Choose"));
}

TEST_F(JPythonFlowTest, WithoutTheVariableTheSearchFindsTheHomeOrSaysWhereItLooked) {
  // An empty variable counts as unset, so the search given here decides the home.
  SetEnv("JPYTHON_HOME", "");
  fs::create_directories(Path("share/jython"));
  TJPythonSearch search;
  search.Roots = {Path("roots") + "/"};
  search.Archives = {{Path("share/jython"), Path("home/jython.jar")}};
  EXPECT_EQ(RunJPython({"tovikp", "-q", Path("hello.py")}, java_, search), 0);
  EXPECT_EQ(java_.ClassPath, (StringList{dir_.Path().string(), Path("home/jython.jar")}));
  // The fixed archive's home exists, so both properties name it rather than the archive's
  // directory.
  EXPECT_EQ(java_.VMOptions().Properties(), (StringList{"python.home=" + Path("share/jython"),
                                                        "install.root=" + Path("share/jython")}));

  search.Archives = {{Path("share/jython"), Path("nowhere/jython.jar")}};
  // With no archive found, the run fails with 1 and prints where the search looked.
  EXPECT_EQ(RunJPython({"tovikp", "-q", Path("hello.py")}, java_, search), 1);
  EXPECT_EQ(console_.Output, Join(NoJPythonHome(DescribeJPythonSearch(search)), "\n") + "\n");
  EXPECT_EQ(Split(console_.Output, '\n')[2],
            "  " + Path("roots") + "/jpython*, " + Path("roots") + "/jython*");
}

TEST(ReportJPythonFailureTest, ShowsTheMessageAsOneLine) {
  FakeConsole console;
  SetHasConsole(true);
  // The message is printed as one line and the exit code is 1.
  EXPECT_EQ(ReportJPythonFailure(Exception("Java 2 runtime not found")), 1);
  EXPECT_EQ(console.Output, "Java 2 runtime not found\n");
}

}  // namespace
}  // namespace tovik
