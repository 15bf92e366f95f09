// The launcher on today's Java runtime, as a user of today's java meets it:
// options reach the VM in the form it acts on, the runtime is named by its
// release file, and its class path holds no archive of the runtime's lib/.
#include <gtest/gtest.h>

#include "support/java_workspace.h"
#include "support/process.h"

namespace tovik::test_support {
namespace {

// Prints what the VM was started with, one "arg " line each, and its class
// path; "exit", the launcher's hook for System.exit, is left out.
constexpr char kArguments[] = R"java(import java.lang.management.ManagementFactory;
public class Arguments {
  public static void main(String[] args) {
    for (String arg : ManagementFactory.getRuntimeMXBean().getInputArguments()) {
      if (!arg.startsWith("-Djava.class.path=") && !arg.equals("exit")) {
        System.out.println("arg " + arg);
      }
    }
    System.out.println("cp " + System.getProperty("java.class.path"));
  }
}
)java";

class LauncherModernTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ws_.Write("Arguments.java", kArguments);
    ws_.Compile({"Arguments.java"});
  }
  ProcessResult Tovik(std::vector<std::string> args) const {
    args.insert(args.begin(), "-q");
    return RunProcess(ToolPath("tovik"), args, "",
                      {.dir = ws_.Path(), .env = {{"CLASSPATH", ""}, {"JARS_DIR", ""}}});
  }
  static std::vector<std::string> Starting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& line : Lines(text)) {
      if (line.starts_with(prefix)) found.push_back(line.substr(prefix.size()));
    }
    return found;
  }

  JavaWorkspace ws_;
};

TEST_F(LauncherModernTest, EveryOptionReachesTheVMInTheFormItActsOn) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> received;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {{"-mx3000m", "-ms8m", "-Dname=Value"}, {"-Dname=Value", "-Xms8m", "-Xmx3000m"}, {}},
      {{"-verbosegc", "-noclassgc", "-nojit", "-ss1m"},
       {"-Xlog:gc", "-Xss1m", "-Xnoclassgc", "-Xint"},
       {}},
      {{"-Xmx64m", "-ea", "-XX:+UseSerialGC", "--add-opens", "java.base/java.lang=ALL-UNNAMED"},
       {"-Xmx64m", "-ea", "-XX:+UseSerialGC", "--add-opens=java.base/java.lang=ALL-UNNAMED"},
       {}},
      {{"-noverify", "-fast"},
       {},
       {"this runtime always verifies classes: -noverify is ignored",
        "the VM option -fast is not known and is ignored"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back("Arguments");
    const ProcessResult result = Tovik(args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(Starting(result.out, "arg "), c.received) << testing::PrintToString(c.options);
    EXPECT_EQ(Starting(result.err, "Warning: "), c.warnings) << result.err;
  }
}

TEST_F(LauncherModernTest, AnOptionTheVMRejectsFailsWithTheVMsMessage) {
  const ProcessResult result = Tovik({"-Xbogus", "Arguments"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("Unrecognized option: -Xbogus"), std::string::npos) << result.err;
  EXPECT_EQ(Starting(result.out, "arg ").size(), 0u);
}

TEST_F(LauncherModernTest, TheClassPathHoldsNoArchiveOfTheRuntimesLib) {
  const ProcessResult result = Tovik({"Arguments"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto class_path = Starting(result.out, "cp ");
  ASSERT_EQ(class_path.size(), 1u);
  EXPECT_EQ(class_path[0], ws_.Path());
}

// jps and jcmd name a program by what java tells the VM it runs: the main
// class or the archive, and the arguments.
TEST_F(LauncherModernTest, TheVMIsToldTheCommandAsJavaTellsIt) {
  ws_.Write("Command.java",
            "public class Command { public static void main(String[] a) {\n"
            "  System.out.println(System.getProperty(\"sun.java.command\") + \"|\"\n"
            "      + System.getProperty(\"sun.java.launcher\"));\n} }\n");
  ws_.Compile({"Command.java"});
  ws_.Jar("command.jar", ".", {"Command.class"}, "Command");
  const struct {
    std::vector<std::string> tovik;
    std::vector<std::string> java;
  } cases[] = {
      {{"Command.class", "a", "b c"}, {"-cp", ".", "Command", "a", "b c"}},
      {{"Command"}, {"-cp", ".", "Command"}},
      {{"command.jar", "x"}, {"-jar", "command.jar", "x"}},
  };
  for (const auto& c : cases) {
    const ProcessResult java =
        RunProcess("/usr/bin/java", c.java, "", {.dir = ws_.Path(), .env = {{"CLASSPATH", ""}}});
    const ProcessResult tovik = Tovik(c.tovik);
    EXPECT_EQ(tovik.exit_code, 0) << tovik.err;
    EXPECT_EQ(tovik.out, java.out) << java.err;
  }
}

}  // namespace
}  // namespace tovik::test_support
