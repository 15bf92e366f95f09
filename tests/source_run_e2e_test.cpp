// Source files run as the JDK's source-file mode runs them (`java Hello.java`):
// the same messages, output and exit codes, on a first run that compiles and
// on a second run that finds the classes in the per-user cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/java_workspace.h"
#include "support/process.h"

namespace tovik::test_support {
namespace {

class SourceRunTest : public ::testing::Test {
 protected:
  ProcessResult Tovik(const std::vector<std::string>& args) const {
    return RunProcess(
        ToolPath("tovik"), args, "",
        {.dir = ws_.Path(),
         .env = {{"XDG_CACHE_HOME", ws_.Path("cache")}, {"CLASSPATH", ""}, {"JARS_DIR", ""}}});
  }
  ProcessResult Java(const std::vector<std::string>& args) const {
    return RunProcess("/usr/bin/java", args, "", {.dir = ws_.Path(), .env = {{"CLASSPATH", ""}}});
  }

  // Runs the source twice: both runs must give what the JDK gave.
  void ExpectBothRunsGive(const std::vector<std::string>& args, const ProcessResult& expected) {
    std::vector<std::string> quiet_args = {"-q"};
    quiet_args.insert(quiet_args.end(), args.begin(), args.end());
    for (const char* run : {"first run", "cached run"}) {
      const ProcessResult result = Tovik(quiet_args);
      EXPECT_EQ(result.out, expected.out) << run;
      EXPECT_EQ(result.err, expected.err) << run;
      EXPECT_EQ(result.exit_code, expected.exit_code) << run;
    }
  }

  JavaWorkspace ws_;
};

struct SourceCase {
  const char* name;
  const char* file;
  const char* text;
  const char* expected_err;  // what `java file` prints on standard error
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

TEST_P(SourceMessagesTest, AsTheJdkSourceLauncherOnEveryRun) {
  const SourceCase& source = GetParam();
  ws_.Write(source.file, source.text);
  const ProcessResult java = Java({source.file, "x", "y"});
  ASSERT_EQ(java.err, source.expected_err) << "the JDK says otherwise";
  ASSERT_EQ(java.exit_code, source.expected_exit_code);
  ExpectBothRunsGive({source.file, "x", "y"}, java);
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceMessagesTest, ::testing::ValuesIn(kSourceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An exception from main, or from the class's initialisation, is printed as
// the VM prints it for a class file: the user's frames only, its causes with
// the frames they share counted, exit code 1.
struct ThrowingCase {
  const char* name;
  const char* text;
};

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
  ws_.Compile({name + ".java"}, "classes");
  const ProcessResult java = Java({"-cp", ws_.Path("classes"), name});
  ASSERT_EQ(java.exit_code, 1);
  ASSERT_TRUE(java.err.starts_with("Exception in thread \"main\" ")) << java.err;
  ExpectBothRunsGive({name + ".java"}, java);
}

INSTANTIATE_TEST_SUITE_P(Sources, SourceExceptionTest, ::testing::ValuesIn(kThrowingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovik::test_support
