// The compile utility tovikc run as a user runs it: on the machine's JDK, on
// the stand-in compiler engine, and on the stand-in VM where what the VM was
// given must be seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>
#include <tuple>

#include "support/java_workspace.h"
#include "support/process.h"

namespace tovik::test_support {
namespace {

namespace fs = std::filesystem;
using Env = std::vector<std::pair<std::string, std::string>>;
using Texts = std::vector<std::string>;

// These are the four lines every run prints first; Body checks them and strips them.
const Texts kBanner = {
    "TovikC Java compilation utility, version 0.53",
    "Copyright (c) 1998-2001 the Tovik developers, all rights reserved",
    "Suggestions and feedback are welcome at tovik@quendle.com",
    "",
};
// These lines come before the engine's own output on the engine route; EngineBody puts them first.
const Texts kCredit = {
    "The Jikes compilation engine is (c) 1997-2001 International Business Machines Corp.",
    "For more information about Jikes, please visit the following URL:",
    "https://jikes.sourceforge.net/",
};
// This is what a run prints when no source is newer than its class file.
constexpr char kUpToDate[] = "No files are out of date. (Use -f option to force recompile.)";

std::string Fixture(const std::string& relative) {
  // Fixtures live under the build directory, such as the fixture VM and engine libraries that the
  // environment points at.
  return std::string(TOVIK_BUILD_DIR) + "/tests/fixtures/" + relative;
}

Texts ReadLines(const std::string& path) {
  // A missing file gives an empty list, since the stream fails at once; tests rely on that to see
  // that a program was never started.
  std::ifstream in(path);
  Texts lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The environment with the variable set to the value, replacing it.
Env With(Env env, const std::string& name, const std::string& value) {
  // Every entry of that name is dropped, so the new one is the only one whatever env held.
  std::erase_if(env, [&](const auto& entry) { return entry.first == name; });
  env.emplace_back(name, value);
  return env;
}

Texts Concat(std::initializer_list<Texts> parts) {
  Texts all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class CompileTest : public testing::Test {
 protected:
  ProcessResult Tovikc(const Texts& args, Env env = {}, const std::string& input = "") const {
    // CLASSPATH and JARS_DIR are forced empty, replacing any the caller gave, so the machine's
    // settings add nothing to class paths that tests compare exactly; a test that needs CLASSPATH
    // calls RunProcess itself.
    env = With(With(std::move(env), "CLASSPATH", ""), "JARS_DIR", "");
    // Runs in the workspace, so relative arguments such as src resolve there.
    return RunProcess(ToolPath("tovikc"), args, input, {.dir = ws_.Path(), .env = env});
  }
  // The output after the banner, which every run shows first.
  static Texts Body(const ProcessResult& result) {
    const Texts lines = Lines(result.out);
    EXPECT_GE(lines.size(), kBanner.size()) << result.out;
    // Stops here when the banner is short, so the slices below never pass the end.
    if (lines.size() < kBanner.size()) return {};
    EXPECT_EQ(Texts(lines.begin(), lines.begin() + kBanner.size()), kBanner);
    return Texts(lines.begin() + kBanner.size(), lines.end());
  }
  std::string Source(const std::string& relative, const std::string& package) const {
    // The class is named by the file's stem and gets a package line only when package is given:
    // Source("src/x/Foo.java", "a.b") writes package a.b; public class Foo {}.
    const std::string name = fs::path(relative).stem().string();
    return ws_.Write(relative, (package.empty() ? "" : "package " + package + ";\n") +
                                   "public class " + name + " {}\n");
  }

  // gtest builds a fixture for each test, so each test gets a fresh workspace.
  JavaWorkspace ws_;
};

// Runs on the machine's JDK.
class JdkCompileTest : public CompileTest {
 protected:
  void WriteTree() const {
    // B calls A.one() across packages and C extends B, so the three depend on one another; each
    // sits in the directory that matches its package.
    ws_.Write("src/a/A.java",
              "package a;\npublic class A { public static int one() { return 1; } }\n");
    ws_.Write("src/a/b/B.java", "package a.b;\npublic class B { int x = a.A.one(); }\n");
    ws_.Write("src/a/b/C.java", "package a.b;\npublic class C extends B {}\n");
  }
  fs::file_time_type Age(const std::string& relative) const {
    return fs::last_write_time(ws_.Path(relative));
  }
};

// A first run compiles all three and a second compiles none. Touching B alone compiles one file,
// and -f compiles all again while -v lists the queue.
TEST_F(JdkCompileTest, CompilesWhatIsOutOfDateAndOnlyThat) {
  WriteTree();
  ProcessResult result = Tovikc({"src"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Body(result), Texts{"Compiling 3 file(s)"});
  for (const char* name : {"src/a/A.class", "src/a/b/B.class", "src/a/b/C.class"}) {
    EXPECT_TRUE(fs::exists(ws_.Path(name))) << name;
  }

  result = Tovikc({"src"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Body(result), Texts{kUpToDate});

  // A source saved a millisecond after its class file is out of date.
  const auto c_class_age = Age("src/a/b/C.class");
  // A source whose time is one millisecond past its class file must count as newer.
  fs::last_write_time(ws_.Path("src/a/b/B.java"),
                      Age("src/a/b/B.class") + std::chrono::milliseconds(1));
  // -nojikes takes the javac route.
  result = Tovikc({"-nojikes", "src"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Body(result), Texts{"Compiling 1 file(s)"});
  // B's text is unchanged, so nothing that depends on it is compiled again and C.class keeps its
  // time.
  EXPECT_EQ(Age("src/a/b/C.class"), c_class_age);

  result = Tovikc({"-f", "-v", "src"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const Texts body = Body(result);
  // The seven lines are three queued sources, a blank, the class path, a blank and the count.
  ASSERT_EQ(body.size(), 7u) << result.out;
  EXPECT_EQ(
      Texts(body.begin(), body.begin() + 4),
      (Texts{"Queueing: " + ws_.Path("src/a/A.java"), "Queueing: " + ws_.Path("src/a/b/B.java"),
             "Queueing: " + ws_.Path("src/a/b/C.java"), ""}));
  // Only the start is checked: the class path begins with the source root, and what follows comes
  // from the machine.
  EXPECT_EQ(body[4].rfind("Using Classpath: " + ws_.Path("src") + ":", 0), 0u) << body[4];
  EXPECT_EQ(Texts(body.begin() + 5, body.end()), (Texts{"", "Compiling 3 file(s)"}));
}

TEST_F(JdkCompileTest, OutputDirectoryHoldsAndIsSearchedForTheClassFilesByPackage) {
  WriteTree();
  ProcessResult result = Tovikc({"-d", "out", "src"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Body(result), Texts{"Compiling 3 file(s)"});
  for (const char* name : {"out/a/A.class", "out/a/b/B.class", "out/a/b/C.class"}) {
    EXPECT_TRUE(fs::exists(ws_.Path(name))) << name;
  }
  // With -d, nothing lands beside the sources.
  EXPECT_FALSE(fs::exists(ws_.Path("src/a/A.class")));

  // A source without a package makes its directory the current one; the
  // output directory still means the one the run was started in.
  Source("src/Top.java", "");
  // Only Top is compiled, because the classes of the first run are found in out; this shows out is
  // searched as well as written.
  result = Tovikc({"-d", "out", "src"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Body(result), Texts{"Compiling 1 file(s)"});
  EXPECT_TRUE(fs::exists(ws_.Path("out/Top.class")));

  result = Tovikc({"-d", "out", "src"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Body(result), Texts{kUpToDate});
}

// A class path wildcard stands for the directory's archives, as javac and
// java take it, in the option and in CLASSPATH.
TEST_F(JdkCompileTest, AClassPathWildcardStandsForTheArchivesOfItsDirectory) {
  ws_.Write("libsrc/lib/L.java",
            "package lib; public class L { public static int v() { return 4; } }");
  // L is compiled and packed into jars/l.jar, which only the wildcard can reach.
  ws_.Compile({"libsrc/lib/L.java"}, "libclasses");
  ws_.Jar("jars/l.jar", "libclasses", {"lib/L.class"});
  ws_.Write("src/U.java", "public class U { int v = lib.L.v(); }\n");
  const ProcessResult by_option = Tovikc({"-cp", "jars/*", "src"});
  EXPECT_EQ(by_option.exit_code, 0) << by_option.out << by_option.err;
  // This goes through RunProcess because Tovikc would empty CLASSPATH; -f forces a compile, since
  // the run before left U.class newer than U.java.
  const ProcessResult by_variable = RunProcess(
      ToolPath("tovikc"), {"-f", "src"}, "",
      {.dir = ws_.Path(), .env = {{"CLASSPATH", ws_.Path("jars") + "/*"}, {"JARS_DIR", ""}}});
  EXPECT_EQ(by_variable.exit_code, 0) << by_variable.out << by_variable.err;
  EXPECT_TRUE(fs::exists(ws_.Path("src/U.class")));
}

TEST_F(JdkCompileTest, AClassBesideThePublicOneIsFoundInTheOutputDirectory) {
  // Extra is a second, non-public class in I.java, so K's use of it leads to no Extra.java.
  ws_.Write("src/p/I.java",
            "package p;\npublic class I {}\nclass Extra { static int two() { return 2; } }\n");
  ws_.Write("src/p/K.java", "package p;\nclass K { int x = Extra.two(); }\n");
  ProcessResult result = Tovikc({"-d", "out", "src"});
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(Body(result), Texts{"Compiling 2 file(s)"});

  // Only K is newer; compiling it alone must find Extra.class in out/p.
  fs::last_write_time(ws_.Path("src/p/K.java"), Age("out/p/K.class") + std::chrono::seconds(1));
  result = Tovikc({"-d", "out", "src"});
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(Body(result), Texts{"Compiling 1 file(s)"});
}

TEST_F(JdkCompileTest, CompileErrorsAreTheCompilersAndFailTheRun) {
  ws_.Write("src/Broken.java", "public class Broken { int x = ; }\n");
  // The file is given without its extension, and .java is added.
  const ProcessResult result = Tovikc({"src/Broken"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(Body(result), Texts{"Compiling 1 file(s)"});
  // The error comes from the compiler on standard error and names the source and line.
  EXPECT_NE(result.err.find(ws_.Path("src/Broken.java") + ":1: error:"), std::string::npos)
      << result.err;
  EXPECT_FALSE(fs::exists(ws_.Path("src/Broken.class")));
}

// A runtime whose home passes for a JDK (it has bin/javac) but whose class
// library holds java.base only, as a runtime image built with jlink does.
TEST_F(JdkCompileTest, ARuntimeWithoutTheCompilerClassesFails) {
  const std::string home = ws_.Path("jre");
  // This builds a runtime image of java.base alone, which has no compiler classes.
  const ProcessResult linked =
      RunProcess("/usr/bin/jlink", {"--add-modules", "java.base", "--output", home});
  ASSERT_EQ(linked.exit_code, 0) << linked.err;
  // The javac link makes the image pass for a JDK, so tovikc accepts it and fails only when it
  // loads the compiler class.
  fs::create_symlink(fs::canonical("/usr/bin/javac"), home + "/bin/javac");
  Source("src/A.java", "");

  const ProcessResult result = Tovikc({"src"}, {{"JAVA_HOME", home}});
  EXPECT_EQ(result.exit_code, 1) << result.err;
  // The failure is reported on standard output after the count, with exit code 1.
  EXPECT_EQ(Body(result),
            (Texts{"Compiling 1 file(s)", "Could not find class com.sun.tools.javac.Main"}));
}

// Runs on the stand-in engine and, where the JDK route is taken, on the
// stand-in VM, both in a home of their own so that the class path is known
// exactly: the workspace's source roots and the workspace itself.
class StandInCompileTest : public CompileTest {
 protected:
  StandInCompileTest() {
    // The home's lib/server/libjvm.so is the Java 2 fixture VM, and its empty bin/javac makes it
    // pass for a JDK.
    fs::create_directories(home_ + "/lib/server");
    fs::create_symlink(Fixture("fakevm/java2/bin/classic/libjvm.so"),
                       home_ + "/lib/server/libjvm.so");
    ws_.Write("home/bin/javac", "");
  }
  // result is the exit code the fixture engine gives, and library_dir is the fixture directory
  // searched for the engine library; each fixture writes what it was given to its record file.
  Env EngineEnv(const std::string& result = "0", const std::string& library_dir = "engine") const {
    return {{"JAVA_HOME", home_},
            {"LD_LIBRARY_PATH", Fixture("fake_jikes/" + library_dir)},
            {"TOVIK_FAKEJIKES_RECORD", engine_record_},
            {"TOVIK_FAKEJIKES_RESULT", result},
            {"TOVIK_FAKEVM_RECORD", vm_record_}};
  }
  // The argument vector the engine was called with, null end included; the
  // count it was given must agree with it.
  Texts EngineVector() const {
    Texts lines = ReadLines(engine_record_);
    if (lines.empty()) return lines;
    // The record's first line is the count, then one line per argument, then "(end)" for the null
    // end. For example, program, -classpath, value, source and (end) make six lines with the count
    // line, so argc is 4.
    EXPECT_EQ(lines.front(), "argc " + std::to_string(lines.size() - 2));
    // Drops the count line; the program name stays first.
    lines.erase(lines.begin());
    return lines;
  }
  // The sources the engine was given: what follows the class path.
  Texts EngineSources() const {
    Texts vector = EngineVector();
    const auto class_path = std::find(vector.begin(), vector.end(), "-classpath");
    // The option, its value and (end) must all be present, or there are no sources.
    if (class_path == vector.end() || vector.end() - class_path < 3) return {};
    // Engine options such as +E also follow the class path, so this is used only in runs that give
    // none.
    return Texts(class_path + 2, vector.end() - 1);
  }
  // The engine's first argument is the program's resolved path, so the expected one is resolved
  // too.
  std::string Program() const { return fs::canonical(ToolPath("tovikc")).string(); }
  Texts EngineBody(int count) const {
    // The engine's line counts its arguments after the program name: one source, -classpath and
    // its value make 3.
    return Concat({kCredit, {"fake jikes compiled " + std::to_string(count) + " argument(s)"}});
  }

  // ws_ can be used here because the base class, and so ws_, is built before these members.
  const std::string home_ = ws_.Path("home");
  const std::string engine_record_ = ws_.Path("engine.txt");
  const std::string vm_record_ = ws_.Path("vm.txt");
};

TEST_F(StandInCompileTest,
       TheEngineGetsOptionsClassPathEngineOptionsAndSourcesAndGivesTheExitCode) {
  Source("src/A.java", "");
  Source("src/B.java", "");
  // Options come in mixed forms: /G with a slash, -d with a relative value, -classpath, engine
  // options with +, and --release=8 as one word.
  const ProcessResult result = Tovikc({"+E", "-O", "-d", "out", "/G", "-classpath", "lib", "src",
                                       "+Pall", "-Xdepend", "-encoding", "Latin1", "--release=8"},
                                      EngineEnv("2"));
  // The engine's result, 2, becomes the run's exit code.
  EXPECT_EQ(result.exit_code, 2) << result.err;
  // There are 14 arguments after the program name, as counted in the vector below.
  EXPECT_EQ(Body(result), Concat({{"Compiling 2 file(s)"}, EngineBody(14)}));
  // javac options keep their order, /G becomes -G, and the output directory is made absolute with
  // a trailing slash. The class path is the source root, the output directory, the workspace and
  // then the given lib. The + options and the sources come last.
  EXPECT_EQ(
      EngineVector(),
      (Texts{Program(), "-O", "-d", ws_.Path("out") + "/", "-G", "-Xdepend", "-encoding", "Latin1",
             "--release=8", "-classpath",
             ws_.Path("src") + ":" + ws_.Path("out") + ":" + ws_.Path() + ":" + ws_.Path("lib"),
             "+E", "+Pall", ws_.Path("src/A.java"), ws_.Path("src/B.java"), "(end)"}));
  // There is no VM record because the engine route never starts the VM.
  EXPECT_FALSE(fs::exists(vm_record_));
}

TEST_F(StandInCompileTest, ClassPathAndOutputOptionsWithoutAValue) {
  Source("src/A.java", "");
  // A -classpath with no value after it, last on the line, leaves no user entry, so lib from -cp
  // is gone from the class path too.
  const ProcessResult result = Tovikc({"-cp", "lib", "src/A.java", "-classpath"}, EngineEnv());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(EngineVector(), (Texts{Program(), "-classpath", ws_.Path("src") + ":" + ws_.Path(),
                                   ws_.Path("src/A.java"), "(end)"}));

  // A trailing -d is passed on alone and adds no output directory to the class path.
  const ProcessResult last_d = Tovikc({"src/A.java", "-d"}, EngineEnv());
  EXPECT_EQ(last_d.exit_code, 0) << last_d.err;
  EXPECT_EQ(EngineVector(),
            (Texts{Program(), "-d", "-classpath", ws_.Path("src") + ":" + ws_.Path(),
                   ws_.Path("src/A.java"), "(end)"}));
}

TEST_F(StandInCompileTest, PauseComesBeforeTheExitWithTheEnginesResult) {
  Source("src/A.java", "");
  // -p pauses and the newline on standard input ends the pause; /V asks for the verbose listing.
  const ProcessResult result = Tovikc({"-p", "/V", "src"}, EngineEnv("3"), "\n");
  EXPECT_EQ(result.exit_code, 3) << result.err;
  const std::string class_path = ws_.Path("src") + ":" + ws_.Path();
  // The pause prompt comes after the engine's output, and the engine's result, 3, is still the
  // exit code.
  EXPECT_EQ(Body(result), Concat({{"Queueing: " + ws_.Path("src/A.java"), "",
                                   "Using Classpath: " + class_path, "", "Compiling 1 file(s)"},
                                  EngineBody(3),
                                  {"Press Enter to Continue..."}}));
}

struct ArgumentCase {
  const char* what;
  Texts args;
  Texts sources;  // relative to the workspace, as queued
  Texts body;     // the output after the banner before anything is compiled
  int exit_code;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.what; }

class ArgumentTest : public StandInCompileTest, public testing::WithParamInterface<ArgumentCase> {};

// Each case's queue is read from the engine's record, so it holds exactly the sources the engine
// was given.
TEST_P(ArgumentTest, FileArgumentsQueueTheirSources) {
  const ArgumentCase& c = GetParam();
  Source("src/A.java", "");
  Source("src/B.java", "");
  Source("src/sub/C.java", "");
  // A hidden file, a hidden directory and a non-source file are written so the cases can show each
  // is left out.
  Source("src/.Hidden.java", "");
  Source("src/.dot/D.java", "");
  ws_.Write("src/notes.txt", "");
  // This is a directory tree with no source at all.
  fs::create_directories(ws_.Path("empty/sub"));

  Texts args = c.args;
  for (auto& arg : args) {
    // The test's own marker: @ here stands for a path made absolute, not for an argument file.
    if (arg.starts_with("@")) arg = ws_.Path(arg.substr(1));  // a full path
  }
  const ProcessResult result = Tovikc(args, EngineEnv());
  EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
  Texts sources;
  for (const auto& source : c.sources) sources.push_back(ws_.Path(source));
  EXPECT_EQ(EngineSources(), sources);
  const int count = static_cast<int>(c.sources.size());
  // With sources, the body goes on with the count and the engine's lines, whose argument count is
  // the sources plus -classpath and its value.
  EXPECT_EQ(Body(result), count == 0 ? c.body
                                     : Concat({c.body,
                                               {"Compiling " + std::to_string(count) + " file(s)"},
                                               EngineBody(count + 2)}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentTest,
    testing::Values(
        ArgumentCase{"a directory is walked, hidden entries left out",
                     {"src"},
                     {"src/A.java", "src/B.java", "src/sub/C.java"},
                     {},
                     0},
        ArgumentCase{
            "a pattern is searched for sources", {"src/*"}, {"src/A.java", "src/B.java"}, {}, 0},
        ArgumentCase{
            "a pattern without a match",
            {"src/*.jav?", "nothing/*"},
            {},
            {"No file found matching nothing/*.java", "No file found matching src/*.jav?.java"},
            1},
        ArgumentCase{
            "names with and without the extension, twice, and missing ones",
            {"src/B", "src/A.java", "src/Missing", "src/A", "src/B.", "Gone.java"},
            {"src/A.java", "src/B.java"},
            {"tovikc: file not found: Gone.java", "tovikc: file not found: src/Missing.java"},
            1},
        ArgumentCase{"only a missing one",
                     {"nonexist.java"},
                     {},
                     {"tovikc: file not found: nonexist.java"},
                     1},

        ArgumentCase{"a full path is a file argument", {"@src/sub"}, {"src/sub/C.java"}, {}, 0},
        ArgumentCase{"a directory without sources has nothing to do",
                     {"empty"},
                     {},
                     {"No Java source files found: nothing to compile."},
                     0},
        ArgumentCase{"hidden files are never found",
                     {"src/.Hidden.java", "src/.Hid*"},
                     {},
                     {"No file found matching src/.Hid*.java"},
                     1}));

// javac's argument files: options and file arguments, read in place.
TEST_F(StandInCompileTest, AnArgumentFileHoldsOptionsAndFileArguments) {
  Source("src/A.java", "");
  Source("src/sub/C.java", "");
  // This file holds a comment line, a quoted option value and a quoted directory; the directory is
  // walked as it would be on the command line.
  ws_.Write("args.txt", "# the sources\n-encoding 'UTF-8'\nsrc/A.java \"src/sub\"\n");
  // A missing argument file is reported and fails the run, but the rest is still compiled.
  const ProcessResult result = Tovikc({"@args.txt", "-g", "@missing.txt"}, EngineEnv());
  EXPECT_EQ(result.exit_code, 1) << result.err;
  // The seven engine arguments are -encoding, UTF-8, -g, -classpath, its value and the two
  // sources.
  EXPECT_EQ(Body(result), Concat({{"tovikc: file not found: missing.txt", "Compiling 2 file(s)"},
                                  EngineBody(7)}));
  // src/sub, the root of the package-less C, comes before src on the class path.
  EXPECT_EQ(EngineVector(), (Texts{Program(), "-encoding", "UTF-8", "-g", "-classpath",
                                   ws_.Path("src/sub") + ":" + ws_.Path("src") + ":" + ws_.Path(),
                                   ws_.Path("src/A.java"), ws_.Path("src/sub/C.java"), "(end)"}));
}

TEST_F(StandInCompileTest, MisplacedSourcesAreWarnedAboutAndLeftOut) {
  // Foo declares package a.b but sits in src/x, so its source is expected on the relative path
  // a/b.
  Source("src/x/Foo.java", "a.b");
  Source("src/a/Good.java", "a");
  ProcessResult result = Tovikc({"src"}, EngineEnv());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const std::string foo = ws_.Path("src/x/Foo.java");
  // The warning is three lines, the last one blank.
  const Texts warning = {"Warning: Ignoring source file " + foo,
                         "File " + foo + " should be on relative path a/b", ""};
  EXPECT_EQ(Body(result), Concat({warning, {"Compiling 1 file(s)"}, EngineBody(3)}));
  EXPECT_EQ(EngineSources(), Texts{ws_.Path("src/a/Good.java")});

  // Removed first, so its absence after the next run shows the engine was not started.
  fs::remove(engine_record_);
  result = Tovikc({"src/x"}, EngineEnv());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // With the only source left out, nothing is compiled at all.
  EXPECT_EQ(Body(result), Concat({warning, {"No files to compile."}}));
  EXPECT_FALSE(fs::exists(engine_record_));
}

// What the VM of the JDK route is started with and what the compiler gets:
// no heap limits on a runtime of today (its own default heap), its quick
// compiler alone, the "-J" options (in the forms a runtime of today takes,
// as the runtime layer gives them), the hook for System.exit, no class path
// option.
TEST_F(StandInCompileTest, TheJdkRouteGivesTheVmItsOptionsAndTheCompilerTheSources) {
  Source("src/A.java", "");
  // There are two ways onto the JDK route: the option in capitals, and an engine library without
  // its entry point.
  for (const auto& [what, args, env] : {
           std::tuple{"-nojikes in capitals", Texts{"-NOJIKES"}, EngineEnv()},
           std::tuple{"an engine library without its entry", Texts{},
                      EngineEnv("0", "without_main")},
       }) {
    // Cleared each round, so the record read below is this round's.
    fs::remove(vm_record_);
    Texts all = args;
    // -o reaches the compiler as -O and -J-mx64m reaches the VM as -Xmx64m; the bare -J and -Jx
    // leave no option in the record.
    all.insert(all.end(), {"-o", "-J-mx64m", "-J", "-Jx", "-J-Dp=Q", "src/A.java"});
    const ProcessResult result = Tovikc(all, env);
    EXPECT_EQ(result.exit_code, 0) << what << result.err;
    EXPECT_EQ(Body(result), Texts{"Compiling 1 file(s)"}) << what;
    // The class path property comes first, then -Dp=Q and -Xmx64m (in that order, though given the
    // other way), then the quick compiler option and the exit hook.
    EXPECT_EQ(ReadLines(vm_record_),
              (Texts{"version 0x00010002",
                     "option -Djava.class.path=" + ws_.Path("src") + ":" + ws_.Path(),
                     "option -Dp=Q", "option -Xmx64m", "option -XX:TieredStopAtLevel=1",
                     "option exit", "ignoreUnrecognized 0", "main sun/tools/javac/Main", "arg [-O]",
                     "arg [" + ws_.Path("src/A.java") + "]", "destroy"}))
        << what;
    // The engine was never called.
    EXPECT_FALSE(fs::exists(engine_record_)) << what;
  }
}

// A Java 1.1 VM calls the exit hook, which pauses; a Java 2 VM ends the
// process itself.
TEST_F(StandInCompileTest, TheCompilersExitEndsTheRunWithItsStatus) {
  Source("src/A.java", "");
  // An empty LD_LIBRARY_PATH finds no engine library, so the JDK route runs on the home's Java 2
  // fixture VM; TOVIK_FAKEVM_EXIT makes the compiler exit with 4.
  const Env java2 = With(With(EngineEnv(), "LD_LIBRARY_PATH", ""), "TOVIK_FAKEVM_EXIT", "4");
  ProcessResult result = Tovikc({"-p", "src"}, java2, "\n");
  EXPECT_EQ(result.exit_code, 4) << result.err;
  // There is no pause prompt even with -p, because the Java 2 VM ended the process itself.
  EXPECT_EQ(Body(result), Texts{"Compiling 1 file(s)"});

  // The Java 1.1 fixture VM, asked for with -1 and found through LD_LIBRARY_PATH, calls the exit
  // hook; the hook pauses and then exits with the same 4.
  const Env java11 = With(java2, "LD_LIBRARY_PATH", Fixture("fakevm/java11/bin"));
  result = Tovikc({"-p", "-1", "src"}, java11, "\n");
  EXPECT_EQ(result.exit_code, 4) << result.err;
  EXPECT_EQ(Body(result), (Texts{"Compiling 1 file(s)", "Press Enter to Continue..."}));
}

TEST_F(StandInCompileTest, AFailureEndsTheRunWithItsMessageAlone) {
  Source("src/A.java", "");
  // TOVIK_FAKEVM_REFUSE makes creating the VM fail.
  const Env env = With(With(EngineEnv(), "LD_LIBRARY_PATH", ""), "TOVIK_FAKEVM_REFUSE", "1");
  const ProcessResult result = Tovikc({"-p", "src"}, env);
  EXPECT_EQ(result.exit_code, 1) << result.err;
  // The message follows the count, and -p adds no pause after this failure.
  EXPECT_EQ(Body(result), (Texts{"Compiling 1 file(s)", "Could not create JVM"}));
}

// Without file arguments the usage fails the run; asked for, it is the
// run's whole work. javac's "-h DIR" is not a request for it.
TEST_F(CompileTest, WithoutFileArgumentsTheUsageIsShown) {
  // No arguments, or options alone, fail with 1. Any help request exits 0 even beside a file
  // argument, and a bare -h at the end counts as one.
  for (const auto& [args, exit_code] :
       {std::pair{Texts{}, 1}, std::pair{Texts{"-v", "+E", "-J-mx64m"}, 1},
        std::pair{Texts{"--help"}, 0}, std::pair{Texts{"-?", "src"}, 0},
        std::pair{Texts{"src", "-h"}, 0}, std::pair{Texts{"-HELP"}, 0}}) {
    const ProcessResult result = Tovikc(args);
    EXPECT_EQ(result.exit_code, exit_code) << args.front();
    // The usage's last line has no line end.
    EXPECT_TRUE(result.out.ends_with("operation.")) << "the last line has no line end";
    EXPECT_EQ(
        Body(result),
        (Texts{"", "  Usage: tovikc [-options] arguments",
               "      Options*:", "         -v:     Extra verbosity",
               "         -f:     Force recompile (no file age check)",
               "         -p:     Pause before exiting",
               "         -1:     compile against java 1.1 if available (1.2 is default)",
               "         -nojikes : Do not look for the jikes compiler. Use javac.",
               "   *All regular javac options may be used.",
               "   *Jikes-specific options such as +E etcetera are available when using jikes.", "",
               "The arguments may specify source files OR directories.",
               "Indicating a directory implies a recursive recompile down the hierarchy.",
               "By default, TovikC will only compile source files that are newer",
               "than their corresponding .class files.", "",
               "The most typical usage might be the line:  tovikc .", "",
               "Requires the Sun JDK 1.1 or higher or the Jikes engine for correct operation."}));
  }
}

// javac's options on the machine's JDK, each as javac itself takes it.
struct OptionCase {
  const char* what;
  Texts args;       // the options, before the source directory
  int exit_code;    // tovikc's
  const char* err;  // a text on standard error, or empty for none at all
  const char* out;  // what the compiled program prints, or empty when not run
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.what; }

class JdkOptionTest : public CompileTest, public testing::WithParamInterface<OptionCase> {};

TEST_P(JdkOptionTest, ReachesTheCompilerAsWritten) {
  const OptionCase& c = GetParam();
  // "é" in UTF-8, and a redundant cast; String.indent is of Java 12.
  ws_.Write("src/Prog.java",
            "public class Prog {\n"
            "  public static void main(String[] args) {\n"
            "    String e = (String) \"\u00e9\";\n"
            "    System.out.println((int) e.charAt(0) + \" \" + e.length());\n"
            "    if (args.length > 0) System.out.println(\"x\".indent(1));\n"
            "    dep.Helper.help();\n"
            "  }\n"
            "}\n");
  // Helper is compiled into lib, so Prog compiles only with lib on the class path.
  ws_.Write("libsrc/dep/Helper.java",
            "package dep;\npublic class Helper { public static void help() {} }\n");
  ws_.Compile({"libsrc/dep/Helper.java"}, "lib");
  Texts args = c.args;
  // -cp lib is added unless the case gives its own -cp.
  if (std::find(args.begin(), args.end(), "-cp") == args.end())
    args.insert(args.end(), {"-cp", "lib"});
  args.push_back("src");
  // A locale whose encoding is ASCII: only -encoding makes "é" readable.
  const ProcessResult result = Tovikc(args, {{"LANG", "C"}, {"LC_ALL", "C"}});
  EXPECT_EQ(result.exit_code, c.exit_code) << result.out << result.err;
  // An empty expected text means standard error must be empty; otherwise the text only has to
  // occur in it.
  if (std::string(c.err).empty()) {
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
  if (std::string(c.out).empty()) return;
  // With -d the classes go to out, and none lands beside the source.
  const bool out_dir = std::find(args.begin(), args.end(), "-d") != args.end();
  EXPECT_EQ(fs::exists(ws_.Path("src/Prog.class")), !out_dir);
  const std::string classes = ws_.Path(out_dir ? "out" : "src") + ":" + ws_.Path("lib");
  // The compiled program is run with the machine's java, with lib on the class path for Helper.
  const ProcessResult run = RunProcess("/usr/bin/java", {"-cp", classes, "Prog"});
  EXPECT_EQ(run.out, c.out) << run.err;
}

// "233 1" is é read as one character; ISO-8859-1 reads its two UTF-8 bytes as two characters, the
// first being 195. The last case's exit code, 2, is javac's own, passed through.
INSTANTIATE_TEST_SUITE_P(
    Jdk17, JdkOptionTest,
    testing::Values(
        OptionCase{
            "-encoding UTF-8 reads the non-ASCII text", {"-encoding", "UTF-8"}, 0, "", "233 1\n"},
        OptionCase{
            "without -encoding the ASCII locale cannot read it", {}, 1, "unmappable character", ""},
        OptionCase{"-encoding ISO-8859-1 reads two characters",
                   {"-encoding", "ISO-8859-1"},
                   0,
                   "",
                   "195 2\n"},
        OptionCase{"-Xlint:all warns",
                   {"-encoding", "UTF-8", "-Xlint:all"},
                   0,
                   "warning: [cast] redundant cast to String",
                   "233 1\n"},
        OptionCase{"--release 11 rejects an API of Java 12",
                   {"-encoding", "UTF-8", "--release", "11"},
                   1,
                   "error: cannot find symbol\n    if (args.length > 0) "
                   "System.out.println(\"x\".indent(1));",
                   ""},
        OptionCase{"--release=11 as one word",
                   {"--release=11", "-encoding", "UTF-8"},
                   1,
                   "error: cannot find symbol",
                   ""},
        OptionCase{
            "--release 17 accepts it", {"--release", "17", "-encoding", "UTF-8"}, 0, "", "233 1\n"},
        OptionCase{"-d and -cp with their values",
                   {"-encoding", "UTF-8", "-d", "out", "-cp", "lib"},
                   0,
                   "",
                   "233 1\n"},
        OptionCase{"an option javac does not know keeps its case",
                   {"-XLINT"},
                   2,
                   "error: invalid flag: -XLINT",
                   ""}));

// The sources of the tree that a change breaks are compiled too: a tree of
// 31 sources in five packages, each change compared with a clean full javac
// of the same sources.
class DependentsTest : public JdkCompileTest {
 protected:
  // The tree's 31 sources are Base and Consts in lib, C0 to C9 in core, U0 to U9 in util, E0 to E7
  // in extra, and app.Main, which prints each U and E.
  void SetUp() override {
    ws_.Write("tree/lib/Base.java",
              "package lib;\npublic class Base {\n"
              "  public static int base() { return 1; }\n"
              "  public static String twice(long x) { return \"long\"; }\n}\n");
    ws_.Write("tree/lib/Consts.java",
              "package lib;\npublic class Consts {\n  public static final int LIMIT = 10;\n}\n");
    std::string main =
        "package app;\npublic class Main {\n  public static void main(String[] a) {\n";
    for (int i = 0; i < 10; ++i) {
      std::string value = "\"C" + std::to_string(i) + "\"";
      // The even C's call base(): C0, C2, C4, C6 and C8. C1 alone calls twice(1), and C0, C3, C6
      // and C9 use LIMIT.
      if (i % 2 == 0) value += " + lib.Base.base()";
      if (i == 1) value += " + lib.Base.twice(1)";
      if (i % 3 == 0) value += " + \" limit \" + lib.Consts.LIMIT";
      ws_.Write("tree/core/C" + std::to_string(i) + ".java",
                "package core;\npublic class C" + std::to_string(i) +
                    " {\n  public static String value() { return " + value + "; }\n}\n");
      // The odd U's use LIMIT by static import: U1, U3, U5, U7 and U9. Each Ui calls Ci.
      const bool uses_limit = i % 2 == 1;
      ws_.Write("tree/util/U" + std::to_string(i) + ".java",
                "package util;\n" +
                    std::string(uses_limit ? "import static lib.Consts.LIMIT;\n" : "") +
                    "public class U" + std::to_string(i) +
                    " {\n  public static String value() { return \"U\" + core.C" +
                    std::to_string(i) + ".value()" + (uses_limit ? " + LIMIT" : "") + "; }\n}\n");
      main += "    System.out.println(util.U" + std::to_string(i) + ".value());\n";
    }
    for (int i = 0; i < 8; ++i) {
      ws_.Write("tree/extra/E" + std::to_string(i) + ".java",
                "package extra;\npublic class E" + std::to_string(i) +
                    " {\n  public static int value() { return " + std::to_string(i * i) +
                    "; }\n}\n");
      main += "    System.out.println(extra.E" + std::to_string(i) + ".value());\n";
    }
    ws_.Write("tree/app/Main.java", main + "  }\n}\n");
    // The first run compiles the whole tree beside its sources, which is the state each test
    // starts from.
    const ProcessResult first = Tovikc({"tree"});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    ASSERT_EQ(Body(first), Texts{"Compiling 31 file(s)"});
  }
  // Replaces the text in the source, saved after every class file.
  void Edit(const std::string& relative, const std::string& from, const std::string& to) {
    std::ifstream in(ws_.Path("tree/" + relative));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = text.find(from);
    // A failed ASSERT returns from Edit only; the test goes on.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    // The wait puts the source's time past every class file of the run before.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ws_.Write("tree/" + relative, text);
  }
  std::vector<std::string> Sources() const {
    std::vector<std::string> sources;
    for (const auto& entry : fs::recursive_directory_iterator(ws_.Path("tree"))) {
      if (entry.path().extension() == ".java") sources.push_back(entry.path().string());
    }
    // Sorted so javac gets the sources in a fixed order.
    std::sort(sources.begin(), sources.end());
    return sources;
  }
  // javac of every source of the tree as it is now, into a directory of its
  // own; then the program's output when it compiled.
  std::pair<ProcessResult, std::string> FullJavac() const {
    // Its own directory, so the class files in the tree that the tests compare are not touched.
    const std::string classes = ws_.Path("full");
    fs::remove_all(classes);
    std::vector<std::string> args = {"-d", classes};
    for (const auto& source : Sources()) args.push_back(source);
    const ProcessResult javac = RunProcess("/usr/bin/javac", args);
    if (javac.exit_code != 0) return {javac, ""};
    return {javac, Program(classes)};
  }
  std::string Program(const std::string& classes) const {
    const ProcessResult run = RunProcess("/usr/bin/java", {"-cp", classes, "app.Main"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run.out;
  }
  // The compile errors, "path:line: error: message" with the path below the
  // tree, sorted.
  Texts Errors(const std::string& err) const {
    Texts errors;
    for (const auto& line : Lines(err)) {
      const auto at = line.find(": error: ");
      if (at == std::string::npos) continue;
      // The path ends at the colon before the line number: "/ws/tree/core/C0.java:4: error: x"
      // gives "core/C0.java:4: error: x", which compares equal between tovikc's and javac's
      // output.
      std::string path = line.substr(0, line.rfind(':', at - 1));
      errors.push_back(fs::relative(path, ws_.Path("tree")).string() + line.substr(path.size()));
    }
    std::sort(errors.begin(), errors.end());
    return errors;
  }
  // The sources a verbose run queued, below the tree, in order.
  Texts Queued(const ProcessResult& result) const {
    Texts queued;
    for (const auto& line : Body(result)) {
      if (line.starts_with("Queueing: ")) {
        // 10 is the length of "Queueing: ".
        queued.push_back(fs::relative(line.substr(10), ws_.Path("tree")).string());
      }
    }
    return queued;
  }
  std::map<std::string, fs::file_time_type> ClassAges() const {
    std::map<std::string, fs::file_time_type> ages;
    for (const auto& entry : fs::recursive_directory_iterator(ws_.Path("tree"))) {
      // Class files beside the sources are keyed by path, so Rewritten lists them in path order.
      if (entry.path().extension() == ".class")
        ages[entry.path().string()] = entry.last_write_time();
    }
    return ages;
  }
  Texts Rewritten(const std::map<std::string, fs::file_time_type>& before) const {
    Texts rewritten;
    for (const auto& [path, age] : ClassAges()) {
      const auto old = before.find(path);
      // A new file counts as rewritten, as does one whose time changed.
      if (old == before.end() || old->second != age) {
        rewritten.push_back(fs::relative(path, ws_.Path("tree")).string());
      }
    }
    return rewritten;
  }
};

TEST_F(DependentsTest, ARenamedMethodBreaksItsCallersAsAFullCompileDoes) {
  // Base has six users: C0, C2, C4, C6 and C8 call base(), and C1 calls twice(). Only the five
  // base() calls fail, giving five errors, as a full javac gives.
  Edit("lib/Base.java", "int base()", "int base2()");
  const ProcessResult result = Tovikc({"tree"});
  const auto [full, output] = FullJavac();
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_EQ(result.exit_code, full.exit_code) << result.err;
  // Base itself is compiled, then the six classes that use Base.
  EXPECT_EQ(Body(result), (Texts{"Compiling 1 file(s)", "Compiling 6 dependent file(s)"}));
  const Texts errors = Errors(result.err);
  EXPECT_EQ(errors.size(), 5u) << result.err;
  EXPECT_EQ(errors, Errors(full.err));
  EXPECT_NE(result.err.find("error: cannot find symbol"), std::string::npos) << result.err;

  // It stays broken until the callers are mended.
  const ProcessResult again = Tovikc({"tree"});
  // The failed dependents stay owed, so the next run gives the same errors.
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(Errors(again.err), errors);
}

TEST_F(DependentsTest, AChangedBodyCompilesThatSourceAlone) {
  const auto ages = ClassAges();
  // Only a method body changes, so Base's users need no compile.
  Edit("lib/Base.java", "return 1;", "return 2;");
  const ProcessResult result = Tovikc({"tree"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Body(result), Texts{"Compiling 1 file(s)"});
  EXPECT_EQ(Rewritten(ages), Texts{"lib/Base.class"});
  // The callers were compiled against the same API: they run as a full
  // compile's do.
  const auto [full, output] = FullJavac();
  EXPECT_EQ(Program(ws_.Path("tree")), output);
  // C02 shows that C0 gets the new base() at run time: "C0" + 2.
  EXPECT_NE(output.find("C02"), std::string::npos) << output;
}

TEST_F(DependentsTest, AChangedConstantReachesEveryClassThatUsesIt) {
  const std::string before = Program(ws_.Path("tree"));
  // LIMIT is a constant, which javac copies into each class that uses it, so every user must be
  // compiled again.
  Edit("lib/Consts.java", "LIMIT = 10", "LIMIT = 20");
  const ProcessResult result = Tovikc({"-v", "tree"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // Consts comes first, then its users C0, C3, C6 and C9 and U1, U3, U5, U7 and U9, in path order.
  EXPECT_EQ(Queued(result), (Texts{"lib/Consts.java", "core/C0.java", "core/C3.java",
                                   "core/C6.java", "core/C9.java", "util/U1.java", "util/U3.java",
                                   "util/U5.java", "util/U7.java", "util/U9.java"}));
  const auto [full, output] = FullJavac();
  const std::string after = Program(ws_.Path("tree"));
  EXPECT_EQ(after, output);
  EXPECT_NE(after, before);
  EXPECT_NE(after.find("limit 20"), std::string::npos) << after;
  EXPECT_EQ(after.find("limit 10"), std::string::npos) << after;
}

TEST_F(DependentsTest, ANewMethodCompilesOnlyTheUsersOfItsClass) {
  // An overload that a full compile chooses for C1's call twice(1).
  Edit("lib/Base.java", "public static int base()",
       "public static String twice(int x) { return \"int\"; }\n  public static int base()");
  // Taken after the edit, which touches only the source, so Rewritten shows this run's class
  // files.
  const auto ages = ClassAges();
  const ProcessResult result = Tovikc({"-v", "tree"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  // Every class that uses Base is compiled, but Consts' users are not: Base, then C0, C1, C2, C4,
  // C6 and C8.
  EXPECT_EQ(Queued(result), (Texts{"lib/Base.java", "core/C0.java", "core/C1.java", "core/C2.java",
                                   "core/C4.java", "core/C6.java", "core/C8.java"}));
  EXPECT_EQ(Rewritten(ages),
            (Texts{"core/C0.class", "core/C1.class", "core/C2.class", "core/C4.class",
                   "core/C6.class", "core/C8.class", "lib/Base.class"}));
  const auto [full, output] = FullJavac();
  EXPECT_EQ(Program(ws_.Path("tree")), output);
  // C1int shows that C1's twice(1) now binds to the int overload.
  EXPECT_NE(output.find("C1int"), std::string::npos) << output;
}

TEST_F(DependentsTest, ADeletedClassFileIsCompiledAlone) {
  // The source is unchanged; only its missing class file makes it out of date.
  fs::remove(ws_.Path("tree/core/C5.class"));
  const auto ages = ClassAges();
  const ProcessResult result = Tovikc({"tree"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Body(result), Texts{"Compiling 1 file(s)"});
  EXPECT_EQ(Rewritten(ages), Texts{"core/C5.class"});
  const auto [full, output] = FullJavac();
  EXPECT_EQ(Program(ws_.Path("tree")), output);
}

TEST_F(DependentsTest, NothingOutOfDateReadsNoClassFile) {
  const ProcessResult result = Tovikc({"tree"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Body(result), Texts{kUpToDate});
}

TEST_F(JdkCompileTest, AFileThatIsNotThereIsNamedAndFailsTheRunAfterTheOthers) {
  WriteTree();
  const ProcessResult result = Tovikc({"src", "nonexist.java"});
  EXPECT_EQ(result.exit_code, 1) << result.err;
  // The missing file is reported first, the three sources are still compiled, and the run fails.
  EXPECT_EQ(Body(result), (Texts{"tovikc: file not found: nonexist.java", "Compiling 3 file(s)"}));
  EXPECT_TRUE(fs::exists(ws_.Path("src/a/b/C.class")));
}

TEST_F(JdkCompileTest, AWalkFollowsALinkToAnAncestorOnce) {
  WriteTree();
  // up links back to src, an ancestor, making a cycle, and also_a is a second path to src/a. Each
  // source is still found once, so 3 files are compiled.
  fs::create_directory_symlink(ws_.Path("src"), ws_.Path("src/a/b/up"));
  fs::create_directory_symlink(ws_.Path("src/a"), ws_.Path("src/also_a"));
  const ProcessResult result = Tovikc({"src"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Body(result), Texts{"Compiling 3 file(s)"});
}

// After any sequence of edits, failed runs, interruptions and deletions,
// what tovikc leaves behaves as a clean javac of the whole tree does.
class BuildRecordTest : public JdkCompileTest {
 protected:
  void Save(const std::string& relative, const std::string& text) const {
    ws_.Write("src/" + relative, text);
  }
  // tovikc into "out", then the program's output (empty when it did not
  // compile).
  std::pair<ProcessResult, std::string> Build(const std::string& main_class,
                                              Texts options = {}) const {
    // -d out goes first and src last, around the options given.
    options.insert(options.begin(), {"-d", "out"});
    options.push_back("src");
    const ProcessResult result = Tovikc(options);
    if (result.exit_code != 0) return {result, ""};
    const ProcessResult run = RunProcess("/usr/bin/java", {"-cp", ws_.Path("out"), main_class});
    // Standard error is kept with the output so that a thrown exception is compared too; an empty
    // output means tovikc failed.
    return {result, run.out + run.err};
  }
  // A clean javac of every source into "full", then the program's output.
  std::pair<ProcessResult, std::string> FullJavac(const std::string& main_class) const {
    fs::remove_all(ws_.Path("full"));
    std::vector<std::string> args = {"-d", ws_.Path("full")};
    for (const auto& entry : fs::recursive_directory_iterator(ws_.Path("src"))) {
      if (entry.path().extension() == ".java") args.push_back(entry.path().string());
    }
    const ProcessResult javac = RunProcess("/usr/bin/javac", args);
    if (javac.exit_code != 0) return {javac, ""};
    const ProcessResult run = RunProcess("/usr/bin/java", {"-cp", ws_.Path("full"), main_class});
    return {javac, run.out + run.err};
  }
  void ExpectAsFullJavac(const std::string& main_class, const std::string& what) const {
    const auto [ours, output] = Build(main_class);
    const auto [full, full_output] = FullJavac(main_class);
    // Only whether each run failed is compared, not the exit codes themselves, and then the
    // outputs.
    EXPECT_EQ(ours.exit_code != 0, full.exit_code != 0) << what << ours.out << ours.err;
    EXPECT_EQ(output, full_output) << what;
  }
};

// A change that a failed run compiled is still owed by the next one.
TEST_F(BuildRecordTest, AChangeCompiledInAFailedRunReachesItsUsers) {
  struct Case {
    const char* what;
    const char* changed;  // K's new body
    const char* expected_error;
  };
  for (const Case& c : {
           Case{"a constant", "public static final int N = 2; static int m() { return 0; }", ""},
           Case{"a renamed method", "public static final int N = 1; static int m2() { return 0; }",
                "cannot find symbol"},
       }) {
    // Each case starts from an empty src and out.
    fs::remove_all(ws_.Path("src"));
    fs::remove_all(ws_.Path("out"));
    Save("p/K.java",
         "package p;\npublic class K { public static final int N = 1; "
         "static int m() { return 0; } }\n");
    Save("p/Use.java",
         "package p;\npublic class Use { public static void main(String[] a) { "
         "System.out.println(\"N=\" + K.N + K.m()); } }\n");
    Save("p/Other.java", "package p;\nclass Other {}\n");
    // N is 1 and m() gives 0, so the output is N=10.
    ASSERT_EQ(Build("p.Use").second, "N=10\n") << c.what;

    Save("p/K.java", std::string("package p;\npublic class K { ") + c.changed + " }\n");
    // An error past the parse: javac writes the classes of the other sources.
    Save("p/Other.java", "package p;\nclass Other { int x = \"s\"; }\n");
    // This run fails, yet javac has written K's new class, while Use still holds the old N or the
    // call to m.
    EXPECT_EQ(Build("p.Use").first.exit_code, 1) << c.what;
    // With Other mended, the next run must still compile Use against the changed K.
    Save("p/Other.java", "package p;\nclass Other {}\n");
    const auto [result, output] = Build("p.Use");
    ExpectAsFullJavac("p.Use", c.what);
    if (std::string(c.expected_error).empty()) {
      // N is now 2, so the output is N=20.
      EXPECT_EQ(output, "N=20\n") << c.what << result.err;
    } else {
      EXPECT_EQ(result.exit_code, 1) << c.what;
      EXPECT_NE(result.err.find(c.expected_error), std::string::npos) << c.what << result.err;
    }
  }
}

// A user's class file that a failed run rewrote against a change is not
// taken as up to date once the change is undone: its source's time is as
// recorded and the file is there, but the record holds it as pending.
TEST_F(BuildRecordTest, AClassFileRewrittenByAFailedRunIsCompiledAgain) {
  const std::string original = "package p;\npublic class K { public static final int N = 1; }\n";
  Save("p/K.java", original);
  Save("p/Use.java",
       "package p;\npublic class Use { public static void main(String[] a) { "
       "System.out.println(\"N=\" + K.N); } }\n");
  // Compiled after Use in the same round, it fails once N no longer fits.
  Save("p/Wide.java", "package p;\nclass Wide { byte b = K.N * 100; }\n");
  // With N=1, 1 * 100 fits in Wide's byte.
  ASSERT_EQ(Build("p.Use").second, "N=1\n");
  const auto use_class = fs::last_write_time(ws_.Path("out/p/Use.class"));

  // N=2 makes K.N * 100 = 200, too big for a byte, so the run fails after javac has rewritten
  // Use.class with N=2.
  Save("p/K.java", "package p;\npublic class K { public static final int N = 2; }\n");
  const ProcessResult failed = Build("p.Use").first;
  EXPECT_EQ(failed.exit_code, 1) << failed.out;
  ASSERT_NE(fs::last_write_time(ws_.Path("out/p/Use.class")), use_class)
      << "the failed run rewrites Use.class\n"
      << failed.out << failed.err;
  // Once undone, K's text is as before, so only the record shows that Use.class must be compiled
  // again.
  Save("p/K.java", original);
  EXPECT_EQ(Build("p.Use").second, "N=1\n");
  ExpectAsFullJavac("p.Use", "the change undone");
}

// The record's class files are looked for by name in their directory's
// listing: any one deleted by hand, a nested class's too, is compiled again.
TEST_F(BuildRecordTest, AClassFileDeletedByHandIsCompiledAgain) {
  Save("p/K.java",
       "package p;\npublic class K { static class In {}\n"
       "  public static void main(String[] a) { System.out.println(new In() != null); } }\n");
  Save("p/L.java", "package p;\nclass L {}\n");
  ASSERT_EQ(Build("p.K").second, "true\n");
  // The nested class's file is deleted first, then the outer's; each time only K.java is compiled
  // and L is left alone.
  for (const char* file : {"out/p/K$In.class", "out/p/K.class"}) {
    fs::remove(ws_.Path(file));
    const auto [result, output] = Build("p.K");
    EXPECT_EQ(Body(result), Texts{"Compiling 1 file(s)"}) << file;
    EXPECT_EQ(output, "true\n") << file;
  }
}

TEST_F(BuildRecordTest, TheClassFilesOfADeletedSourceGoAndItsUsersAreCompiledAgain) {
  Save("Step15.java", "public class Step15 { static String name() { return \"15\"; } }\n");
  Save("Step16.java",
       "public class Step16 {\n  public static void main(String[] a) {\n"
       "    System.out.println(Step15.name());\n  }\n}\n");
  ASSERT_EQ(Build("Step16").second, "15\n");
  // A class file that no source of tovikc's produced stays.
  ws_.Write("out/Foreign.class", "not ours");

  fs::remove(ws_.Path("src/Step15.java"));
  const auto [deleted, output] = Build("Step16");
  EXPECT_EQ(deleted.exit_code, 1) << deleted.out;
  EXPECT_NE(deleted.err.find("Step16.java:3: error: cannot find symbol"), std::string::npos)
      << deleted.err;
  EXPECT_FALSE(fs::exists(ws_.Path("out/Step15.class")));
  EXPECT_TRUE(fs::exists(ws_.Path("out/Foreign.class")));
  // It stays broken until mended, and then it runs.
  EXPECT_EQ(Build("Step16").first.exit_code, 1);
  // A new class and an edited user mend the tree.
  Save("Step15b.java", "public class Step15b { static String name() { return \"15b\"; } }\n");
  Save("Step16.java",
       "public class Step16 {\n  public static void main(String[] a) {\n"
       "    System.out.println(Step15b.name());\n  }\n}\n");
  EXPECT_EQ(Build("Step16").second, "15b\n");
  ExpectAsFullJavac("Step16", "renamed");
  // A final run finds everything up to date and leaves the foreign class file.
  const ProcessResult again = Tovikc({"-d", "out", "src"});
  EXPECT_EQ(Body(again), Texts{kUpToDate});
  EXPECT_TRUE(fs::exists(ws_.Path("out/Foreign.class")));
}

TEST_F(BuildRecordTest, AnOutputDirectoryThatIsNotThereYetIsMade) {
  Save("p/A.java", "package p;\npublic class A { public static void main(String[] a) {} }\n");
  // -d and -s name directories that do not exist yet. -Werror fails on any warning, so an empty
  // standard error shows none came.
  const ProcessResult result =
      Tovikc({"-Xlint:all", "-Werror", "-d", "fresh/classes", "-s", "fresh/generated", "src"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(fs::exists(ws_.Path("fresh/classes/p/A.class")));
  EXPECT_TRUE(fs::is_directory(ws_.Path("fresh/generated")));
}

TEST_F(BuildRecordTest, ASourceThatProducesNoClassFileIsUpToDateOnceCompiled) {
  // package-info.java compiles to no class file, so whether it is up to date cannot rest on one.
  Save("p/package-info.java", "/** Documentation only. */\npackage p;\n");
  Save("p/A.java", "package p;\npublic class A {}\n");
  // Runs once with an output directory and once beside the sources.
  for (const Texts& options : {Texts{"-d", "out", "src"}, Texts{"src"}}) {
    const ProcessResult first = Tovikc(options);
    EXPECT_EQ(first.exit_code, 0) << first.err;
    EXPECT_EQ(Body(first), Texts{"Compiling 2 file(s)"});
    const ProcessResult second = Tovikc(options);
    EXPECT_EQ(Body(second), Texts{kUpToDate}) << options.size();
  }
}

// A run killed once its first compile wrote the changed class leaves nothing
// that the next run takes as up to date.
TEST_F(BuildRecordTest, AnInterruptedRunIsFinishedByTheNext) {
  Save("A.java", "public class A { public static final int V = 1; }\n");
  std::string main = "public class Main { public static void main(String[] a) {\n";
  // 40 classes copy the constant A.V, so changing it leaves 40 sources to compile after A.
  for (int i = 1; i <= 40; ++i) {
    const std::string name = "B" + std::to_string(i);
    Save(name + ".java", "public class " + name + " { static int v() { return A.V; } }\n");
    main += "  System.out.print(" + name + ".v());\n";
  }
  Save("Main.java", main + "} }\n");
  ASSERT_EQ(Build("Main").first.exit_code, 0);
  const auto written = fs::last_write_time(ws_.Path("out/A.class"));

  Save("A.java", "public class A { public static final int V = 2; }\n");
  {
    Process run(ToolPath("tovikc"), {"-v", "-d", "out", "src"},
                {.dir = ws_.Path(), .env = {{"CLASSPATH", ""}, {"JARS_DIR", ""}}});
    // Polls every 2 ms until A.class changes or the process ends, then kills it mid-run.
    while (run.Running() && fs::last_write_time(ws_.Path("out/A.class")) == written) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    run.Terminate();
    run.Wait();
  }
  ExpectAsFullJavac("Main", "after the interrupted run");
  // After the next run each of the 40 values is 2, printed forty times.
  EXPECT_EQ(Build("Main").second, std::string(40, '2'));
}

TEST_F(BuildRecordTest, ARecordThatIsDamagedOrGoneMeansAFullCompile) {
  WriteTree();
  ASSERT_EQ(Tovikc({"-d", "out", "src"}).exit_code, 0);
  const std::string record = ws_.Path("out/.tovikc-record");
  ASSERT_TRUE(fs::exists(record));
  // The record's first line, read before the record is damaged.
  std::string text = ReadLines(record)[0];
  // Garbage in the record, then no record at all: each means compiling all three, after which the
  // record is sound again.
  for (const std::string& damage : {std::string("garbage"), std::string()}) {
    if (damage.empty()) {
      fs::remove(record);
    } else {
      ws_.Write("out/.tovikc-record", damage);
    }
    const ProcessResult result = Tovikc({"-d", "out", "src"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(Body(result), Texts{"Compiling 3 file(s)"});
    EXPECT_EQ(Body(Tovikc({"-d", "out", "src"})), Texts{kUpToDate});
  }
  EXPECT_EQ(text, "tovikc build record\t2");
}

// A source restored with its old time is noticed by its inode change time.
TEST_F(BuildRecordTest, ARestoredSourceWithItsOldTimeIsCompiled) {
  Save("A.java",
       "public class A { public static void main(String[] a) { "
       "System.out.println(1); } }\n");
  ASSERT_EQ(Build("A").second, "1\n");
  const auto old_time = fs::last_write_time(ws_.Path("src/A.java"));
  Save("A.java",
       "public class A { public static void main(String[] a) { "
       "System.out.println(2); } }\n");
  // The content changed but the time is set back; only the inode change time, which both the write
  // and the time change update, tells the difference.
  fs::last_write_time(ws_.Path("src/A.java"), old_time);
  EXPECT_EQ(Build("A").second, "2\n");
}

}  // namespace
}  // namespace tovik::test_support
