// The launcher runs real Java programs on the machine's JDK, started as a
// user starts it: class files, archives, class names and source files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "support/java_workspace.h"
#include "support/process.h"
#include "support/requirement.h"

namespace tovik::test_support {
namespace {

namespace fs = std::filesystem;

// Prints its arguments and its class path, one entry a line.
// A runtime of today is named by its release file: "using the Debian java
// 17.0.15 VM in: /usr/lib/jvm/java-17-openjdk-amd64".
void ExpectModernRuntimeNamed(const std::string& line) {
  // The runtime's home is everything after " VM in: ", which is 8 characters long, so it starts at
  // the "/" the search required; without that marker the test stops here instead of reading a
  // release file.
  const auto in = line.find(" VM in: /");
  ASSERT_NE(in, std::string::npos) << line;
  const std::string home = line.substr(in + 8);
  std::ifstream release(fs::path(home) / "release");
  std::string implementor, version;
  for (std::string entry; std::getline(release, entry);) {
    // Each value is taken from between the quotes: IMPLEMENTOR="Debian" is 20 characters, and
    // substr(13, 20 - 14) gives the 6 characters of Debian. JAVA_VERSION="17.0.15" is 22
    // characters, and substr(14, 22 - 15) gives 17.0.15.
    if (entry.starts_with("IMPLEMENTOR=\"")) implementor = entry.substr(13, entry.size() - 14);
    if (entry.starts_with("JAVA_VERSION=\"")) version = entry.substr(14, entry.size() - 15);
  }
  // The whole line must match, so a missing release file leaves both fields empty and this
  // expectation fails rather than passing loosely.
  EXPECT_EQ(line, "using the " + implementor + " java " + version + " VM in: " + home);
}

// Prints the arguments joined by "|" with their count, which makes an empty argument visible as
// "||". It then prints each class path entry on its own "cp " line, split at ':'.
constexpr char kApp[] = R"java(package com.acme;
public class App {
  public static void main(String[] args) {
    System.out.println("args=" + String.join("|", args) + " (" + args.length + ")");
    for (String entry : System.getProperty("java.class.path").split(":")) {
      System.out.println("cp " + entry);
    }
  }
}
)java";

// Reports the working directory the program was started in and its argument count, which is how
// the tests see where and with what the launcher ran it.
constexpr char kHello[] = R"java(public class Hello {
  public static void main(String[] args) {
    System.out.println("hello from " + System.getProperty("user.dir") + " " + args.length);
  }
}
)java";

// Each test gets a fresh workspace in ws_, and runs the launcher inside it unless a directory is
// given.
class LauncherRunTest : public ::testing::Test {
 protected:
  ProcessResult Tovik(const std::vector<std::string>& args, const std::string& dir = "",
                      std::vector<std::pair<std::string, std::string>> env = {}) const {
    // The machine's JAVA_HOME is not the test's: a test that pins one says so.
    env.insert(env.begin(), {"JAVA_HOME", ""});
    // Points the cache at a directory inside the workspace, so a run neither reads nor leaves
    // entries in the user's cache.
    env.emplace_back("XDG_CACHE_HOME", ws_.Path("cache"));
    env.emplace_back("CLASSPATH", "");
    env.emplace_back("JARS_DIR", "");
    return RunProcess(ToolPath("tovik"), args, "",
                      {.dir = dir.empty() ? ws_.Path() : dir, .env = env});
  }
  // The lines a run printed that begin with prefix.
  static std::vector<std::string> LinesStartingWith(const std::string& out,
                                                    const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& line : Lines(out)) {
      // rfind with position 0 only matches at the start, so this is a prefix test; the prefix is
      // cut off the lines kept.
      if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
    }
    return found;
  }

  JavaWorkspace ws_;
};

// The class sits under src/com/acme and declares package com.acme, so src is the root. The
// archives beside the root, in its lib/ and in its libs/ follow it, and being empty files is
// enough because only their paths are checked.
TEST_F(LauncherRunTest, ClassFileInItsPackageRunsWithItsRootAndArchivesFirst) {
  ws_.Write("src/com/acme/App.java", kApp);
  ws_.Compile({"src/com/acme/App.java"}, "src");
  for (const char* jar : {"src/beside.jar", "src/lib/in-lib.zip", "src/libs/in-libs.jar"}) {
    ws_.Write(jar, "");
  }
  // Everything after the class file belongs to the program: the empty argument is kept and the
  // second -q is not read as the launcher's option, giving three arguments.
  const ProcessResult result = Tovik({"-q", ws_.Path("src/com/acme/App.class"), "a", "", "-q"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const auto lines = Lines(result.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "args=a||-q (3)");
  const auto class_path = LinesStartingWith(result.out, "cp ");
  ASSERT_GE(class_path.size(), 4u);
  EXPECT_EQ(class_path[0], ws_.Path("src"));
  EXPECT_EQ(std::vector<std::string>(class_path.begin() + 1, class_path.begin() + 4),
            (std::vector<std::string>{ws_.Path("src/beside.jar"), ws_.Path("src/lib/in-lib.zip"),
                                      ws_.Path("src/libs/in-libs.jar")}));
}

// The copied class still declares package com.acme, but other/ does not end in com/acme, so no
// root can be derived and the launcher refuses with exit code 1.
TEST_F(LauncherRunTest, ClassFileOffItsPackagePathFails) {
  ws_.Write("src/com/acme/App.java", kApp);
  ws_.Compile({"src/com/acme/App.java"}, "src");
  ws_.Copy("src/com/acme/App.class", "other/App.class");
  const ProcessResult result = Tovik({"-q", "other/App.class"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err,
            "File " + ws_.Path("other/App.class") + " should be on relative path com/acme\n");
}

// All three spellings name the same class file, and user.dir shows the program runs in dir with
// its one argument.
TEST_F(LauncherRunTest, ClassWithoutPackageRunsInItsDirectoryUnderEveryName) {
  ws_.Write("dir/Hello.java", kHello);
  ws_.Compile({"dir/Hello.java"}, "dir");
  for (const char* target : {"Hello", "Hello.", "Hello.class"}) {
    const ProcessResult result = Tovik({"-q", target, "x"}, ws_.Path("dir"));
    EXPECT_EQ(result.exit_code, 0) << target << result.err;
    EXPECT_EQ(result.out, "hello from " + ws_.Path("dir") + " 1\n") << target;
  }
  // Started from the workspace with a path into dir, the program still runs in dir and gets no
  // arguments.
  const ProcessResult from_above = Tovik({"-q", "dir/Hello.class"});
  EXPECT_EQ(from_above.out, "hello from " + ws_.Path("dir") + " 0\n");
}

// Without -q the launcher writes its banner and the steps it took to the error stream, 10 lines in
// all. The class file is absent from the working directory, so the class is found through
// CLASSPATH, which comes after the current directory.
TEST_F(LauncherRunTest, ClassByNameFromTheClassPathVariableTellsWhichFileWasMissing) {
  ws_.Write("classes/com/acme/App.java", kApp);
  ws_.Compile({"classes/com/acme/App.java"}, "classes");
  const ProcessResult result =
      Tovik({"com.acme.App", "z"}, "", {{"CLASSPATH", ws_.Path("classes")}});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Lines(result.out)[0], "args=z (1)");
  const auto lines = Lines(result.err);
  ASSERT_EQ(lines.size(), 10u) << result.err;
  EXPECT_EQ(lines[2], "");  // the banner's empty line
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 6),
            (std::vector<std::string>{"Could not find file com.acme.App.class",
                                      "will attempt to launch class com.acme.App", ""}));
  EXPECT_EQ(lines[6], "launching class com.acme.App");
  ExpectModernRuntimeNamed(lines[7]);
  // A modular runtime adds no archive of its own lib/.
  EXPECT_EQ(lines[8], "with classpath: " + ws_.Path() + ":" + ws_.Path("classes"));
  EXPECT_EQ(lines[9], "");
}

// Hello.class exists only under classes, so every spelling falls back to the class name and runs
// in the workspace directory rather than in classes.
TEST_F(LauncherRunTest, MissingClassFileIsLaunchedByItsClassName) {
  ws_.Write("classes/Hello.java", kHello);
  ws_.Compile({"classes/Hello.java"}, "classes");
  for (const char* target : {"Hello", "Hello.", "Hello.class"}) {
    const ProcessResult result = Tovik({target}, "", {{"CLASSPATH", ws_.Path("classes")}});
    EXPECT_EQ(result.exit_code, 0) << target << result.err;
    const auto lines = Lines(result.err);
    ASSERT_GE(lines.size(), 5u) << target;
    EXPECT_EQ(lines[3], "Could not find file Hello.class") << target;
    EXPECT_EQ(lines[4], "will attempt to launch class Hello") << target;
    EXPECT_EQ(result.out, "hello from " + ws_.Path() + " 0\n") << target;
  }
}

TEST_F(LauncherRunTest, QuietPrintsNothingBeforeTheProgram) {
  ws_.Write("Hello.java", kHello);
  ws_.Compile({"Hello.java"});
  const ProcessResult result = Tovik({"-q", "Hello"});
  EXPECT_EQ(result.out, "hello from " + ws_.Path() + " 0\n");
  EXPECT_EQ(result.err, "");
}

// An archive app.jar holding com/acme/App and the decoy class named like
// the archive; with or without a manifest naming com.acme.App.
class LauncherArchiveTest : public LauncherRunTest {
 protected:
  // Both classes are compiled once into build; each test packs its own archive from them.
  void SetUp() override {
    ws_.Write("build/com/acme/App.java", kApp);
    ws_.Write("build/org/x/MyApp.java",
              "package org.x; public class MyApp { public static void main(String[] a) {"
              " System.out.println(\"decoy\"); } }");
    ws_.Compile({"build/com/acme/App.java", "build/org/x/MyApp.java"}, "build");
  }
};

// The archive name myapp matches org.x.MyApp, yet the manifest's com.acme.App runs, as the single
// argument "1" shows.
TEST_F(LauncherArchiveTest, ManifestMainClassWinsOverTheArchiveNameMatch) {
  ws_.Jar("dist/myapp.jar", "build", {"com/acme/App.class", "org/x/MyApp.class"}, "com.acme.App");
  ws_.Write("dist/lib/dep.jar", "");
  const ProcessResult result = Tovik({"-q", "dist/myapp.jar", "1"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const auto class_path = LinesStartingWith(result.out, "cp ");
  ASSERT_GE(class_path.size(), 3u);
  EXPECT_EQ(Lines(result.out)[0], "args=1 (1)");
  // The archive first, the archives of its lib next, then the current
  // directory: no class there stands in for the archive's own.
  EXPECT_EQ(std::vector<std::string>(class_path.begin(), class_path.begin() + 3),
            (std::vector<std::string>{ws_.Path("dist/myapp.jar"), ws_.Path("dist/lib/dep.jar"),
                                      ws_.Path()}));
}

// MYAPP and MyApp differ only in case, and the decoy still runs, so the archive name is matched
// without regard to case.
TEST_F(LauncherArchiveTest, WithoutManifestTheClassNamedLikeTheArchiveRuns) {
  ws_.Jar("dist/MYAPP.jar", "build", {"com/acme/App.class", "org/x/MyApp.class"});
  const ProcessResult result = Tovik({"-q", "dist/MYAPP.jar"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "decoy\n");
}

// With no manifest and no class named other, both lines are written and nothing starts.
TEST_F(LauncherArchiveTest, ArchiveWithNeitherFailsWithTwoLines) {
  ws_.Jar("dist/other.jar", "build", {"com/acme/App.class"});
  const ProcessResult result = Tovik({"-q", "dist/other.jar"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "Cannot find any class named other\nin archive file: dist/other.jar\n");
}

TEST_F(LauncherArchiveTest, AClassLargerThanTheFirstPieceReadRunsToo) {
  // Constants of some 200 KiB put the methods far beyond the first 64 KiB
  // the launcher inflates.
  std::string fields;
  // 2000 strings of about 94 characters each give the roughly 200 KiB of constants the comment
  // above counts on.
  for (int i = 0; i < 2000; ++i) {
    fields += "static final String S" + std::to_string(i) + " = \"" + std::string(90, 'a') +
              std::to_string(i) + "\";\n";
  }
  ws_.Write("big/Big.java", "public class Big {\n" + fields +
                                "public static void main(String[] a) {"
                                " System.out.println(\"big\"); } }");
  ws_.Compile({"big/Big.java"}, "big");
  // The compiled class must be well past 64 KiB, or the test would not reach beyond the first
  // piece inflated.
  ASSERT_GT(fs::file_size(ws_.Path("big/Big.class")), 128u * 1024);
  ws_.Jar("Big.jar", "big", {"Big.class"});
  const ProcessResult result = Tovik({"-q", "Big.jar"});
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "big\n");
}

// Only a lower-case .jar marks an archive; APP.JAR is taken as a class name, and the VM reports it
// with its dot turned into a slash.
TEST_F(LauncherArchiveTest, UpperCaseExtensionIsAClassName) {
  ws_.Jar("APP.JAR", "build", {"com/acme/App.class"}, "com.acme.App");
  const ProcessResult result = Tovik({"APP.JAR"});
  EXPECT_EQ(result.exit_code, 1);
  const auto lines = Lines(result.err);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[3], "Could not find file APP.JAR");
  EXPECT_EQ(lines[4], "will attempt to launch class APP.JAR");
  EXPECT_EQ(lines[lines.size() - 2], "Class APP.JAR not found.");
  EXPECT_EQ(lines.back(), "java.lang.NoClassDefFoundError: APP/JAR");
}

// name labels the test and picks out the thread case; err_start is a prefix the error stream must
// begin with, and an empty one matches anything.
struct ExitCase {
  const char* name;
  const char* body;  // of main
  int exit_code;
  const char* out;
  const char* err_start;
};

// Runs TheProgramDecidesTheExitCode once for each ExitCase given below.
class LauncherExitTest : public LauncherRunTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(LauncherExitTest, TheProgramDecidesTheExitCode) {
  const ExitCase& c = GetParam();
  ws_.Write("P.java", std::string("public class P { public static void main(String[] a) throws "
                                  "Exception {") +
                          c.body + "} }");
  ws_.Compile({"P.java"});
  const auto started = std::chrono::steady_clock::now();
  const ProcessResult result = Tovik({"-q", "P"});
  EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err.rfind(c.err_start, 0), 0u) << result.err;
  // The thread sleeps 800 ms before printing, so at least 500 ms elapsing shows the launcher
  // waited for it rather than ending with main.
  if (std::string(c.name) == "thread") {
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
  }
}

// The lambda names each instance after its case, e.g. Cases/LauncherExitTest.thread.
INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherExitTest,
    ::testing::Values(
        ExitCase{"exit", "System.out.println(\"x\"); System.exit(3);", 3, "x\n", ""},
        ExitCase{"throw", "throw new IllegalStateException(\"boom\");", 1, "",
                 "Exception in thread \"main\" java.lang.IllegalStateException: boom\n\tat "
                 "P.main(P.java:1)"},
        ExitCase{"thread",
                 "new Thread(() -> { try { Thread.sleep(800); } catch (Exception e) {}"
                 " System.out.println(\"late\"); }).start(); System.out.println(\"main\");",
                 0, "main\nlate\n", ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(LauncherRunTest, StaticInitializerThatThrowsFailsTheProgram) {
  // The if (true) is needed because Java rejects a static initializer that cannot complete
  // normally; the thrown exception reaches main as ExceptionInInitializerError.
  ws_.Write("Init.java",
            "public class Init { static { if (true) throw new IllegalStateException(\"init\"); }"
            " public static void main(String[] a) {} }");
  ws_.Compile({"Init.java"});
  const ProcessResult result = Tovik({"-q", "Init"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(
      result.err.rfind("Exception in thread \"main\" java.lang.ExceptionInInitializerError", 0), 0u)
      << result.err;
  EXPECT_NE(result.err.find("IllegalStateException: init"), std::string::npos) << result.err;
}

// main here is neither public nor static, so the class counts as having no entry point.
TEST_F(LauncherRunTest, ClassWithNeitherMainNorAppletFails) {
  ws_.Write("com/acme/Tool.java",
            "package com.acme; public class Tool { void main(String[] a) {} }");
  ws_.Compile({"com/acme/Tool.java"});
  const ProcessResult result = Tovik({"-q", "com/acme/Tool.class"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err,
            "Class com.acme.Tool is not an applet and has no\n"
            "public static void main(String[] args) method defined.\n");
}

TEST_F(LauncherRunTest, ClassWhoseSuperclassIsMissingIsReportedWithItsFile) {
  ws_.Write("Base.java", "public class Base {}");
  ws_.Write("Child.java",
            "public class Child extends Base { public static void main(String[] a) {} }");
  ws_.Compile({"Base.java", "Child.java"});
  // Removing Base.class after compiling leaves Child loadable but its superclass missing when it
  // is linked.
  fs::remove(ws_.Path("Base.class"));
  const ProcessResult result = Tovik({"-q", "Child.class"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err,
            "Class Child\nin file Child.class cannot be loaded.\n"
            "Probably a superclass or interface cannot be found.\n"
            "java.lang.NoClassDefFoundError: Base\n");
}

// The home of a JDK newer than the one the launcher runs on, or empty.
std::string NewerJDK() {
  // The error_code overload means a missing /usr/lib/jvm yields no entries and an empty result
  // instead of an exception.
  std::error_code error;
  for (const auto& home : fs::directory_iterator("/usr/lib/jvm", error)) {
    std::ifstream release(home.path() / "release");
    std::string line;
    while (std::getline(release, line)) {
      // stoi reads only the leading digits: a JAVA_VERSION of "21.0.2" gives 21, which counts as
      // newer; the first such home in directory order that also has javac is returned.
      if (line.starts_with("JAVA_VERSION=\"") && std::stoi(line.substr(14)) > 17 &&
          fs::exists(home.path() / "bin" / "javac")) {
        return home.path().string();
      }
    }
  }
  return {};
}

// The class file's version picks the runtime: the first in discovery order
// that can load it.
TEST_F(LauncherRunTest, AClassForANewerJavaRunsOnARuntimeThatCanLoadIt) {
  const std::string newer = NewerJDK();
  if (newer.empty()) GTEST_SKIP() << "needs a second JDK, newer than 17, in /usr/lib/jvm";
  ws_.Write("Hello.java", kHello);
  // Compiling with the newer javac gives the class a class file version 17 cannot load, so the
  // launcher must pick the other runtime.
  const ProcessResult compiled =
      RunProcess(newer + "/bin/javac", {"-d", ws_.Path("newer"), ws_.Path("Hello.java")});
  ASSERT_EQ(compiled.exit_code, 0) << compiled.err;
  const ProcessResult result = Tovik({"newer/Hello.class"});
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  const auto lines = Lines(result.err);
  ASSERT_EQ(lines.size(), 7u) << result.err;
  ExpectModernRuntimeNamed(lines[4]);
  EXPECT_TRUE(lines[4].ends_with(" in: " + newer)) << lines[4];
  EXPECT_EQ(result.out, "hello from " + ws_.Path("newer") + " 0\n");
}

// A class file made for a Java that no installed runtime is: the launcher
// says so, naming what is installed, and starts no VM. A runtime JAVA_HOME
// names is the only one considered.
TEST_F(LauncherRunTest, AClassNoInstalledRuntimeCanLoadIsRefusedNamingTheRuntimes) {
  ws_.Write("Hello.java", kHello);
  ws_.Compile({"Hello.java"});
  // A class file starts with a 4-byte magic number and a 2-byte minor version, so byte 7 is the
  // low byte of the big-endian major version.
  std::fstream(ws_.Path("Hello.class"), std::ios::in | std::ios::out | std::ios::binary)
      .seekp(7)
      .put(99);  // the major version: Java 55
  const std::string needs =
      "Hello.class needs Java 55 or later (class file version 99); installed: ";
  // With JAVA_HOME empty every installed runtime is considered, and each is listed after
  // "installed: ".
  const ProcessResult searched = Tovik({"-q", "Hello"});
  EXPECT_EQ(searched.exit_code, 1);
  EXPECT_TRUE(searched.err.starts_with(needs + "Java ")) << searched.err;
  EXPECT_NE(searched.err.find("Java 17 in /usr/lib/jvm/"), std::string::npos) << searched.err;

  // Resolving the javac link and going up twice from bin/javac gives the JDK home.
  const std::string java17 = fs::canonical("/usr/bin/javac").parent_path().parent_path().string();
  // With JAVA_HOME set, only that runtime is listed, and it is marked as coming from JAVA_HOME.
  const ProcessResult pinned = Tovik({"-q", "Hello.class"}, "", {{"JAVA_HOME", java17}});
  EXPECT_EQ(pinned.exit_code, 1);
  EXPECT_EQ(pinned.err, needs + "Java 17 in " + java17 + " (JAVA_HOME)\n");
}

// An empty directory as JAVA_HOME is warned about once on the error stream, then another runtime
// is found and the program still exits 0.
TEST_F(LauncherRunTest, AJavaHomeWithoutARuntimeIsWarnedAboutAndPassedOver) {
  ws_.Write("Hello.java", kHello);
  ws_.Compile({"Hello.java"});
  fs::create_directories(ws_.Path("nojava"));
  const ProcessResult result = Tovik({"-q", "Hello"}, "", {{"JAVA_HOME", ws_.Path("nojava")}});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "hello from " + ws_.Path() + " 0\n");
  EXPECT_EQ(result.err, "Warning: JAVA_HOME " + ws_.Path("nojava") +
                            " holds no Java runtime; looking for another\n");
}

// Two lines: the launcher's own version, then the runtime it would choose, named from that
// runtime's release file.
TEST_F(LauncherRunTest, VersionNamesTheLauncherAndTheRuntimeItWouldUse) {
  const ProcessResult result = Tovik({"--version"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const auto lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 2u) << result.out;
  EXPECT_TRUE(lines[0].starts_with("Tovik Java launcher version ")) << lines[0];
  ExpectModernRuntimeNamed(lines[1]);
}

TEST_F(LauncherRunTest, AFileThatIsNotAClassFileIsNamedWithTheReadersMessage) {
  ws_.Write("Bad.class", "this is not a class file");
  // The zero-byte file is reached by the bare name Empty, and reading it stops before the magic
  // number.
  ws_.Write("Empty.class", "");
  const struct {
    const char* target;
    std::string shown;
  } cases[] = {{"Bad.class", ws_.Path("Bad.class") + ": Bad magic number."},
               {"Empty", ws_.Path("Empty.class") + ": premature end of file reached"}};
  for (const auto& c : cases) {
    const ProcessResult result = Tovik({"-q", c.target});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, "Unexpected Error Occurred\n" + c.shown + "\n");
  }
}

// The manifest's class is named as missing, then the archive-name lookup for app is tried and
// fails with the usual two lines.
TEST_F(LauncherRunTest, AManifestClassTheArchiveLacksIsNamed) {
  ws_.Write("app/readme.txt", "");
  ws_.Jar("app.jar", "app", {"readme.txt"}, "com.acme.Missing");
  const ProcessResult result = Tovik({"-q", "app.jar"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err,
            "The manifest's Main-Class com.acme.Missing is not in app.jar\n"
            "Cannot find any class named app\nin archive file: app.jar\n");
}

// With every Java home hidden in a mount namespace of its own and no java
// on PATH, the launcher finds no runtime and says where it looked.
TEST_F(LauncherRunTest, NoRuntimeInstalledIsReported) {
  ws_.Write("emptybin/readme.txt", "");
  // The script's $0 and $1 take the two arguments that follow, so tovik runs with only the empty
  // emptybin directory on PATH.
  const auto result = RunWithEmptyDirectory("/usr/lib/jvm", "PATH=$1 exec \"$0\" -q Hello",
                                            {ToolPath("tovik"), ws_.Path("emptybin")},
                                            {.dir = ws_.Path(), .env = {{"JAVA_HOME", ""}}});
  // result is read through ->, so it is used only after this requirement for a mount namespace has
  // been checked.
  TOVIK_REQUIRE(result, "a mount namespace");
  EXPECT_EQ(result->exit_code, 1);
  EXPECT_EQ(result->err,
            "MS Java runtime not found\n"
            "Looked at JAVA_HOME (not set),\n"
            "the java on PATH (none) and the Java homes in /usr/lib/jvm.\n"
            "Install a JDK, or set JAVA_HOME to the directory of one.\n");
}

}  // namespace
}  // namespace tovik::test_support
