// The launcher beside java on the same command line: what the program
// prints, what goes to standard error and the exit code agree with what a
// user of today's java expects.
#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace tovik::test_support
