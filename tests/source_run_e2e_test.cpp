// Source files run as the JDK's source-file mode runs them (`java Hello.java`):
// the same messages, output and exit codes, on a first run that compiles and
// on a second run that finds the classes in the per-user cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/java_workspace.h"
#include "support/process.h"

namespace tovik::test_support {
namespace {

namespace fs = std::filesystem;

using Environment = std::vector<std::pair<std::string, std::string>>;

class SourceRunTest : public ::testing::Test {
 protected:
  // The caller's pairs are appended after the three base variables. The tests here only pass names
  // the base does not set, such as JAVA_HOME in the runtime test, so no two pairs ever share a
  // name. XDG_CACHE_HOME points into the workspace, so the cache every test inspects is the
  // workspace's cache/tovik.
  ProcessOptions TovikOptions(const Environment& env = {}) const {
    ProcessOptions options{
        .dir = ws_.Path(),
        .env = {{"XDG_CACHE_HOME", ws_.Path("cache")}, {"CLASSPATH", ""}, {"JARS_DIR", ""}}};
    options.env.insert(options.env.end(), env.begin(), env.end());
    return options;
  }
  ProcessResult Tovik(const std::vector<std::string>& args, const Environment& env = {}) const {
    return RunProcess(ToolPath("tovik"), args, "", TovikOptions(env));
  }
  // This is the reference launch. It uses the machine's java from the same directory with
  // CLASSPATH emptied, and it gets no cache directory, because the JDK's result is taken as it
  // stands.
  ProcessResult Java(const std::vector<std::string>& args) const {
    return RunProcess("/usr/bin/java", args, "", {.dir = ws_.Path(), .env = {{"CLASSPATH", ""}}});
  }

  // Runs the source twice: both runs must give what the JDK gave.
  void ExpectBothRunsGive(const std::vector<std::string>& args, const ProcessResult& expected) {
    // -q is placed before the source file and its arguments, which keep their order after it.
    std::vector<std::string> quiet_args = {"-q"};
    quiet_args.insert(quiet_args.end(), args.begin(), args.end());
    // The first pass meets an empty cache and compiles. The second pass uses the same workspace
    // and is expected to run from the entry the first pass wrote. Both passes must match the JDK
    // exactly on standard output, standard error and exit code, and the label tells which pass
    // failed.
    for (const char* run : {"first run", "cached run"}) {
      const ProcessResult result = Tovik(quiet_args);
      EXPECT_EQ(result.out, expected.out) << run;
      EXPECT_EQ(result.err, expected.err) << run;
      EXPECT_EQ(result.exit_code, expected.exit_code) << run;
    }
  }

  // gtest builds a new fixture for every test, so each test starts with its own workspace object
  // and cannot see another test's cache entries.
  JavaWorkspace ws_;
};

struct SourceCase {
  // gtest uses this as the instance name, so it must be unique in the table and contain only
  // letters, digits and underscores.
  const char* name;
  const char* file;
  // This may be empty, as in EmptyFile, where the file is written with no text at all.
  const char* text;
  const char* expected_err;  // what `java file` prints on standard error
  // Compared with java's exit code before any tovik run.
  int expected_exit_code;
};

// Each case is run by the JDK's source launcher as well, which must agree
// with the text written here.
const SourceCase kSourceCases[] = {
    {"NoMain", "NoMain.java", "public class NoMain { static void helper() {} }\n",
     "error: can't find main(String[]) method in class: NoMain\n", 1},
    {"MainNotPublic", "Hidden.java", "public class Hidden { static void main(String[] a) {} }\n",
     "error: 'main' method is not declared 'public static'\n", 1},
    {"MainNotStatic", "Inst.java", "public class Inst { public void main(String[] a) {} }\n",
     "error: 'main' method is not declared 'public static'\n", 1},
    {"EmptyFile", "Empty.java", "", "error: no class declared in source file\n", 1},
    {"OnlyImports", "Imports.java", "// nothing here\nimport java.util.List;\n",
     "error: no class declared in source file\n", 1},
    {"FirstClassOfAPackageWithoutMain", "demo/Two.java",
     "package demo;\nclass A {}\nclass B { public static void main(String[] a) {} }\n",
     "error: can't find main(String[]) method in class: demo.A\n", 1},
    {"FirstClassRunsThoughTheFileIsNamedOtherwise", "Named.java",
     "class First { public static void main(String[] a) { System.out.println(\"first \" + "
     "a.length); } }\npublic class Second { public static void main(String[] a) {} }\n",
     "", 0},
    {"PublicClassNamedOtherwise", "Pub.java",
     "public class Wrong { public static void main(String[] a) { System.out.println(\"wrong \" + "
     "String.join(\",\", a)); } }\n",
     "", 0},
    {"InterfaceWithMain", "Face.java",
     "interface Face { static void main(String[] a) { System.out.println(\"face\"); } }\n", "", 0},
    {"CompileErrorAsJavacPrintsIt", "sub/Broken.java",
     "public class Broken {\n  int x = \"s\";\n}\n",
     "sub/Broken.java:2: error: incompatible types: String cannot be converted to int\n"
     "  int x = \"s\";\n"
     "          ^\n"
     "1 error\n"
     "error: compilation failed\n",
     1},
};

class SourceMessagesTest : public SourceRunTest,
                           public ::testing::WithParamInterface<SourceCase> {};

// Trace for EmptyFile: Empty.java is written empty, and java prints "error: no class declared in
// source file" and exits with 1. Both tovik runs must then give the same result. The extra
// arguments "x" and "y" show that the arguments are passed on:
// FirstClassRunsThoughTheFileIsNamedOtherwise prints "first 2".
TEST_P(SourceMessagesTest, AsTheJdkSourceLauncherOnEveryRun) {
  const SourceCase& source = GetParam();
  ws_.Write(source.file, source.text);
  const ProcessResult java = Java({source.file, "x", "y"});
  // ASSERT stops the case here if the installed JDK disagrees with the table. A changed JDK then
  // shows up as a wrong table row, not as a tovik failure.
  ASSERT_EQ(java.err, source.expected_err) << "the JDK says otherwise";
  ASSERT_EQ(java.exit_code, source.expected_exit_code);
  // The expectation is java's result, not the table, so it also covers standard output, which the
  // table does not hold. For PublicClassNamedOtherwise, String.join(",", {"x","y"}) gives "wrong
  // x,y\n".
  ExpectBothRunsGive({source.file, "x", "y"}, java);
}

// Each instance is named after its case, for example
// Sources/SourceMessagesTest.AsTheJdkSourceLauncherOnEveryRun/NoMain.
INSTANTIATE_TEST_SUITE_P(Sources, SourceMessagesTest, ::testing::ValuesIn(kSourceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An exception from main, or from the class's initialisation, is printed as
// the VM prints it for a class file: the user's frames only, its causes with
// the frames they share counted, exit code 1.
struct ThrowingCase {
  // This is both the public class name and the file stem, because the test writes name + ".java"
  // and javac requires a public class to match its file.
  const char* name;
  const char* text;
};

// Thrower prints "before" and then throws with a cause. BadInit fails in its static initialiser,
// where Integer.parseInt("zz") throws a NumberFormatException, so the failure happens before main
// runs.
const ThrowingCase kThrowingCases[] = {
    {"Thrower",
     "public class Thrower {\n"
     "  public static void main(String[] a) {\n"
     "    System.out.println(\"before\");\n"
     "    fail();\n"
     "  }\n"
     "  static void fail() {\n"
     "    throw new IllegalStateException(\"boom\", new RuntimeException(\"inner\"));\n"
     "  }\n"
     "}\n"},
    {"BadInit",
     "public class BadInit {\n"
     "  static int value = Integer.parseInt(\"zz\");\n"
     "  public static void main(String[] a) {}\n"
     "}\n"},
};

class SourceExceptionTest : public SourceRunTest,
                            public ::testing::WithParamInterface<ThrowingCase> {};

TEST_P(SourceExceptionTest, PrintedAsFromAClassFile) {
  const std::string name = GetParam().name;
  ws_.Write(name + ".java", GetParam().text);
  // The reference runs the compiled class from "classes" with -cp, because the expected trace is
  // the one printed for a class file, not the one from java's source mode.
  ws_.Compile({name + ".java"}, "classes");
  const ProcessResult java = Java({"-cp", ws_.Path("classes"), name});
  ASSERT_EQ(java.exit_code, 1);
  // This guards that the reference really failed from the main thread before tovik is compared
  // with it.
  ASSERT_TRUE(java.err.starts_with("Exception in thread \"main\" ")) << java.err;
  // tovik is given the .java file with no arguments. For Thrower, both runs must also print
  // "before" on standard output.
  ExpectBothRunsGive({name + ".java"}, java);
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceExceptionTest, ::testing::ValuesIn(kThrowingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A source with a package gets its arguments, and the same class path on
// the run that compiles it and on the run from the cache: the cached classes
// first, then its root.
TEST_F(SourceRunTest, SourceWithPackageRunsWithItsArgumentsAndClassPath) {
  ws_.Write("src/com/acme/App.java", R"java(package com.acme;
public class App {
  public static void main(String[] args) {
    System.out.println("args=" + String.join("|", args) + " (" + args.length + ")");
    System.out.println(System.getProperty("java.class.path"));
  }
}
)java");
  // "b c" is a single argument containing a space. Joined with "|", the arguments give "a|b c"
  // with a count of 2, which shows the argument was not split.
  const ProcessResult first = Tovik({"-q", "src/com/acme/App.java", "a", "b c"});
  EXPECT_EQ(first.exit_code, 0) << first.err;
  const auto lines = Lines(first.out);
  ASSERT_EQ(lines.size(), 2u) << first.out;
  EXPECT_EQ(lines[0], "args=a|b c (2)");
  // Even the run that compiles starts its class path inside cache/tovik/classes/, so this run and
  // the cached run see the same class path.
  EXPECT_TRUE(lines[1].starts_with(ws_.Path("cache/tovik/classes/"))) << lines[1];
  // The package root follows after a colon, so other classes under src are still reachable.
  EXPECT_NE(lines[1].find(":" + ws_.Path("src")), std::string::npos) << lines[1];
  EXPECT_EQ(lines[1].find("tovik-loader.jar"), std::string::npos) << lines[1];
  const ProcessResult cached = Tovik({"-q", "src/com/acme/App.java", "a", "b c"});
  // The whole output is compared, including the class path line, so the cached run must use
  // exactly the class path string the compiling run used.
  EXPECT_EQ(cached.out, first.out);
}

// This is looser than CompileErrorAsJavacPrintsIt. Only the javac lines are searched for, any
// non-zero exit passes, and standard output must stay empty.
TEST_F(SourceRunTest, CompileErrorIsShownAsTheCompilerShowsIt) {
  ws_.Write("Broken.java", "public class Broken {\n  int x = \"s\";\n}\n");
  const ProcessResult result = Tovik({"-q", "Broken.java"});
  EXPECT_NE(result.exit_code, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("Broken.java:2: error: incompatible types"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("1 error"), std::string::npos) << result.err;
}

TEST_F(SourceRunTest, WithoutTheClassLoaderTheSourceNameIsTriedAsAClass) {
  // A copy of tovik sits alone in a new bin directory. With Hello.class compiled in advance, the
  // name Hello.java is then expected to run that class, and one argument gives "hello 1".
  const std::string bin = ws_.Path("bin");
  fs::create_directories(bin);
  fs::copy_file(ToolPath("tovik"), bin + "/tovik");
  ws_.Write("Hello.java",
            "public class Hello { public static void main(String[] a) {\n"
            "  System.out.println(\"hello \" + a.length); } }\n");
  ws_.Compile({"Hello.java"});
  // TovikOptions is used directly because Tovik() always launches ToolPath("tovik"), not the copy.
  const ProcessResult result =
      RunProcess(bin + "/tovik", {"-q", "Hello.java", "a"}, "", TovikOptions({}));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "hello 1\n");
}

// The cache: a second run of an unchanged source runs the classes of the
// first, from the class archive the entry names; a compile writes a new
// one.
class SourceCacheRunTest : public SourceRunTest {
 protected:
  // Every cache test starts from two sources: demo.Main, the one named on the command line, and
  // util.Numbers, which it imports from the package root src. Main prints twice(21), which is 42
  // for "2 * x".
  void SetUp() override {
    ws_.Write("src/demo/Main.java",
              "package demo;\nimport util.Numbers;\npublic class Main {\n"
              "  public static void main(String[] a) { System.out.println(Numbers.twice(21)); }\n"
              "}\n");
    WriteNumbers("2 * x");
  }
  // The body is placed into the return expression. "2 * x" and "3 * x" have the same length, so
  // the rewritten file keeps its size while twice(21) changes from 42 to 63.
  void WriteNumbers(const std::string& body) const {
    ws_.Write("src/util/Numbers.java",
              "package util;\npublic class Numbers {\n"
              "  public static int twice(int x) { return " +
                  body + "; }\n}\n");
  }
  ProcessResult RunMain(const Environment& env = {}) const {
    return Tovik({"-q", "src/demo/Main.java"}, env);
  }
  // Each subdirectory of cache/tovik/classes counts as one entry. Plain files there, such as
  // "pruned" in the sixty-day test, are not counted. The result is empty until the directory
  // exists.
  std::vector<fs::path> Entries() const {
    std::vector<fs::path> entries;
    if (!fs::exists(ws_.Path("cache/tovik/classes"))) return entries;
    for (const auto& child : fs::directory_iterator(ws_.Path("cache/tovik/classes"))) {
      if (child.is_directory()) entries.push_back(child.path());
    }
    return entries;
  }
  // The one entry's record, "" when there is none.
  std::string Record() const {
    const auto entries = Entries();
    // Any count other than one gives "", including after the runtime test has left two or three
    // entries.
    if (entries.size() != 1) return "";
    std::ifstream in(entries[0] / "entry", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The class archive the one entry names: a compile writes a new one.
  std::string ClassArchive() const {
    // The archive's name is the text after the last tab on the first line that starts with
    // "archive\t": for "archive\tX" the result is X. Without a record or without such a line the
    // result is "", which the tests' ASSERT_NE checks catch.
    for (const std::string& line : Lines(Record())) {
      if (line.starts_with("archive\t")) return line.substr(line.rfind('\t') + 1);
    }
    return "";
  }
  // With -q, a clean run must print only the program's own output, with nothing on standard error
  // and exit code 0.
  void ExpectRuns(const std::string& out, const Environment& env = {}) const {
    const ProcessResult result = RunMain(env);
    EXPECT_EQ(result.out, out) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 0);
  }
};

TEST_F(SourceCacheRunTest, ATouchWithoutAChangeIsAHit) {
  ExpectRuns("42\n");
  const std::string compiled = ClassArchive();
  ASSERT_NE(compiled, "") << "no entry written: " << Record();
  const fs::path numbers = ws_.Path("src/util/Numbers.java");
  // The modification time is moved forward by five seconds while the content stays the same. The
  // run must reuse the same archive but record the new time.
  fs::last_write_time(numbers, fs::last_write_time(numbers) + std::chrono::seconds(5));
  ExpectRuns("42\n");
  EXPECT_EQ(ClassArchive(), compiled) << "compiled again";
  // The file-clock time is converted to nanoseconds since the system epoch. The record is searched
  // for this value between tabs, so a number that merely starts with it does not match.
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::file_clock::to_sys(fs::last_write_time(numbers)).time_since_epoch());
  const std::string time = std::to_string(ns.count());
  EXPECT_NE(Record().find("\t" + time + "\t"), std::string::npos)
      << "the new time is not recorded: " << Record();
}

TEST_F(SourceCacheRunTest, AChangeInAnImportedSourceIsAMiss) {
  ExpectRuns("42\n");
  const std::string compiled = ClassArchive();
  // Only the content differs from before, not the size, so the cache must notice the change from
  // the content itself.
  WriteNumbers("3 * x");  // the same size
  ExpectRuns("63\n");
  EXPECT_NE(ClassArchive(), compiled);
  // The third run is expected to hit the entry that the recompile wrote.
  ExpectRuns("63\n");
}

// A runtime of its own: the machine's JDK under another home, whose release
// file is its own, so that an update of the runtime can be played.
TEST_F(SourceCacheRunTest, AnotherRuntimeOrAnUpdatedOneIsAMiss) {
  // The JDK home is found by resolving /usr/bin/javac: for H/bin/javac, going up two parents gives
  // H.
  const fs::path jdk = fs::canonical("/usr/bin/javac").parent_path().parent_path();
  const fs::path copy = ws_.Path("jdk");
  fs::create_directories(copy);
  for (const auto& child : fs::directory_iterator(jdk)) {
    // Every child of the home is linked except release, which is copied, so appending to it later
    // changes only the copy.
    if (child.path().filename() != "release") {
      fs::create_directory_symlink(child.path(), copy / child.path().filename());
    }
  }
  fs::copy_file(jdk / "release", copy / "release");
  ExpectRuns("42\n", {{"JAVA_HOME", jdk.string()}});
  ExpectRuns("42\n", {{"JAVA_HOME", copy.string()}});
  // The same files reached through another home must get an entry of their own, which makes two
  // entries in all.
  EXPECT_EQ(Entries().size(), 2u) << "the entry of the other runtime was taken";

  // Appending a line to the copy's release file stands for an update of that runtime at the same
  // home, so a third entry is expected.
  std::ofstream(copy / "release", std::ios::app) << "JAVA_RUNTIME_VERSION=\"17.0.99\"\n";
  ExpectRuns("42\n", {{"JAVA_HOME", copy.string()}});
  EXPECT_EQ(Entries().size(), 3u) << "the entry of the runtime before its update was taken";
}

TEST_F(SourceCacheRunTest, TwoLaunchesAtOnceBothRunAndLeaveOneWholeEntry) {
  // Two processes are started together twice. The first round races on an empty cache, and the
  // second round races on the entry the first round left.
  for (int round = 0; round < 2; ++round) {
    Process first(ToolPath("tovik"), {"-q", "src/demo/Main.java"}, TovikOptions({}));
    Process second(ToolPath("tovik"), {"-q", "src/demo/Main.java"}, TovikOptions({}));
    // Both processes are started before either is waited on, so their runs overlap. They are
    // waited on in order.
    for (Process* process : {&first, &second}) {
      const ProcessResult result = process->Wait();
      EXPECT_EQ(result.out, "42\n") << result.err;
      EXPECT_EQ(result.exit_code, 0);
    }
  }
  // After both rounds, exactly one archive is named, and a later run keeps using that same
  // archive.
  const std::string compiled = ClassArchive();
  ASSERT_NE(compiled, "");
  ExpectRuns("42\n");
  EXPECT_EQ(ClassArchive(), compiled);
}

TEST_F(SourceCacheRunTest, ADamagedEntryIsCompiledAgain) {
  ExpectRuns("42\n");
  const fs::path entry = Entries().at(0);
  // Opening the ofstream without append truncates the file, so the record is left holding only
  // this header and an unfinished runtime line.
  std::ofstream(entry / "entry", std::ios::binary) << "tovik source cache 1\nruntime\t";
  ExpectRuns("42\n");
  const std::string compiled = ClassArchive();
  ASSERT_NE(compiled, "") << "the damaged record was not replaced";
  // This overwrites the named archive with two bytes. The next run must still print 42 and write a
  // new archive under a new name.
  std::ofstream(entry / compiled, std::ios::binary) << "\xca\xfe";
  ExpectRuns("42\n");
  EXPECT_NE(ClassArchive(), compiled);
}

TEST_F(SourceCacheRunTest, AnEntryUnusedForSixtyDaysIsRemovedByALaterLaunch) {
  ExpectRuns("42\n");
  const fs::path unused = Entries().at(0);
  const auto days = [](int n) { return std::chrono::hours(24 * n); };
  // The entry's record is dated 61 days back, just past sixty. An unrelated launch of Other.java
  // is then expected to remove the whole entry directory.
  fs::last_write_time(unused / "entry", fs::file_time_type::clock::now() - days(61));
  const std::string pruned = ws_.Path("cache/tovik/classes/pruned");
  // The braces build a temporary stream that creates the empty file and closes it at the end of
  // the statement. The file is then dated two days back.
  std::ofstream{pruned};
  fs::last_write_time(pruned, fs::file_time_type::clock::now() - days(2));
  ws_.Write("Other.java", "class Other { public static void main(String[] a) {} }\n");
  EXPECT_EQ(Tovik({"-q", "Other.java"}).exit_code, 0);
  EXPECT_FALSE(fs::exists(unused));
}

// The status report names the runtime, and says whether it compiles the
// source or runs the classes the cache holds for it.
TEST_F(SourceCacheRunTest, TheReportSaysWhetherTheClassesCameFromTheCache) {
  // Without -q, the report goes to standard error as eight lines. The first launch is expected to
  // say it compiles, and the second that it runs the cached classes.
  constexpr char kCompiling[] = "compiling it with that runtime's compiler";
  for (const char* said : {kCompiling, "running the classes it compiled before, from the cache"}) {
    const ProcessResult result = Tovik({"src/demo/Main.java"});
    EXPECT_EQ(result.out, "42\n") << result.err;
    const auto lines = Lines(result.err);
    ASSERT_EQ(lines.size(), 8u) << result.err;
    EXPECT_EQ(lines[3], "launching source src/demo/Main.java");
    EXPECT_TRUE(lines[4].starts_with("using the ") &&
                lines[4].find(" VM in: /") != std::string::npos)
        << lines[4];
    EXPECT_EQ(lines[5], said);
    // A cached run's classes come first, from the entry's archive.
    const std::string entry =
        said == std::string(kCompiling) ? "" : (Entries().at(0) / ClassArchive()).string() + ":";
    EXPECT_TRUE(lines[6].starts_with("with classpath: " + entry + ws_.Path("src"))) << lines[6];
  }
}

TEST_F(SourceCacheRunTest, ClearCacheEmptiesIt) {
  ExpectRuns("42\n");
  const ProcessResult cleared = Tovik({"--clear-cache"});
  // Clearing the cache reports both directories it emptied, the source cache and the start-up
  // archives, on standard error.
  EXPECT_EQ(cleared.err,
            "Emptied the source cache: " + ws_.Path("cache/tovik/classes") +
                "\nRemoved the start-up archives: " + ws_.Path("cache/tovik/archives") + "\n");
  EXPECT_EQ(cleared.exit_code, 0);
  EXPECT_TRUE(Entries().empty());
  // After clearing, the next run compiles again and leaves exactly one entry.
  ExpectRuns("42\n");
  EXPECT_EQ(Entries().size(), 1u);
}

}  // namespace
}  // namespace tovik::test_support
