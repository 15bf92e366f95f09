// A source file runs as `java X.java` of the same runtime runs it, against
// the class path it names, and a run from the cache never runs it against
// another: each row compares standard output, standard error and the exit
// code with java's, on the run that compiles and again on the cached run.
// Every row runs on JDK 17 and on JDK 25.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/java_workspace.h"
#include "support/jdks.h"
#include "support/process.h"

namespace tovik::test_support {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using Args = std::vector<std::string>;

// The program of the class path rows: it calls lang.Lang from an archive.
constexpr char kUsesLang[] =
    "public class UsesLang {\n"
    "  public static void main(String[] a) { System.out.println(lang.Lang.text()); }\n"
    "}\n";

class SourceAsJavaTest : public ::testing::TestWithParam<Jdk> {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(GetParam().home) / "bin/java")) {
      GTEST_SKIP() << GetParam().home << " is not installed";
    }
  }
  std::string Home() const { return GetParam().home; }

  ProcessOptions Options(const std::string& home) const {
    return {.dir = ws_.Path(),
            .env = {{"XDG_CACHE_HOME", ws_.Path("cache")},
                    {"JAVA_HOME", home},
                    {"CLASSPATH", ""},
                    {"JARS_DIR", ""}}};
  }
  ProcessResult Tovik(const Args& args, const std::string& home = "") const {
    Args quiet = {"-q"};
    quiet.insert(quiet.end(), args.begin(), args.end());
    return RunProcess(ToolPath("tovik"), quiet, "", Options(home.empty() ? Home() : home));
  }
  ProcessResult Java(const Args& args, const std::string& home = "") const {
    const std::string java = (home.empty() ? Home() : home) + "/bin/java";
    return RunProcess(java, args, "", {.dir = ws_.Path(), .env = {{"CLASSPATH", ""}}});
  }
  static void ExpectSame(const ProcessResult& tovik, const ProcessResult& java,
                         const std::string& what) {
    EXPECT_EQ(tovik.out, java.out) << what;
    EXPECT_EQ(tovik.err, java.err) << what;
    EXPECT_EQ(tovik.exit_code, java.exit_code) << what;
  }
  // The launcher's run of the arguments, on the run that compiles and on the
  // cached run, against java's run of java_args.
  void ExpectBothRunsAsJava(const Args& args, const Args& java_args, const std::string& row) {
    const ProcessResult java = Java(java_args);
    ExpectSame(Tovik(args), java, row + ", first run");
    ExpectSame(Tovik(args), java, row + ", cached run");
  }

  // An archive of lang.Lang whose one method is named method and returns
  // the text.
  void WriteLangArchive(const std::string& jar, const std::string& method,
                        const std::string& text) const {
    fs::remove_all(ws_.Path("lang-build"));
    ws_.Write("lang-build/src/lang/Lang.java",
              "package lang;\npublic class Lang {\n  public static String " + method +
                  "() { return \"" + text + "\"; }\n}\n");
    ws_.Compile({"lang-build/src/lang/Lang.java"}, "lang-build/classes");
    ws_.Jar(jar, "lang-build/classes", {"lang"});
  }

  JavaWorkspace ws_;
};

TEST_P(SourceAsJavaTest, ArchivesInLibAreOnTheSourcesClassPath) {
  ws_.Write("UsesLang.java", kUsesLang);
  WriteLangArchive("lib/some.jar", "text", "from lib");
  ExpectBothRunsAsJava({"UsesLang.java"}, {"-cp", "lib/some.jar", "UsesLang.java"}, "lib");
}

TEST_P(SourceAsJavaTest, AClassPathThenNoneCompilesAgainAndFailsAsJavaFails) {
  ws_.Write("UsesLang.java", kUsesLang);
  WriteLangArchive("jars/some.jar", "text", "from -cp");
  ExpectBothRunsAsJava({"-cp", "jars/some.jar", "UsesLang.java"},
                       {"-cp", "jars/some.jar", "UsesLang.java"}, "with -cp");
  const ProcessResult java = Java({"UsesLang.java"});
  ASSERT_NE(java.exit_code, 0);
  ExpectBothRunsAsJava({"UsesLang.java"}, {"UsesLang.java"}, "without -cp");
}

// The archive is replaced by one of the same size and time whose method has
// another name: the source no longer compiles against it.
TEST_P(SourceAsJavaTest, AnArchiveReplacedWithAnotherApiCompilesAgain) {
  ws_.Write("UsesLang.java", kUsesLang);
  WriteLangArchive("lib/some.jar", "text", "one");
  const Args java_args = {"-cp", "lib/some.jar", "UsesLang.java"};
  ExpectBothRunsAsJava({"UsesLang.java"}, java_args, "before");
  const auto size = fs::file_size(ws_.Path("lib/some.jar"));
  const auto time = fs::last_write_time(ws_.Path("lib/some.jar"));
  WriteLangArchive("lib/some.jar", "tixt", "one");
  fs::last_write_time(ws_.Path("lib/some.jar"), time);
  ASSERT_EQ(fs::file_size(ws_.Path("lib/some.jar")), size) << "the fixture needs the same size";
  ASSERT_NE(Java(java_args).exit_code, 0);
  ExpectBothRunsAsJava({"UsesLang.java"}, java_args, "after");
}

// The launcher's runtime changes between runs: each runs as its own java.
TEST_P(SourceAsJavaTest, AnotherRuntimeCompilesAgain) {
  ws_.Write("Feature.java",
            "public class Feature { public static void main(String[] a) {\n"
            "  System.out.println(Runtime.version().feature()); } }\n");
  for (const Jdk& jdk : kJdks) {
    if (!fs::exists(fs::path(jdk.home) / "bin/java")) continue;
    const ProcessResult java = Java({"Feature.java"}, jdk.home);
    ExpectSame(Tovik({"Feature.java"}, jdk.home), java, jdk.name);
    ExpectSame(Tovik({"Feature.java"}), Java({"Feature.java"}), "back on the first");
  }
}

// A preview language feature of the runtime: without --enable-preview the
// source fails to compile as java's does; with it, it runs as java runs it
// (a runtime before 22 asks for --source, as its java does).
TEST_P(SourceAsJavaTest, EnablingPreviewCompilesAgain) {
  const bool has_primitive_patterns = std::string(GetParam().name) == "Jdk25";
  ws_.Write("Prev.java", has_primitive_patterns
                             ? "public class Prev { public static void main(String[] a) {\n"
                               "  Object o = 42;\n"
                               "  switch (o) { case int i -> System.out.println(\"int \" + i);\n"
                               "    default -> System.out.println(\"other\"); } } }\n"
                             : "public class Prev { public static void main(String[] a) {\n"
                               "  System.out.println(\"plain\"); } }\n");
  ExpectBothRunsAsJava({"Prev.java"}, {"Prev.java"}, "without --enable-preview");
  ExpectBothRunsAsJava({"--enable-preview", "Prev.java"}, {"--enable-preview", "Prev.java"},
                       "with --enable-preview");
}

// cp -p, tar and rsync -t restore a file's time: the edit is seen all the same.
TEST_P(SourceAsJavaTest, ASameSizeEditWithTheOldTimeCompilesAgain) {
  ws_.Write("Edit.java",
            "public class Edit { public static void main(String[] a) { System.out.println(1); "
            "} }\n");
  ExpectBothRunsAsJava({"Edit.java"}, {"Edit.java"}, "before");
  const auto time = fs::last_write_time(ws_.Path("Edit.java"));
  ws_.Write("Edit.java",
            "public class Edit { public static void main(String[] a) { System.out.println(2); "
            "} }\n");
  fs::last_write_time(ws_.Path("Edit.java"), time);
  ExpectBothRunsAsJava({"Edit.java"}, {"Edit.java"}, "after");
}

// The one cache entry's class archive.
std::string EntryArchive(const std::string& cache) {
  for (const auto& entry : fs::directory_iterator(cache)) {
    if (!entry.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(entry.path())) {
      if (file.path().extension() == ".jar") return file.path().string();
    }
  }
  return "";
}

// A class of the entry that the VM refuses, here one the main class needs
// later, damaged in place: the run ends as for a damaged main class, and the
// next run compiles again.
TEST_P(SourceAsJavaTest, ADamagedClassThatIsNotTheMainClassIsCompiledAgain) {
  ws_.Write("Uses.java",
            "public class Uses { public static void main(String[] a) {\n"
            "  System.out.println(Helper.name()); } }\n"
            "class Helper { static String name() { return \"helper\"; } }\n");
  ExpectBothRunsAsJava({"Uses.java"}, {"Uses.java"}, "before");
  const std::string archive = EntryArchive(ws_.Path("cache/tovik/classes"));
  ASSERT_NE(archive, "");
  std::fstream jar(archive, std::ios::in | std::ios::out | std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(jar), {});
  // The stored class file follows its local header: its magic is the first
  // 0xCAFEBABE after the entry name.
  const auto magic = bytes.find("\xca\xfe\xba\xbe", bytes.find("Helper.class"));
  ASSERT_NE(magic, std::string::npos);
  jar.seekp(static_cast<std::streamoff>(magic));
  jar.write("JUNK", 4);
  jar.close();

  // The launcher's own message, whichever stream the launcher's text takes.
  const ProcessResult damaged = Tovik({"Uses.java"});
  EXPECT_EQ(damaged.out + damaged.err,
            "Class Uses could not be run from the source cache;\n"
            "the next run compiles its source again.\n");
  EXPECT_EQ(damaged.exit_code, 1);
  ExpectBothRunsAsJava({"Uses.java"}, {"Uses.java"}, "after");
}

// The program holds its class archive open: emptying the cache while it runs
// takes no class away, also one it has not loaded yet.
TEST_P(SourceAsJavaTest, ClearingTheCacheKeepsARunningProgramsClasses) {
  ws_.Write("Waits.java",
            "import java.nio.file.*;\n"
            "public class Waits { public static void main(String[] a) throws Exception {\n"
            "  Files.write(Path.of(\"ready\"), new byte[0]);\n"
            "  while (!Files.exists(Path.of(\"go\"))) Thread.sleep(20);\n"
            "  System.out.println(Later.text()); } }\n"
            "class Later { static String text() { return \"later\"; } }\n");
  ws_.Write("go", "");
  ExpectBothRunsAsJava({"Waits.java"}, {"Waits.java"}, "compiled");
  fs::remove(ws_.Path("ready"));
  fs::remove(ws_.Path("go"));
  ProcessOptions options = Options(Home());
  options.timeout = 60s;
  Process running(ToolPath("tovik"), {"-q", "Waits.java"}, options);
  while (!fs::exists(ws_.Path("ready")) && running.Running()) std::this_thread::sleep_for(20ms);
  const ProcessResult cleared = Tovik({"--clear-cache"});
  EXPECT_EQ(cleared.exit_code, 0) << cleared.err;
  EXPECT_FALSE(fs::exists(ws_.Path("cache/tovik/classes")));
  ws_.Write("go", "");
  const ProcessResult result = running.Wait();
  EXPECT_EQ(result.out, "later\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_code, 0);
}

// An archive on the default class path that cannot be read is passed over:
// the program runs as java runs it, and the compile says what it left off.
TEST_P(SourceAsJavaTest, ADamagedArchiveBesideTheSourceIsPassedOver) {
  ws_.Write("Hello.java",
            "public class Hello { public static void main(String[] a) {\n"
            "  System.out.println(\"hello\"); } }\n");
  ws_.Write("broken.jar", "not an archive at all");
  const ProcessResult java = Java({"Hello.java"});
  const ProcessResult first = Tovik({"Hello.java"});
  EXPECT_EQ(first.out, java.out);
  EXPECT_EQ(first.exit_code, java.exit_code);
  EXPECT_EQ(first.err, java.err + "Warning: " + ws_.Path("broken.jar") +
                           " cannot be read as an archive (zip END header not found); left off "
                           "the compiler's class path\n");
  ExpectSame(Tovik({"Hello.java"}), java, "cached run");
}

// The main methods of Java 25: where the runtime has them, an instance main
// and a compact source file run as java runs them; before, java's messages.
TEST_P(SourceAsJavaTest, MainMethodsOfTheRuntime) {
  struct Source {
    const char* file;
    const char* text;
  };
  const Source sources[] = {
      {"Inst.java",
       "public class Inst { Inst() { System.out.println(\"made\"); }\n"
       "  void main() { System.out.println(\"instance\"); } }\n"},
      {"InstArgs.java",
       "class InstArgs { void main(String[] a) { System.out.println(a.length); }\n"
       "  static void main() { System.out.println(\"static, none\"); } }\n"},
      {"Compact.java",
       "void main() {\n  System.out.println(\"compact \" + getClass().getName());\n}\n"},
      {"NoMain.java", "public class NoMain { static void helper() {} }\n"},
  };
  for (const Source& source : sources) {
    ws_.Write(source.file, source.text);
    ExpectBothRunsAsJava({source.file, "x"}, {source.file, "x"}, source.file);
  }
}

// What the launcher wrote on standard error after its banner and its status
// report, each of which ends with an empty line.
std::string AfterBannerAndReport(const std::string& err) {
  std::string::size_type at = 0;
  for (int blank = 0; blank < 2; ++blank) {
    at = err.find("\n\n", at);
    if (at == std::string::npos) return "(no banner and report in: " + err + ")";
    at += 2;
  }
  return err.substr(at);
}

// A script (no ".java" in its name) starting with a "#!" line that calls
// tovik runs by its own path as java --source runs it: the first line is
// blanked, so the compiler's line numbers are the file's, and the arguments
// reach the program.
TEST_P(SourceAsJavaTest, AScriptRunsByItsPathAsJavaSourceRunsIt) {
  struct Script {
    const char* name;
    const char* body;  // after the "#!" line
  };
  const Script scripts[] = {
      {"greet",
       "public class Greet { public static void main(String[] a) {\n"
       "  System.out.println(\"hello \" + String.join(\",\", a)); } }\n"},
      {"broken",
       "public class Broken { public static void main(String[] a) {\n"
       "  int x = \"text\";\n"
       "} }\n"},
  };
  ProcessOptions options = Options(Home());
  options.env.emplace_back("PATH", ToolPath("") + ":" + std::getenv("PATH"));
  for (const Script& script : scripts) {
    ws_.Write(script.name, std::string("#!/usr/bin/env -S tovik --source 17\n") + script.body);
    fs::permissions(ws_.Path(script.name), fs::perms::owner_exec, fs::perm_options::add);
    const std::string path = ws_.Path(script.name);
    const ProcessResult java = Java({"--source", "17", path, "a b", "c"});
    for (const char* run : {"first run", "cached run"}) {
      const ProcessResult tovik = RunProcess(path, {"a b", "c"}, "", options);
      const std::string row = std::string(script.name) + ", " + run;
      EXPECT_EQ(tovik.out, java.out) << row;
      EXPECT_EQ(AfterBannerAndReport(tovik.err), java.err) << row;
      EXPECT_EQ(tovik.exit_code, java.exit_code) << row;
    }
  }
}

// --source with a ".java" file, with a class file (compiled as a source, as
// java does), with a missing file, with a number that is no release or one
// the compiler refuses, with -jar and without its number: what java prints,
// and its exit code.
TEST_P(SourceAsJavaTest, TheSourceOptionAsJavaTakesIt) {
  ws_.Write("Hello.java",
            "public class Hello { public static void main(String[] a) {\n"
            "  System.out.println(\"hello \" + a.length); } }\n");
  ws_.Compile({"Hello.java"}, "classes");
  fs::copy_file(ws_.Path("classes/Hello.class"), ws_.Path("Hello.class"));
  ws_.Jar("hello.jar", "classes", {"Hello.class"}, "Hello");
  const Args rows[] = {{"--source", "17", "Hello.java", "x"},
                       {"--source=17", "Hello.java"},
                       {"--source", "17", "Hello.class"},
                       {"--source", "17", "Nowhere"},
                       {"--source", "abc", "Hello.java"},
                       {"--source", "99", "Hello.java"},
                       {"--source", "11", "--enable-preview", "Hello.java"},
                       {"--source", "17", "-jar", "hello.jar"},
                       {"--source"},
                       {"--source=", "Hello.java"}};
  for (const Args& args : rows) {
    std::string row;
    for (const std::string& arg : args) row += arg + " ";
    ExpectBothRunsAsJava(args, args, row);
  }
}

// A module-info.java at the package root: the source runs as java runs it
// (17 leaves other files alone; 25 compiles the module), never with a stack
// trace of the launcher's own.
TEST_P(SourceAsJavaTest, AModuleDeclarationAtThePackageRoot) {
  ws_.Write("module-info.java", "module m { }\n");
  ws_.Write("app/App.java",
            "package app;\npublic class App { public static void main(String[] a) {\n"
            "  System.out.println(\"module \" + App.class.getModule().getName()); } }\n");
  ws_.Write("Top.java",
            "public class Top { public static void main(String[] a) {\n"
            "  System.out.println(\"module \" + Top.class.getModule().getName()); } }\n");
  for (const char* file : {"app/App.java", "Top.java"}) {
    ExpectBothRunsAsJava({file}, {file}, file);
  }
}

// A package that does not match the file's directories: java 17 compiles
// the file alone (a class of the directory is not found with it), a java of
// the multi-file launcher refuses it.
TEST_P(SourceAsJavaTest, APackageThatDoesNotMatchItsDirectory) {
  ws_.Write("right/Mis.java",
            "package wrong;\npublic class Mis { public static void main(String[] a) {\n"
            "  System.out.println(Mis.class.getName()); } }\n");
  ws_.Write("right/Uses.java",
            "package wrong;\npublic class Uses { public static void main(String[] a) {\n"
            "  System.out.println(Other.text()); } }\n");
  ws_.Write("right/Other.java",
            "package wrong;\npublic class Other { static String text() { return \"other\"; } }\n");
  for (const char* file : {"right/Mis.java", "right/Uses.java"}) {
    ExpectBothRunsAsJava({file, "x"}, {file, "x"}, file);
  }
}

INSTANTIATE_TEST_SUITE_P(Runtimes, SourceAsJavaTest, ::testing::ValuesIn(kJdks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovik::test_support
