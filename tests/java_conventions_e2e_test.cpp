// The launcher beside java on the same command line: what the program
// prints, what goes to standard error and the exit code agree with what a
// user of today's java expects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "support/java_workspace.h"
#include "support/process.h"

namespace tovik::test_support {
namespace {

namespace fs = std::filesystem;

// The JDK the launcher chooses by default, whose java is the reference.
const std::string kJava = fs::canonical("/usr/bin/java").string();

constexpr char kHello[] = R"java(public class Hello {
  public static void main(String[] args) { System.out.println("%s " + String.join(",", args)); }
}
)java";

std::string HelloSaying(const std::string& word) {
  std::string text = kHello;
  return text.replace(text.find("%s"), 2, word);
}

class JavaConventionsTest : public testing::Test {
 protected:
  ProcessOptions Options(const std::string& dir,
                         std::vector<std::pair<std::string, std::string>> env) const {
    env.insert(env.end(), {{"CLASSPATH", ""},
                           {"JARS_DIR", ""},
                           {"JDK_JAVA_OPTIONS", ""},
                           {"XDG_CACHE_HOME", ws_.Path("cache")}});
    return {.dir = ws_.Path(dir), .env = env};
  }
  ProcessResult Tovik(const std::vector<std::string>& args, const std::string& dir = "",
                      std::vector<std::pair<std::string, std::string>> env = {}) const {
    return RunProcess(ToolPath("tovik"), args, "", Options(dir, std::move(env)));
  }
  ProcessResult Java(const std::vector<std::string>& args, const std::string& dir = "",
                     std::vector<std::pair<std::string, std::string>> env = {}) const {
    return RunProcess(kJava, args, "", Options(dir, std::move(env)));
  }
  // Hello saying the word, compiled into dir.
  void MakeHello(const std::string& dir, const std::string& word) const {
    ws_.Write(dir + "/Hello.java", HelloSaying(word));
    ws_.Compile({dir + "/Hello.java"}, dir);
  }

  JavaWorkspace ws_;
};

// A file target's own class runs, never one of the same name in the current
// directory or in an archive beside it.
TEST_F(JavaConventionsTest, AFileTargetRunsItsOwnClassNotAShadow) {
  MakeHello("shadow", "shadow");
  MakeHello("arch", "jar");
  ws_.Jar("arch/hello.jar", "arch", {"Hello.class"}, "Hello");
  MakeHello("other", "other");
  ws_.Jar("app/other.jar", "other", {"Hello.class"});
  MakeHello("app", "app");
  const struct {
    std::vector<std::string> tovik;
    std::vector<std::string> java;
    std::string dir;
  } rows[] = {
      {{"-q", "../arch/hello.jar", "x"}, {"-jar", "../arch/hello.jar", "x"}, "shadow"},
      {{"-q", "../app/Hello.class", "x"},
       {"-cp", "../app:../app/other.jar", "Hello", "x"},
       "shadow"},
      {{"-q", "Hello.class", "x"}, {"-cp", ".:other.jar", "Hello", "x"}, "app"},
      {{"-q", "../app/Hello.java", "x"}, {"../app/Hello.java", "x"}, "shadow"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.tovik));
    const ProcessResult java = Java(row.java, row.dir);
    const ProcessResult tovik = Tovik(row.tovik, row.dir);
    EXPECT_NE(java.out, "shadow x\n");
    EXPECT_EQ(tovik.out, java.out) << tovik.err;
    EXPECT_EQ(tovik.exit_code, java.exit_code);
  }
}

// Standard output carries the program's output alone, byte for byte.
TEST_F(JavaConventionsTest, StandardOutputIsTheProgramsAlone) {
  ws_.Write("Gen.java", R"java(public class Gen {
  public static void main(String[] args) {
    for (int i = 0; i < 1000; i++) System.out.print(i + ",\u00e9\r\n");
    System.err.println("to stderr");
  }
}
)java");
  ws_.Compile({"Gen.java"});
  const ProcessResult java = Java({"Gen"});
  ASSERT_EQ(java.exit_code, 0) << java.err;
  for (const auto& args : {std::vector<std::string>{"-q", "Gen"}, {"Gen"}}) {
    const ProcessResult tovik = Tovik(args);
    EXPECT_EQ(tovik.exit_code, 0);
    EXPECT_TRUE(tovik.out == java.out) << "standard output differs from java's";
    EXPECT_TRUE(tovik.err.ends_with(java.err)) << tovik.err;
  }
  EXPECT_EQ(Tovik({"-q", "Gen"}).err, java.err);
}

// Argument files, JDK_JAVA_OPTIONS, class path wildcards and -jar, each
// beside java on the same command line: the same output, the same exit
// code and the same words on standard error.
TEST_F(JavaConventionsTest, CommandLinesReadAsJavaReadsThem) {
  ws_.Write("src/Show.java", R"java(public class Show {
  public static void main(String[] args) {
    System.out.println(System.getProperty("p") + " " + String.join("|", args) + " "
        + new lib.Lib().toString());
  }
}
)java");
  ws_.Write("src/lib/Lib.java",
            "package lib; public class Lib { public String toString() { return \"lib\"; } }");
  ws_.Compile({"src/lib/Lib.java"}, "libclasses");
  ws_.Compile({"src/Show.java"}, "classes", ws_.Path("libclasses"));
  ws_.Jar("lib/lib.jar", "libclasses", {"lib/Lib.class"});
  ws_.Jar("app.jar", "classes", {"Show.class"}, "Show");
  ws_.Write("app.mf", "Class-Path: lib/lib.jar\n");
  ASSERT_EQ(RunProcess("/usr/bin/jar", {"ufm", ws_.Path("app.jar"), ws_.Path("app.mf")}).exit_code,
            0);
  ws_.Write("opts.txt", "-cp classes:lib/*  # the class path\n-Dp=\"a b\" Show 'x y' @rest\n");
  ws_.Write("cp.txt", "classes:lib/lib.jar");
  const struct {
    const char* what;
    std::vector<std::string> tovik;
    std::vector<std::string> java;
    std::vector<std::pair<std::string, std::string>> env;
  } rows[] = {
      {"an argument file", {"-q", "@opts.txt", "@z"}, {"@opts.txt", "@z"}, {}},
      {"a file for a value", {"-q", "-cp", "@cp.txt", "Show"}, {"-cp", "@cp.txt", "Show"}, {}},
      {"@@ for @",
       {"-q", "-cp", "classes:lib/lib.jar", "-Dp=@@x", "Show", "@@y"},
       {"-cp", "classes:lib/lib.jar", "-Dp=@@x", "Show", "@@y"},
       {}},
      {"a missing file", {"-q", "@nope.txt"}, {"@nope.txt"}, {}},
      {"a wildcard", {"-q", "-cp", "lib/*:classes", "Show"}, {"-cp", "lib/*:classes", "Show"}, {}},
      {"a wildcard in CLASSPATH",
       {"-q", "Show", "1"},
       {"Show", "1"},
       {{"CLASSPATH", "classes:lib/*"}}},
      {"-jar", {"-q", "-jar", "app.jar", "1"}, {"-jar", "app.jar", "1"}, {}},
      {"JDK_JAVA_OPTIONS",
       {"-q", "Show"},
       {"Show"},
       {{"JDK_JAVA_OPTIONS", "-Dp='from env' -cp classes:lib/lib.jar"}}},
      {"JDK_JAVA_OPTIONS before the command line",
       {"-q", "-Dp=line", "Show"},
       {"-Dp=line", "Show"},
       {{"JDK_JAVA_OPTIONS", "-Dp=env -cp classes:lib/lib.jar"}}},
      {"JDK_JAVA_OPTIONS naming a class",
       {"-q", "-cp", "classes", "Show"},
       {"-cp", "classes", "Show"},
       {{"JDK_JAVA_OPTIONS", "-Dp=1 Show"}}},
      {"JDK_JAVA_OPTIONS with -jar",
       {"-q", "Show"},
       {"Show"},
       {{"JDK_JAVA_OPTIONS", "-jar app.jar"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const ProcessResult java = Java(row.java, "", row.env);
    const ProcessResult tovik = Tovik(row.tovik, "", row.env);
    EXPECT_EQ(tovik.out, java.out) << tovik.err;
    EXPECT_EQ(tovik.exit_code, java.exit_code);
    EXPECT_EQ(tovik.err, java.err);
  }
}

// What a jar's manifest asks of the VM besides its class, applied as
// java -jar applies it: packages opened and exported, an agent started.
TEST_F(JavaConventionsTest, AJarsManifestAsksTheVMWhatJavaJarGives) {
  ws_.Write("src/app/Main.java", R"java(package app;
public class Main {
  public static void main(String[] args) throws Exception {
    java.lang.reflect.Field value = String.class.getDeclaredField("value");
    value.setAccessible(true);
    Class.forName("sun.security.util.Debug").getMethod("isOn", String.class).invoke(null, "x");
    System.out.println("opened and exported, agent " + Agent.seen);
  }
}
)java");
  ws_.Write("src/app/Agent.java", R"java(package app;
public class Agent {
  static boolean seen;
  public static void agentmain(String options, java.lang.instrument.Instrumentation i) {
    seen = true;
  }
}
)java");
  ws_.Compile({"src/app/Main.java", "src/app/Agent.java"}, "classes");
  ws_.Jar("app.jar", "classes", {"app/Main.class", "app/Agent.class"}, "app.Main");
  ws_.AddToManifest("app.jar",
                    "Add-Opens: java.base/java.lang\nAdd-Exports: java.base/sun.security.util\n"
                    "Launcher-Agent-Class: app.Agent\n");
  const ProcessResult java = Java({"-jar", "app.jar"});
  ASSERT_EQ(java.out, "opened and exported, agent true\n") << java.err;
  const ProcessResult tovik = Tovik({"-q", "app.jar"});
  EXPECT_EQ(tovik.out, java.out) << tovik.err;
  EXPECT_EQ(tovik.err, java.err);
  EXPECT_EQ(tovik.exit_code, 0);
}

// The home of the newest JDK in /usr/lib/jvm newer than 17, or empty.
std::string NewerJDK() {
  std::string newest;
  int newest_release = 17;
  std::error_code error;
  for (const auto& home : fs::directory_iterator("/usr/lib/jvm", error)) {
    std::ifstream release(home.path() / "release");
    for (std::string line; std::getline(release, line);) {
      if (!line.starts_with("JAVA_VERSION=\"")) continue;
      const int found = std::stoi(line.substr(14));
      if (found > newest_release && fs::exists(home.path() / "bin" / "javac")) {
        newest_release = found;
        newest = home.path().string();
      }
    }
  }
  return newest;
}

// A class named by name, found through -cp or CLASSPATH, chooses the
// runtime by its class file's version, as a class file target does; one
// that no installed runtime can load is said to need a newer Java.
TEST_F(JavaConventionsTest, AClassByNameChoosesTheRuntimeThatCanLoadIt) {
  const std::string newer = NewerJDK();
  if (newer.empty()) GTEST_SKIP() << "needs a second JDK, newer than 17, in /usr/lib/jvm";
  ws_.Write("Hello.java", HelloSaying("newer"));
  ASSERT_EQ(
      RunProcess(newer + "/bin/javac", {"-d", ws_.Path("newer"), ws_.Path("Hello.java")}).exit_code,
      0);
  const ProcessResult java =
      RunProcess(newer + "/bin/java", {"-cp", "newer", "Hello", "x"}, "", Options("", {}));
  ASSERT_EQ(java.out, "newer x\n") << java.err;
  for (const auto& [args, env] :
       {std::pair<std::vector<std::string>, std::vector<std::pair<std::string, std::string>>>{
            {"-q", "-cp", "newer", "Hello", "x"}, {}},
        {{"-q", "Hello", "x"}, {{"CLASSPATH", ws_.Path("newer")}}}}) {
    const ProcessResult tovik = Tovik(args, "", env);
    EXPECT_EQ(tovik.out, java.out) << tovik.err;
    EXPECT_EQ(tovik.err, java.err);
    EXPECT_EQ(tovik.exit_code, 0);
  }
  std::fstream(ws_.Path("newer/Hello.class"), std::ios::in | std::ios::out | std::ios::binary)
      .seekp(7)
      .put(99);
  const ProcessResult refused = Tovik({"-q", "-cp", "newer", "Hello"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_TRUE(refused.err.starts_with(ws_.Path("newer/Hello.class") +
                                      " needs Java 55 or later (class file version 99)"))
      << refused.err;
}

// A target that names no program says what is wrong with it: a missing
// archive in java -jar's words, a missing source in java's.
TEST_F(JavaConventionsTest, ATargetThatNamesNoProgramSaysWhy) {
  const ProcessResult java = Java({"-jar", "nope.jar"});
  const ProcessResult tovik = Tovik({"-q", "nope.jar"});
  EXPECT_EQ(tovik.err, java.err);
  EXPECT_EQ(tovik.exit_code, java.exit_code);
  const std::pair<const char*, const char*> rows[] = {
      {"Nope.java", "error: file not found: Nope.java\n"},
      {".", "Error: . is a directory; name a class, a class file, an archive or a source file\n"}};
  for (const auto& [target, said] : rows) {
    const ProcessResult result = Tovik({"-q", target});
    EXPECT_EQ(result.err, said);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.exit_code, 1);
  }
}

// On a runtime with Java 25's main methods a class file or an archive whose
// main is an instance main, or takes no arguments, runs as that java runs it.
TEST_F(JavaConventionsTest, Java25MainMethodsRunFromClassFilesAndArchives) {
  const std::string newer = NewerJDK();
  if (newer.empty() || !fs::exists(newer + "/lib/modules") ||
      RunProcess(newer + "/bin/java", {"-version"}).err.find("\"25") == std::string::npos) {
    GTEST_SKIP() << "needs JDK 25 in /usr/lib/jvm";
  }
  ws_.Write("Inst.java",
            "public class Inst { void main() { System.out.println(\"instance\"); } }\n");
  ASSERT_EQ(
      RunProcess(newer + "/bin/javac", {"-d", ws_.Path("c25"), ws_.Path("Inst.java")}).exit_code,
      0);
  ws_.Jar("inst.jar", "c25", {"Inst.class"}, "Inst");
  const ProcessResult java =
      RunProcess(newer + "/bin/java", {"-cp", "c25", "Inst"}, "", Options("", {}));
  ASSERT_EQ(java.out, "instance\n") << java.err;
  for (const char* target : {"c25/Inst.class", "inst.jar"}) {
    const ProcessResult tovik = Tovik({"-q", target});
    EXPECT_EQ(tovik.out, java.out) << target << tovik.err;
    EXPECT_EQ(tovik.exit_code, 0) << target;
  }
}

// Argument files of random text, after a first line naming the class: the
// program gets the arguments java gives it.
TEST_F(JavaConventionsTest, RandomArgumentFilesGiveTheArgumentsJavaGives) {
  ws_.Write("Args.java", R"java(public class Args {
  public static void main(String[] args) {
    for (String arg : args) System.out.println("<" + arg.replace("\n", "\\n") + ">");
  }
}
)java");
  ws_.Compile({"Args.java"});
  constexpr std::string_view kAlphabet = "ab  \t\n\r\"'\\#@=";
  std::mt19937 random(20261217);
  for (int round = 0; round < 40; ++round) {
    std::string text = "Args\n";
    const int length = std::uniform_int_distribution<int>(1, 40)(random);
    for (int i = 0; i < length; ++i) {
      text +=
          kAlphabet[std::uniform_int_distribution<std::size_t>(0, kAlphabet.size() - 1)(random)];
    }
    SCOPED_TRACE(testing::PrintToString(text));
    ws_.Write("random.txt", text);
    const ProcessResult java = Java({"@random.txt"});
    const ProcessResult tovik = Tovik({"-q", "@random.txt"});
    EXPECT_EQ(tovik.out, java.out);
    EXPECT_EQ(tovik.exit_code, java.exit_code);
  }
}

}  // namespace
}  // namespace tovik::test_support
