// A whole tovikc run from command line to exit code, on a fake runtime and a
// fake console: no VM, engine or process is started.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "compile/Compile.h"
#include "compile/CompileSources.h"
#include "compile/CompileTexts.h"
#include "launch/TovikGlobals.h"
#include "support/scratch_dir.h"
#include "testing/fake_console.h"
#include "testing/fake_java_host.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;
using Run = FakeJavaHost::Run;

// What the stand-in engine was last given.
StringList engine_arguments;

std::int32_t JNICALL RecordingEngine(std::int32_t argc, char** argv) {
  engine_arguments.assign(argv + 1, argv + argc);
  return 3;
}
JikesMainFunction NoEngine() { return nullptr; }
JikesMainFunction Engine() { return RecordingEngine; }

class CompileFlowTest : public testing::Test {
 protected:
  void SetUp() override {
    SetHasConsole(true);
    java_.Runs["sun.tools.javac.Main"] = Run::kClassNotFound;
    engine_arguments.clear();
  }

  int Compile(StringList arguments, JikesMainFunction (*load_engine)() = NoEngine) {
    arguments.insert(arguments.begin(), "tovikc");
    return CompileMain(arguments, java_, load_engine);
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
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(kCompileBanner.size()));
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
  }

  test_support::ScratchDir dir_{"tovik_compile_flow"};
  FakeConsole console_;
  FakeJavaHost java_;
};

TEST_F(CompileFlowTest, WithoutFileArgumentsTheUsageFailsTheRun) {
  EXPECT_EQ(Compile({"-v"}), 1);
  EXPECT_EQ(Body().back(), CompileUsage("x").back());
  EXPECT_FALSE(java_.Calls.contains("Choose"));
}

TEST_F(CompileFlowTest, TheJDKCompilerGetsTheOptionsAndTheQueueOnAVMForTheJDK) {
  const std::string source = Make("src/A.java", "class A {}");
  EXPECT_EQ(Compile({"-G", "-J-Dp=Q", dir_.Path().string() + "/src"}), 0);
  EXPECT_TRUE(java_.Preferences.RequireJDK);
  EXPECT_EQ(java_.RanClasses, (StringList{"sun.tools.javac.Main", "com.sun.tools.javac.Main"}));
  EXPECT_EQ(java_.LastArgs, (StringList{"-g", source}));
  EXPECT_EQ(java_.Options, StringList{"-Dp=Q"});
  EXPECT_NE(java_.ExitHook, nullptr);
  EXPECT_EQ(Body(), StringList{Compiling(1)});
}

TEST_F(CompileFlowTest, ACompilerThatThrowsFailsTheRun) {
  Make("A.java", "class A {}");
  java_.Runs["com.sun.tools.javac.Main"] = Run::kThrows;
  EXPECT_EQ(Compile({(dir_.Path() / "A.java").string()}), 1);
}

TEST_F(CompileFlowTest, TheEngineCompilesWithTheClassPathAndItsResultIsTheExitCode) {
  const std::string source = Make("A.java", "class A {}");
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
      {"every class file is newer",
       [this] {
         Make("A.java", "class A {}", false);
         Make("A.class", "");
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
  for (const Case& c : cases) {
    console_.Output.clear();
    EXPECT_EQ(Compile({c.arrange()}), c.exit_code) << c.what;
    if (!c.body.empty()) {
      EXPECT_EQ(Body(), c.body) << c.what;
    }
    EXPECT_TRUE(java_.RanClasses.empty()) << c.what;
  }
  EXPECT_EQ(Body().back(), kNothingToCompile);
}

// The prompt goes to standard error, where a death test can see it.
class StderrConsole : public Console {
 public:
  void Write(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
  std::optional<std::string> ReadLine() override { return std::nullopt; }
  void WriteError(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
};

TEST(ReportCompileFailureTest, ShowsTheMessageAloneAndEndsWithoutThePause) {
  StderrConsole console;
  SetConsoleForTesting(&console);
  SetHasConsole(true);
  SetPauseOnExit(true);
  const auto fail = []() -> int { throw Exception("Could not create JVM"); };
  EXPECT_EXIT(RunGuarded(fail, ReportCompileFailure), testing::ExitedWithCode(1),
              testing::AllOf(testing::HasSubstr("Could not create JVM\n"),
                             testing::Not(testing::HasSubstr(kPausePrompt))));
  SetConsoleForTesting(nullptr);
}

}  // namespace
}  // namespace tovik
