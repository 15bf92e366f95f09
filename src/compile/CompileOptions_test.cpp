/*
 * Checks how ParseCompileOptions splits a command line. A table of cases covers the compiler, VM,
 * engine and file lists, and separate tests cover the run switches, the class path, the output
 * directory and which slash words count as options.
 */
#include "compile/CompileOptions.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/path.h"

namespace tovik {
namespace {

// One table row: the arguments after the program path and each list they should produce.
struct OptionCase {
  StringList arguments;  // after the program path
  StringList compiler_options;
  StringList vm_options;
  StringList engine_options;
  StringList file_arguments;
};

// Lets a failing case be named by its arguments joined with spaces.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << Join(c.arguments, " "); }

class ParseCompileOptionsTest : public testing::TestWithParam<OptionCase> {};

TEST_P(ParseCompileOptionsTest, SortsArgumentsIntoTheirLists) {
  const OptionCase& c = GetParam();
  // The parser skips arguments[0], so a program path goes first.
  StringList arguments = {"tovikc"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const CompileArguments parsed = ParseCompileOptions(arguments);
  EXPECT_EQ(parsed.CompilerOptions, c.compiler_options);
  EXPECT_EQ(parsed.VmOptions, c.vm_options);
  EXPECT_EQ(parsed.EngineOptions, c.engine_options);
  // The files are a sorted set, so the expected list is in sorted order with each name once.
  EXPECT_EQ(StringList(parsed.FileArguments.begin(), parsed.FileArguments.end()), c.file_arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCompileOptionsTest,
    testing::Values(
        // Passed-on options are lower-cased; -o in either case becomes -O.
        OptionCase{{"-o", "-O", "-G", "-Xdepend", "/NoWarn"},
                   {"-O", "-O", "-g", "-xdepend", "-nowarn"},
                   {},
                   {},
                   {}},
        // A value after an option the utility does not know is a file.
        OptionCase{{"-encoding", "UTF8", "Foo.java"}, {"-encoding"}, {}, {}, {"Foo.java", "UTF8"}},
        // -J options keep their case; -J alone and -Jx are dropped.
        OptionCase{{"-J-mx64m", "-J", "-Jx", "-J/foo", "/J-Dx=Y"},
                   {},
                   {"-mx64m", "/foo", "-Dx=Y"},
                   {},
                   {}},
        // "+" options keep their case and order; files are sorted, once each.
        OptionCase{{"+E", "b", "+Pall", "a", "b", "+E"}, {}, {}, {"+E", "+Pall", "+E"}, {"a", "b"}},
        // The utility's own options never reach the compiler.
        OptionCase{{"-v", "/F", "-P", "-NOJIKES", "-1", "-1.2", "-classpath", "lib", "x"},
                   {},
                   {},
                   {},
                   {"x"}},
        // -d as the last argument is passed on alone.
        OptionCase{{"x", "-d"}, {"-d"}, {}, {}, {"x"}}, OptionCase{{"-cp"}, {}, {}, {}, {}}));

TEST(ParseCompileOptions, SetsTheRunsSwitches) {
  const CompileArguments none = ParseCompileOptions({"tovikc", "x"});
  EXPECT_FALSE(none.Verbose || none.ForceRecompile || none.NoJikes || none.Pause ||
               none.Runtime.PreferJava11);

  const CompileArguments all =
      ParseCompileOptions({"tovikc", "/V", "-f", "/p", "-NoJikes", "-11", "x"});
  EXPECT_TRUE(all.Verbose && all.ForceRecompile && all.NoJikes && all.Pause &&
              all.Runtime.PreferJava11);

  // After -1, each of these undoes it, and PreferJava11 is false again.
  for (const char* java2 : {"-2", "-12", "/1.2"}) {
    EXPECT_FALSE(ParseCompileOptions({"tovikc", "-1", java2}).Runtime.PreferJava11) << java2;
  }
}

TEST(ParseCompileOptions, TheLastClassPathOptionWinsAndMayBeEmpty) {
  EXPECT_EQ(ParseCompileOptions({"tovikc", "-cp", "a", "-CLASSPATH", "b"}).Runtime.ExtraClassPath,
            "b");
  // A -classpath with no value after it clears the earlier -cp.
  EXPECT_EQ(ParseCompileOptions({"tovikc", "-cp", "a", "-classpath"}).Runtime.ExtraClassPath, "");
}

TEST(ParseCompileOptions, OutputDirectoryIsAFullPathTheCompilerGetsToo) {
  const std::string expected = IncludeTrailingDelimiter(ExpandFileName("out"));
  // Neither case nor a '/' in place of '-' changes -d.
  for (const char* option : {"-d", "-D", "/d"}) {
    const CompileArguments parsed = ParseCompileOptions({"tovikc", option, "out", "x"});
    EXPECT_EQ(parsed.OutputDirectory, expected) << option;
    // After -d, the compiler gets the full path rather than "out".
    EXPECT_EQ(parsed.CompilerOptions, (StringList{"-d", expected})) << option;
  }
  // A -d with nothing after it leaves the output directory empty.
  EXPECT_EQ(ParseCompileOptions({"tovikc", "-d"}).OutputDirectory, "");
}

TEST(ParseCompileOptions, OnlyAShortSlashWordIsAnOption) {
  // A POSIX absolute path also starts with '/', yet it must stay a file argument while /g becomes
  // -g.
  const std::string absolute = kNativeStyle == PathStyle::kPosix ? "/src/app" : "C:\\src\\app";
  const CompileArguments parsed = ParseCompileOptions({"tovikc", "/g", absolute});
  EXPECT_EQ(parsed.CompilerOptions, StringList{"-g"});
  EXPECT_EQ(StringList(parsed.FileArguments.begin(), parsed.FileArguments.end()),
            StringList{absolute});
}

}  // namespace
}  // namespace tovik
