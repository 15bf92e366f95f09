// The JPython launcher on a stand-in interpreter built here, and on the
// machine's Jython.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/java_workspace.h"
#include "support/process.h"
#include "support/requirement.h"

namespace tovik::test_support {
namespace {

namespace fs = std::filesystem;

// Prints what it was given; an argument exit=N ends the process with N.
constexpr char kStandIn[] = R"java(package org.python.util;
public class jpython {
  public static void main(String[] args) {
    for (String arg : args) System.out.println("arg[" + arg + "]");
    System.out.println("python.home=" + System.getProperty("python.home"));
    System.out.println("install.root=" + System.getProperty("install.root"));
    System.out.println("cp=" + System.getProperty("java.class.path"));
    for (String arg : args) {
      if (arg.startsWith("exit=")) System.exit(Integer.parseInt(arg.substring(5)));
    }
  }
}
)java";

constexpr char kBannerFirstLine[] = "Tovik Windows Launcher for JPython, version 0.51";

class JPythonTest : public ::testing::Test {
 protected:
  // The source sits under org/python/util so that the compiled class is org.python.util.jpython.
  // No main class is passed to Jar, so the launcher has to name the class itself. hello.py lies in
  // the working directory, and demo.py is reached from there as ../scripts/demo.py.
  void SetUp() override {
    ws_.Write("build/org/python/util/jpython.java", kStandIn);
    ws_.Compile({"build/org/python/util/jpython.java"}, "build");
    ws_.Jar("home/jpython.jar", "build", {"org/python/util/jpython.class"});
    ws_.Write("work/hello.py", "print 'hello'\n");
    ws_.Write("scripts/demo.py", "print 'demo'\n");
  }
  ProcessResult Tovikp(const std::vector<std::string>& args, const std::string& home) const {
    return RunProcess(
        ToolPath("tovikp"), args, "",
        {.dir = ws_.Path("work"), .env = {{"JPYTHON_HOME", home}, {"CLASSPATH", ""}}});
  }
  // The stand-in's report of its arguments, properties and class path.
  std::vector<std::string> Report(const std::vector<std::string>& args) const {
    std::vector<std::string> lines;
    for (const auto& arg : args) lines.push_back("arg[" + arg + "]");
    lines.push_back("python.home=" + ws_.Path("home"));
    lines.push_back("install.root=" + ws_.Path("home"));
    return lines;
  }
  // The lines before the class path line, and that line's entries.
  static std::pair<std::vector<std::string>, std::string> Split(const std::string& out) {
    auto lines = Lines(out);
    EXPECT_FALSE(lines.empty());
    // EXPECT_FALSE records the failure but does not stop the test. Without this guard, back()
    // would run on an empty vector.
    if (lines.empty()) return {};
    const std::string class_path = lines.back();
    lines.pop_back();
    return {lines, class_path};
  }

  JavaWorkspace ws_;
};

// The bare name hello becomes hello.py and is the interpreter's only argument, since -q is not
// passed on. The class path starts with the archive and then the script's directory, work.
// rfind(prefix, 0) == 0 is a starts-with test.
TEST_F(JPythonTest, QuietScriptRunsWithTheScriptAloneAndTheHomeAsProperties) {
  const ProcessResult result = Tovikp({"-q", "hello"}, ws_.Path("home"));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const auto [lines, class_path] = Split(result.out);
  EXPECT_EQ(lines, Report({"hello.py"}));
  EXPECT_EQ(class_path.rfind("cp=" + ws_.Path("home/jpython.jar") + ":" + ws_.Path("work"), 0), 0u)
      << class_path;
}

// With -i the banner appears, and the interpreter gets every word as typed, including -i and the
// relative path. The second class path entry is the script's directory, scripts, not the working
// directory.
TEST_F(JPythonTest, InteractiveScriptGetsItsArgumentsAndItsDirectoryOnTheClassPath) {
  const ProcessResult result = Tovikp({"-i", "../scripts/demo.py", "a", "b"}, ws_.Path("home"));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  auto [lines, class_path] = Split(result.out);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], kBannerFirstLine);
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()),
            Report({"-i", "../scripts/demo.py", "a", "b"}));
  EXPECT_EQ(class_path.rfind("cp=" + ws_.Path("home/jpython.jar") + ":" + ws_.Path("scripts"), 0),
            0u)
      << class_path;
}

// The words after -c are joined into one argument with a leading space: "print" and "1" become "
// print 1". Nothing precedes the report, so no banner was printed.
TEST_F(JPythonTest, CommandTakesTheRestOfTheLineWithoutBanner) {
  const ProcessResult result = Tovikp({"-c", "print", "1"}, ws_.Path("home"));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Split(result.out).first, Report({"-c", " print 1"}));
}

// With these words the interpreter gets no arguments at all, the report holding only the two
// property lines, and the banner is still printed.
TEST_F(JPythonTest, ClassPathOptionAsLastArgumentStartsTheInterpreterWithNoArguments) {
  const ProcessResult result = Tovikp({"-cp", "-m", "-2", "-p"}, ws_.Path("home"));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const auto lines = Split(result.out).first;
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], kBannerFirstLine);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()), Report({}));
}

// -m, -2 and -p are taken by the launcher, so only the script and its argument x reach the
// interpreter.
TEST_F(JPythonTest, LauncherOptionsReachTheVMAndAreIgnoredThere) {
  const ProcessResult result = Tovikp({"-q", "-m", "-2", "-p", "hello.py", "x"}, ws_.Path("home"));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Split(result.out).first, Report({"hello.py", "x"}));
}

// A leading slash marks a path here rather than an option, so /q is looked up as a script. The
// error goes to standard output and the exit code is 1.
TEST_F(JPythonTest, SlashIsNoOptionHereSoSlashQIsAMissingScript) {
  const ProcessResult result = Tovikp({"/q"}, ws_.Path("home"));
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "script /q not found\n");
}

// Exactly 10 lines come out: 4 banner lines, an empty line and 5 usage lines. The trailing word is
// not run, and the exit code is 0.
TEST_F(JPythonTest, QuestionMarkShowsBannerAndUsage) {
  const ProcessResult result = Tovikp({"-?", "ignored"}, ws_.Path("home"));
  EXPECT_EQ(result.exit_code, 0);
  const auto lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 10u) << result.out;
  EXPECT_EQ(lines[0], kBannerFirstLine);
  EXPECT_EQ(
      std::vector<std::string>(lines.begin() + 4, lines.end()),
      (std::vector<std::string>{"", "Usage: tovikp [scriptname] [script args]",
                                "-q          Quiet operation (suppress banner)",
                                "-c          Immediate command (rest of line is command)",
                                "-i          Launch script in interactive mode",
                                "The other regular tovik launcher options are available too."}));
}

TEST_F(JPythonTest, InterpreterExitCodeIsTheProcesssExitCode) {
  const ProcessResult result = Tovikp({"-q", "hello.py", "exit=4"}, ws_.Path("home"));
  EXPECT_EQ(result.exit_code, 4) << result.err;
}

// With JPYTHON_HOME unset, the installation is found under /opt, which a
// mount namespace of the test's own replaces with an empty file system.
TEST_F(JPythonTest, WithoutTheVariableTheHomeIsFoundByTheSearch) {
  // Inside the replaced, empty /opt, the shell command creates /opt/jpython-1.1, copies the
  // archive there and then execs tovikp with -q hello.py. JPYTHON_HOME is empty, so only the
  // search can find the installation.
  const auto result = RunWithEmptyDirectory(
      "/opt", "mkdir /opt/jpython-1.1 && cp \"$1\" /opt/jpython-1.1/ && exec \"$0\" -q hello.py",
      {ToolPath("tovikp"), ws_.Path("home/jpython.jar")},
      {.dir = ws_.Path("work"), .env = {{"JPYTHON_HOME", ""}, {"CLASSPATH", ""}}});
  TOVIK_REQUIRE(result, "a mount namespace");
  EXPECT_EQ(result->exit_code, 0) << result->err;
  const auto lines = Lines(result->out);
  ASSERT_GE(lines.size(), 3u) << result->out;
  EXPECT_EQ(lines[0], "arg[hello.py]");
  // The home found is the directory that holds the copied archive.
  EXPECT_EQ(lines[1], "python.home=/opt/jpython-1.1");
  EXPECT_EQ(lines[2], "install.root=/opt/jpython-1.1");
}

// With JPYTHON_HOME unset and /usr/share hidden, the installation is found
// through the jython program on the PATH: a link to the archive (run as a
// program), or, as Debian has it, a link to an installation's launcher
// script that names the archive.
TEST_F(JPythonTest, WithoutTheVariableAJythonOnThePathLeadsToTheArchive) {
  // The archive is made executable so that the symlink linked/jython can run as a program.
  // installed/bin/jython is a launcher script naming the archive, and debian/jython links to that
  // script.
  const std::string archive = ws_.Path("home/jpython.jar");
  fs::permissions(archive, fs::perms::owner_exec, fs::perm_options::add);
  fs::create_directories(ws_.Path("linked"));
  fs::create_symlink(archive, ws_.Path("linked/jython"));
  ws_.Write("installed/bin/jython", "#!/bin/sh\nexec java -jar " + archive + " \"$@\"\n");
  fs::permissions(ws_.Path("installed/bin/jython"), fs::perms::owner_all);
  fs::create_directories(ws_.Path("debian"));
  fs::create_symlink(ws_.Path("installed/bin/jython"), ws_.Path("debian/jython"));
  const struct {
    const char* bin;
    const char* home;
  } cases[] = {{"linked", "home"}, {"debian", "installed"}};
  // For linked, the expected home is the directory holding the archive. For debian, it is
  // installed, the directory above the bin holding the script that the link leads to.
  for (const auto& c : cases) {
    const auto result =
        RunWithEmptyDirectory("/usr/share", "exec \"$0\" -q hello.py", {ToolPath("tovikp")},
                              {.dir = ws_.Path("work"),
                               .env = {{"JPYTHON_HOME", ""},
                                       {"CLASSPATH", ""},
                                       {"PATH", ws_.Path(c.bin) + ":/usr/bin:/bin"}}});
    TOVIK_REQUIRE(result, "a mount namespace");
    EXPECT_EQ(result->exit_code, 0) << c.bin << result->err;
    const auto lines = Lines(result->out);
    ASSERT_GE(lines.size(), 4u) << c.bin << result->out;
    EXPECT_EQ(lines[1], "python.home=" + ws_.Path(c.home)) << c.bin;
    EXPECT_EQ(lines[3].rfind("cp=" + archive + ":", 0), 0u) << c.bin << lines[3];
  }
}

// Debian's Jython, its archive linked into a home of the test's own.
class JythonTest : public ::testing::Test {
 protected:
  // The test is skipped without Debian's archive. The archive is linked into home so that
  // JPYTHON_HOME=home finds jython.jar there.
  void SetUp() override {
    constexpr char kArchive[] = "/usr/share/java/jython.jar";
    TOVIK_REQUIRE(fs::exists(kArchive), "Jython");
    fs::create_directories(ws_.Path("home"));
    fs::create_symlink(kArchive, ws_.Path("home/jython.jar"));
  }
  ProcessResult Tovikp(const std::vector<std::string>& args) const {
    return RunProcess(ToolPath("tovikp"), args, "",
                      {.dir = ws_.Path(), .env = {{"JPYTHON_HOME", ws_.Path("home")}}});
  }
  JavaWorkspace ws_;
};

// greet becomes greet.py, the words after it become sys.argv[1:], and the script's sys.exit(3)
// becomes the process's exit code.
TEST_F(JythonTest, ScriptPrintsAndChoosesTheExitCode) {
  ws_.Write("greet.py", "import sys\nprint('hello ' + ' '.join(sys.argv[1:]))\nsys.exit(3)\n");
  const ProcessResult result = Tovikp({"-q", "greet", "from", "jython"});
  EXPECT_EQ(result.exit_code, 3) << result.err;
  EXPECT_EQ(result.out, "hello from jython\n");
}

TEST_F(JythonTest, OneLineCommandRuns) {
  const ProcessResult result = Tovikp({"-c", "print(6 * 7)"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "42\n");
}

// Debian's Jython as a fresh machine has it, found without JPYTHON_HOME:
// the archive /usr/share/java/jython.jar, the home /usr/share/jython.
class DebianJythonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TOVIK_REQUIRE(fs::exists("/usr/share/java/jython.jar") && fs::exists("/usr/share/jython"),
                  "Debian's Jython");
  }
  ProcessResult Tovikp(const std::vector<std::string>& args, const std::string& home = "") const {
    return RunProcess(ToolPath("tovikp"), args, "",
                      {.dir = ws_.Path(), .env = {{"JPYTHON_HOME", home}, {"CLASSPATH", ""}}});
  }
  JavaWorkspace ws_;
};

TEST_F(DebianJythonTest, RunsAScriptWithThePropertiesAsTyped) {
  ws_.Write("props.py",
            "import sys\n"
            "from java.lang import System\n"
            "print('MyProp=%s' % System.getProperty('MyProp'))\n"
            "print('myprop=%s' % System.getProperty('myprop'))\n"
            "print('python.home=%s' % System.getProperty('python.home'))\n"
            "print(' '.join(sys.argv))\n");
  // -Q is given alongside -DMyProp=Val. The property keeps its case as typed, so myprop is None.
  // sys.argv[0] is the script file name with .py added, and python.home is Debian's home even
  // though JPYTHON_HOME is empty.
  const ProcessResult result = Tovikp({"-Q", "-DMyProp=Val", "props", "Arg", "B"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "MyProp=Val\nmyprop=None\npython.home=/usr/share/jython\nprops.py Arg B\n");
}

// Pointing JPYTHON_HOME at the home directory, which holds no jar of these names itself, must
// still lead to the archive.
TEST_F(DebianJythonTest, ItsHomeAsJPythonHomeLeadsToItsArchive) {
  const ProcessResult result = Tovikp({"-c", "print(6 * 7)"}, "/usr/share/jython");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "42\n");
}

// The words after -c's command are its sys.argv[1:], with sys.argv[0] the
// "-c", as jython itself passes them.
TEST_F(DebianJythonTest, TheWordsAfterACommandAreItsArgumentsAsJythonGivesThem) {
  // The same words are given to /usr/bin/jython, and its output is the reference for tovikp's
  // output.
  const std::vector<std::string> args = {"-c", "import sys; print(sys.argv)", "x", "y z"};
  const ProcessResult jython =
      RunProcess("/usr/bin/jython", args, "", {.dir = ws_.Path(), .env = {{"CLASSPATH", ""}}});
  const ProcessResult result = Tovikp(args);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "['-c', 'x', 'y z']\n");
  EXPECT_EQ(result.out, jython.out) << jython.err;
}

// An argument file holds the tool's words up to the command; what follows
// the command, in the file or after it, is the command's, as typed.
TEST_F(DebianJythonTest, AnArgumentFileExpandsUpToTheCommand) {
  // The file supplies -q, -c and the command. After the command, @y from the file and @z from the
  // command line stay literal arguments rather than being expanded. A missing file gives one line
  // and exit code 1.
  ws_.Write("py.args", "-q -c 'import sys; print(sys.argv)' x @y\n");
  const ProcessResult result = Tovikp({"@py.args", "@z"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "['-c', 'x', '@y', '@z']\n");
  const ProcessResult missing = Tovikp({"@nope.args"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out + missing.err, "Error: could not open `nope.args'\n");
}

// With /usr/share hidden and a jython on the PATH that leads nowhere, there
// is nothing to find: the message says where the search looked.
TEST(JPythonSearchTest, NoInstallationTellsWhereTheSearchLooked) {
  // bin/jython names a jar that does not exist, so the PATH step finds nothing. With /usr/share
  // hidden, every search place fails and is listed in the message.
  JavaWorkspace ws;
  ws.Write("bin/jython", "#!/bin/sh\nexec java -jar /nowhere/jython.jar \"$@\"\n");
  fs::permissions(ws.Path("bin/jython"), fs::perms::owner_all);
  ws.Write("hello.py", "print('hello')\n");
  const auto result = RunWithEmptyDirectory(
      "/usr/share", "exec \"$0\" -q hello.py", {ToolPath("tovikp")},
      {.dir = ws.Path(),
       .env = {
           {"JPYTHON_HOME", ""}, {"CLASSPATH", ""}, {"PATH", ws.Path("bin") + ":/usr/bin:/bin"}}});
  TOVIK_REQUIRE(result, "a mount namespace");
  EXPECT_EQ(result->exit_code, 1) << result->err;
  EXPECT_EQ(
      Lines(result->out),
      (std::vector<std::string>{
          "Could not find the JPython root directory.",
          "Looked for jpython.jar, jython.jar or a bin/jython that leads to a jar in:",
          "  /jpython*, /jython*", "  /opt/jpython*, /opt/jython*",
          "  /usr/local/jpython*, /usr/local/jython*", "  /usr/share/jpython*, /usr/share/jython*",
          "Looked for the jar of a jython program on the PATH: " + ws.Path("bin/jython") +
              " leads to none",
          "Looked for /usr/share/java/jython.jar", "Set the environment variable JPYTHON_HOME"}));
}

}  // namespace
}  // namespace tovik::test_support
