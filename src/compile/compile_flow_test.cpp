// A whole tovikc run from command line to exit code, on a fake runtime and a
// fake console: no VM, engine or process is started.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "common/exit.h"
#include "common/messages.h"
#include "compile/Compile.h"
#include "compile/compile_sources.h"
#include "compile/compile_texts.h"
#include "platform/file_system.h"
#include "support/scratch_dir.h"
#include "testing/class_file_builder.h"
#include "testing/fake_console.h"
#include "testing/fake_java_host.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;
using Run = FakeJavaHost::Run;

// What the stand-in engine was last given.
StringList engine_arguments;

// The engine's argv[0] is dropped before recording. It returns 3 so that a test can tell the
// engine's result apart from tovikc's own 0 and 1.
std::int32_t JNICALL RecordingEngine(std::int32_t argc, char** argv) {
  engine_arguments.assign(argv + 1, argv + argc);
  return 3;
}
// Runs that pass NoEngine have no engine to call and go to the JDK compiler, as the tests of
// javac_calls show.
JikesMainFunction NoEngine() { return nullptr; }
JikesMainFunction Engine() { return RecordingEngine; }

// The stand-in JDK compiler's returning entry: what it was given, call by
// call, and what it does (by default nothing, with status 0).
std::vector<StringList> javac_calls;
// javac_does is global like javac_calls, so SetUp clears it to keep one test's behaviour out of
// the next.
std::function<int(const StringList&)> javac_does;

int RecordingJavac(const std::string& class_name, const StringList& arguments) {
  EXPECT_EQ(class_name, "com.sun.tools.javac.Main");
  javac_calls.push_back(arguments);
  return javac_does ? javac_does(arguments) : 0;
}
// A returning entry that cannot be found sends the run on to the compiler's main class. What that
// class does then comes from java_.Runs["com.sun.tools.javac.Main"].
int JavacWithoutCompile(const std::string&, const StringList&) {
  throw EJavaMethodNotFound("Could not find method compile");
}

class CompileFlowTest : public testing::Test {
 protected:
  void SetUp() override {
    SetHasConsole(true);
    // With sun.tools.javac.Main not found, every JDK run records that attempt in RanClasses before
    // it goes on to the JDK compiler.
    java_.Runs["sun.tools.javac.Main"] = Run::kClassNotFound;
    engine_arguments.clear();
    javac_calls.clear();
    javac_does = nullptr;
  }

  TExitStatus CompileToEnd(StringList arguments, JikesMainFunction (*load_engine)() = NoEngine,
                           JavacCompileFunction javac = RecordingJavac) {
    // CompileMain expects argv[0] in front of the arguments, as a real command line has it.
    arguments.insert(arguments.begin(), "tovikc");
    return CompileMain(arguments, java_, load_engine, javac);
  }
  int Compile(StringList arguments, JikesMainFunction (*load_engine)() = NoEngine,
              JavacCompileFunction javac = RecordingJavac) {
    return CompileToEnd(std::move(arguments), load_engine, javac).code;
  }
  // Writes the class file, as the compiler does, newer than every file
  // written before it.
  void WriteClass(const std::string& relative, const test_classes::ClassSpec& spec) {
    const fs::path path = dir_.Path() / relative;
    fs::create_directories(path.parent_path());
    const auto bytes = test_classes::BuildClass(spec);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Class times start 30 minutes back, after the hour-old sources that Make writes when fresh is
    // false and before fresh ones. So a baseline's class files are newer than the sources they
    // came from, and an edited source is newer again.
    class_time_ += std::chrono::seconds(1);
    fs::last_write_time(path, class_time_);
  }
  static test_classes::ClassSpec Spec(const std::string& name, const std::string& source,
                                      std::vector<std::string> uses = {}) {
    test_classes::ClassSpec spec;
    spec.Name = name;
    spec.SourceFile = source;
    spec.Classes = std::move(uses);
    spec.Methods = {test_classes::MakeMember("run", "()V")};
    return spec;
  }
  // A whole compile of the file argument by a compiler that writes the
  // class files of outputs_, so that the build record has them; what the
  // test looks at starts after it.
  void CompileBaseline(const std::string& argument) {
    // Options such as -g find no files in outputs_ and write nothing. Only a source argument that
    // has an entry writes its class files.
    javac_does = [this](const StringList& arguments) {
      for (const auto& argument : arguments) {
        for (const auto& [relative, spec] : outputs_[argument]) WriteClass(relative, spec);
      }
      return 0;
    };
    // ASSERT stops only this helper, so a failed baseline still lets the caller's checks run.
    ASSERT_EQ(Compile({argument}), 0) << console_.Output;
    javac_does = nullptr;
    javac_calls.clear();
    java_.RanClasses.clear();
    console_.Output.clear();
  }
  // A tree of three sources whose class files are up to date but for A's:
  // B uses A, C uses nothing of the tree.
  std::string WriteTree() {
    // As the walk names them: full paths with the platform's delimiters.
    const std::string a = ExpandFileName(Make("src/p/A.java", "package p;", false));
    outputs_[a] = {{"src/p/A.class", Spec("p/A", "A.java")}};
    outputs_[ExpandFileName(Make("src/q/B.java", "package q;", false))] = {
        {"src/q/B.class", Spec("q/B", "B.java", {"p/A"})}};
    outputs_[ExpandFileName(Make("src/q/C.java", "package q;", false))] = {
        {"src/q/C.class", Spec("q/C", "C.java")}};
    // Compiling all of src puts the class files of A, B and C in the build record. The fresh
    // rewrite of A.java that follows makes A the only source out of date.
    CompileBaseline((dir_.Path() / "src").string());
    Make("src/p/A.java", "package p; // edited");
    return a;
  }
  // Writes the file; an hour old unless fresh.
  std::string Make(const std::string& relative, const std::string& text, bool fresh = true) {
    const fs::path path = dir_.Path() / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    if (!fresh) fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    return path.string();
  }
  // The lines after the banner.
  StringList Body() const {
    StringList lines = Split(console_.Output, '\n');
    // kCompileBanner's lines open every run's output, so they are dropped before comparing.
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(kCompileBanner.size()));
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

  // The class files the baseline compile writes for each source.
  std::map<std::string, std::vector<std::pair<std::string, test_classes::ClassSpec>>> outputs_;
  test_support::ScratchDir dir_{"tovik_compile_flow"};
  fs::file_time_type class_time_ = fs::file_time_type::clock::now() - std::chrono::minutes(30);
  FakeConsole console_;
  FakeJavaHost java_;
};

TEST_F(CompileFlowTest, WithoutFileArgumentsTheUsageFailsTheRun) {
  EXPECT_EQ(Compile({"-v"}), 1);
  EXPECT_EQ(Body().back(), CompileUsage("x").back());
  // A run with no file arguments fails before it calls Choose, so it never chooses a VM.
  EXPECT_FALSE(java_.Calls.contains("Choose"));
}

TEST_F(CompileFlowTest, TheJDKCompilerGetsTheOptionsAndTheQueueOnAVMForTheJDK) {
  const std::string source = Make("src/A.java", "class A {}");
  // -J-Dp=Q reaches the VM as -Dp=Q, while -G and the expanded source path go to the JDK compiler.
  // The run requires a JDK and sets an exit hook.
  EXPECT_EQ(Compile({"-G", "-J-Dp=Q", dir_.Path().string() + "/src"}), 0);
  EXPECT_TRUE(java_.Preferences.RequireJDK);
  EXPECT_EQ(java_.RanClasses, StringList{"sun.tools.javac.Main"});
  EXPECT_EQ(javac_calls, std::vector<StringList>{(StringList{"-G", ExpandFileName(source)})});
  EXPECT_EQ(java_.Options, StringList{"-Dp=Q"});
  EXPECT_NE(java_.ExitHook, nullptr);
  EXPECT_EQ(Body(), StringList{Compiling(1)});
}

TEST_F(CompileFlowTest, ACompilerThatThrowsFailsTheRun) {
  Make("A.java", "class A {}");
  java_.Runs["com.sun.tools.javac.Main"] = Run::kThrows;
  // The returning entry is missing and the compiler's main throws, so neither produces a result
  // and the run ends with 1 after trying both classes.
  EXPECT_EQ(Compile({(dir_.Path() / "A.java").string()}, NoEngine, JavacWithoutCompile), 1);
  EXPECT_EQ(java_.RanClasses, (StringList{"sun.tools.javac.Main", "com.sun.tools.javac.Main"}));
}

TEST_F(CompileFlowTest, AnApiChangeCompilesTheSourcesThatUseTheClassUntilNothingChanges) {
  const std::string a = WriteTree();
  const std::string b = ExpandFileName((dir_.Path() / "src/q/B.java").string());
  // Compiling A adds the method "added" and so changes A's API. Compiling B rewrites B.class
  // unchanged, so the dependents stop at B and C, which uses nothing of the tree, is not compiled.
  javac_does = [&](const StringList& arguments) {
    test_classes::ClassSpec spec = Spec("p/A", "A.java");
    spec.Methods.push_back(test_classes::MakeMember("added", "()V"));
    if (arguments.back() == a) WriteClass("src/p/A.class", spec);
    if (arguments.back() == b) WriteClass("src/q/B.class", Spec("q/B", "B.java", {"p/A"}));
    return 0;
  };
  EXPECT_EQ(Compile({"-g", (dir_.Path() / "src").string()}), 0);
  EXPECT_EQ(javac_calls, (std::vector<StringList>{{"-g", a}, {"-g", b}}));
  EXPECT_EQ(Body(), (StringList{Compiling(1), CompilingDependents(1)}));

  // A body alone changes no API: nothing more is compiled.
  console_.Output.clear();
  javac_calls.clear();
  Make("src/p/A.java", "package p; // changed");
  // Only the new method's code differs from the last run, so A's API is the same and no dependent
  // is queued. -v stays with tovikc and is not passed to javac.
  javac_does = [&](const StringList&) {
    test_classes::ClassSpec spec = Spec("p/A", "A.java");
    spec.Methods.push_back(
        test_classes::WithCode(test_classes::MakeMember("added", "()V"), "new body"));
    WriteClass("src/p/A.class", spec);
    return 0;
  };
  EXPECT_EQ(Compile({"-v", (dir_.Path() / "src").string()}), 0);
  EXPECT_EQ(javac_calls, (std::vector<StringList>{{a}}));
  EXPECT_EQ(Body().back(), Compiling(1));
}

TEST_F(CompileFlowTest, ADependentThatFailsFailsTheRunAndIsCompiledAgainNextTime) {
  const std::string a = WriteTree();
  javac_does = [&](const StringList& arguments) {
    // Every dependent compile returns 1. A's renamed method is an API change, so B is queued, its
    // compile fails and the run ends with 1.
    if (arguments.back() != a) return 1;
    test_classes::ClassSpec renamed = Spec("p/A", "A.java");
    renamed.Methods[0].Name = "start";
    WriteClass("src/p/A.class", renamed);
    return 0;
  };
  EXPECT_EQ(Compile({"-v", (dir_.Path() / "src").string()}), 1);
  const StringList body = Body();
  // Checking the size first keeps the last-four slice below inside the body.
  ASSERT_GE(body.size(), 4u);
  EXPECT_EQ(StringList(body.end() - 4, body.end()),
            (StringList{Compiling(1), ApiChanged("p.A"),
                        Queueing(ExpandFileName((dir_.Path() / "src/q/B.java").string())),
                        CompilingDependents(1)}));
  // B.class was not rewritten by the failed compile, so it is deleted and a later run compiles B
  // again. C.class, which no compile touched, stays.
  EXPECT_FALSE(fs::exists(dir_.Path() / "src/q/B.class"));
  EXPECT_TRUE(fs::exists(dir_.Path() / "src/q/C.class"));
}

TEST_F(CompileFlowTest, AFileThatIsNotThereFailsTheRunOnceTheOthersAreCompiled) {
  const std::string source = Make("A.java", "class A {}");
  const std::string missing = (dir_.Path() / "Missing").string();
  // Unquoted: in quotes a backslash of a Windows path would escape.
  const std::string list = Make("sources.txt", "-encoding UTF-8 " + source);
  // The list adds -encoding UTF-8 and the same source again. javac gets that source once, and both
  // missing arguments are reported before the compile, which still runs.
  EXPECT_EQ(Compile({source, missing, "@" + list, "@" + missing}), 1);
  EXPECT_EQ(javac_calls, (std::vector<StringList>{{"-encoding", "UTF-8", source}}));
  EXPECT_EQ(Body(),
            (StringList{FileNotFound(missing), FileNotFound(missing + ".java"), Compiling(1)}));

  // Also when the others are up to date.
  outputs_[ExpandFileName(source)] = {{"A.class", Spec("A", "A.java")}};
  CompileBaseline(source);
  EXPECT_EQ(Compile({source, missing}), 1);
  EXPECT_EQ(Body(), (StringList{FileNotFound(missing + ".java"), kNothingOutOfDate}));
}

TEST_F(CompileFlowTest, TheEngineCompilesWithTheClassPathAndItsResultIsTheExitCode) {
  const std::string source = Make("A.java", "class A {}");
  // The engine gets -classpath and the host's class path in front of tovikc's arguments. No JDK is
  // required, no Java class runs, and the engine's 3 becomes the exit code.
  EXPECT_EQ(Compile({"+E", source}, Engine), 3);
  EXPECT_FALSE(java_.Preferences.RequireJDK);
  EXPECT_TRUE(java_.RanClasses.empty());
  EXPECT_EQ(engine_arguments, (StringList{"-classpath", java_.GetClassPath(), "+E", source}));
  EXPECT_EQ(Body()[1], kJikesCredit[0]);
}

TEST_F(CompileFlowTest, RunsThatCompileNothingEndWithTheirOwnCode) {
  struct Case {
    const char* what;
    std::function<std::string()> arrange;  // returns the file argument
    int exit_code;
    StringList body;
  };
  const Case cases[] = {
      {"everything is as the last compile left it",
       [this] {
         // An hour-old source with a newer class file from the baseline is up to date, so the run
         // ends with 0 and says so.
         outputs_[ExpandFileName(Make("A.java", "class A {}", false))] = {
             {"A.class", Spec("A", "A.java")}};
         CompileBaseline(dir_.Path().string());
         return dir_.Path().string();
       },
       0,
       {kNothingOutOfDate}},
      {"no source at all", [this] { return (dir_.Path() / "missing.java").string(); }, 1, {}},
      {"every source off its package path",
       [this] { return Make("x/A.java", "package y;\nclass A {}"); },
       0,
       {}},
  };
  // The cases share one scratch directory and run in order, so the files of each earlier case are
  // still there for the later ones.
  for (const Case& c : cases) {
    console_.Output.clear();
    EXPECT_EQ(Compile({c.arrange()}), c.exit_code) << c.what;
    if (!c.body.empty()) {
      EXPECT_EQ(Body(), c.body) << c.what;
    }
    EXPECT_TRUE(java_.RanClasses.empty()) << c.what;
  }
  // Body() now holds the last case's output: a source whose directory is not its package path is
  // not compiled, and the run reports that there is nothing to compile.
  EXPECT_EQ(Body().back(), kNothingToCompile);
}

// -p asks for the pause; a compile that succeeded, or that the JDK
// compiler's returning entry made, ends without it, as the compiler's own
// exit from the VM did.
TEST_F(CompileFlowTest, ThePauseFollowsHowTheCompileEnded) {
  struct Case {
    const char* what;
    JikesMainFunction (*engine)();
    JavacCompileFunction javac;
    int javac_status;
    FakeJavaHost::Run compiler_main;
    TExitStatus ended;
  };
  const Case cases[] = {
      {"returning entry fails", NoEngine, RecordingJavac, 1, Run::kReturns, {1, false}},
      {"returning entry succeeds", NoEngine, RecordingJavac, 0, Run::kReturns, {0, false}},
      {"engine fails", Engine, RecordingJavac, 0, Run::kReturns, {3, true}},
      {"compiler's main throws", NoEngine, JavacWithoutCompile, 0, Run::kThrows, {1, true}},
      {"compiler's main returns", NoEngine, JavacWithoutCompile, 0, Run::kReturns, {0, false}},
  };
  for (const Case& c : cases) {
    // WriteTree runs the baseline again and makes A out of date, so every case starts with exactly
    // one source to compile.
    const std::string source = WriteTree();
    // The lambda holds c by reference. That is enough because it is replaced before c's loop pass
    // ends, and the next case's call sets it again.
    javac_does = [&c](const StringList&) { return c.javac_status; };
    java_.Runs["com.sun.tools.javac.Main"] = c.compiler_main;
    EXPECT_EQ(CompileToEnd({"-p", source}, c.engine, c.javac), c.ended) << c.what;
  }
  outputs_[ExpandFileName(Make("src/up/U.java", "class U {}", false))] = {
      {"src/up/U.class", Spec("U", "U.java")}};
  CompileBaseline((dir_.Path() / "src/up").string());
  // A run that finds nothing out of date compiles nothing and keeps the pause that -p asked for.
  EXPECT_EQ(CompileToEnd({"-p", (dir_.Path() / "src/up").string()}), (TExitStatus{0, true}))
      << "nothing out of date";
}

TEST(ReportCompileFailureTest, ShowsTheMessageAloneAndEndsWithoutThePause) {
  StderrConsole console;
  SetConsoleForTesting(&console);
  SetHasConsole(true);
  SetPauseOnVMExit(true);
  const auto fail = []() -> TExitStatus { throw Exception("Could not create JVM"); };
  // EXPECT_EXIT runs the guarded call in a child process. The exception's message reaches stderr
  // and the process exits with 1 without the pause prompt, although the pause on VM exit was
  // switched on.
  EXPECT_EXIT(RunGuarded(fail, ReportCompileFailure), testing::ExitedWithCode(1),
              testing::AllOf(testing::HasSubstr("Could not create JVM\n"),
                             testing::Not(testing::HasSubstr(kPausePrompt))));
  // These settings are global to the test process, so they are reset for the tests that follow.
  SetConsoleForTesting(nullptr);
  SetPauseOnVMExit(false);
}

}  // namespace
}  // namespace tovik
