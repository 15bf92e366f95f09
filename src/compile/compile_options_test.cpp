/*
 * Tests for the compile utility's command line and its argument files. A parameterized suite runs
 * argument lists, prefixed with a program path, through ParseCompileOptions and compares each
 * output list. Separate tests check the run's switches, the class path, the output directory, path
 * expansion of passed-on options, argument-file splitting, "@file" expansion against a scratch
 * directory, and which slash words count as options.
 */
#include "compile/compile_options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/file_system.h"
#include "platform/path.h"
#include "support/scratch_dir.h"

namespace tovik {
namespace {

// One parameterized case. The arguments come without the program path. The expected file arguments
// are written in the sorted list's iteration order, each name once.
struct OptionCase {
  StringList arguments;  // after the program path
  StringList compiler_options;
  StringList vm_options;
  StringList engine_options;
  StringList file_arguments;
};

// Lets a failing case be shown by its arguments joined with spaces, rather than as raw bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << Join(c.arguments, " "); }

class ParseCompileOptionsTest : public testing::TestWithParam<OptionCase> {};

TEST_P(ParseCompileOptionsTest, SortsArgumentsIntoTheirLists) {
  const OptionCase& c = GetParam();
  // The program path goes first because ParseCompileOptions starts reading at index 1.
  StringList arguments = {"tovikc"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const TCompileArguments parsed = ParseCompileOptions(arguments);
  EXPECT_EQ(parsed.CompilerOptions, c.compiler_options);
  EXPECT_EQ(parsed.VmOptions, c.vm_options);
  EXPECT_EQ(parsed.EngineOptions, c.engine_options);
  // FileArguments is copied into a StringList so it can be compared with the expected vector in
  // its iteration order.
  EXPECT_EQ(StringList(parsed.FileArguments.begin(), parsed.FileArguments.end()), c.file_arguments);
}

// In the last case, a "-cp" with no value sets an empty class path and passes nothing to the
// compiler.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCompileOptionsTest,
    testing::Values(
        // Passed-on options keep their case; -o in either case becomes -O.
        OptionCase{{"-o", "-O", "-G", "-Xdepend", "/NoWarn", "-Xlint:all", "-Akey=Value"},
                   {"-O", "-O", "-G", "-Xdepend", "-NoWarn", "-Xlint:all", "-Akey=Value"},
                   {},
                   {},
                   {}},
        // An option that takes a value in javac takes it along, as typed.
        OptionCase{{"-encoding", "UTF-8", "Foo.java", "--release", "11", "-source", "8", "-target",
                    "8", "-processor", "p.Proc", "-Xmaxerrs", "5", "/ENCODING", "Latin1"},
                   {"-encoding", "UTF-8", "--release", "11", "-source", "8", "-target", "8",
                    "-processor", "p.Proc", "-Xmaxerrs", "5", "-ENCODING", "Latin1"},
                   {},
                   {},
                   {"Foo.java"}},
        // The joined forms take nothing more; a value option at the end goes
        // alone, for the compiler to report.
        OptionCase{{"--release=11", "-g:none", "x", "--module", "m", "-m", "n", "--release"},
                   {"--release=11", "-g:none", "--module", "m", "-m", "n", "--release"},
                   {},
                   {},
                   {"x"}},
        // A value that looks like an option or a file is still the value.
        OptionCase{{"-encoding", "-v", "--add-modules", "a.java"},
                   {"-encoding", "-v", "--add-modules", "a.java"},
                   {},
                   {},
                   {}},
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

// Each switch is given with a different prefix or case, to show that the utility's own names match
// either way.
TEST(ParseCompileOptions, SetsTheRunsSwitches) {
  const TCompileArguments none = ParseCompileOptions({"tovikc", "x"});
  EXPECT_FALSE(none.Verbose || none.ForceRecompile || none.NoJikes || none.Pause ||
               none.Runtime.PreferJava11);

  const TCompileArguments all =
      ParseCompileOptions({"tovikc", "/V", "-f", "/p", "-NoJikes", "-11", "x"});
  EXPECT_TRUE(all.Verbose && all.ForceRecompile && all.NoJikes && all.Pause &&
              all.Runtime.PreferJava11);

  // A later "-2", "-12" or "/1.2" undoes an earlier "-1", so the last runtime flag decides.
  for (const char* java2 : {"-2", "-12", "/1.2"}) {
    EXPECT_FALSE(ParseCompileOptions({"tovikc", "-1", java2}).Runtime.PreferJava11) << java2;
  }
}

// The later "-CLASSPATH" replaces "a". A trailing "-classpath" with no value leaves the class path
// empty instead of keeping the earlier one.
TEST(ParseCompileOptions, TheLastClassPathOptionWinsAndMayBeEmpty) {
  EXPECT_EQ(ParseCompileOptions({"tovikc", "-cp", "a", "-CLASSPATH", "b"}).Runtime.ExtraClassPath,
            "b");
  EXPECT_EQ(ParseCompileOptions({"tovikc", "-cp", "a", "-classpath"}).Runtime.ExtraClassPath, "");
}

// The expected path is built with the same ExpandFileName, against the current directory the
// parser uses. "-D" and "/d" match because the key is lowercased and a leading '/' is turned into
// '-'.
TEST(ParseCompileOptions, OutputDirectoryIsAFullPathTheCompilerGetsToo) {
  const std::string expected = IncludeTrailingDelimiter(ExpandFileName("out"));
  for (const char* option : {"-d", "-D", "/d"}) {
    const TCompileArguments parsed = ParseCompileOptions({"tovikc", option, "out", "x"});
    EXPECT_EQ(parsed.OutputDirectory, expected) << option;
    EXPECT_EQ(parsed.CompilerOptions, (StringList{"-d", expected})) << option;
  }
  // With no value, OutputDirectory stays empty, meaning class files go beside the sources.
  EXPECT_EQ(ParseCompileOptions({"tovikc", "-d"}).OutputDirectory, "");
}

// Each entry of a separated path list is expanded on its own. For example, "a" + sep + "b" becomes
// full("a") + sep + full("b"). The value of "--system" is not a path and stays as typed.
TEST(ParseCompileOptions, ThePathsOfPassedOnOptionsAreFullPaths) {
  const std::string sep(1, ListSeparator());
  const auto full = [](const char* path) { return ExpandFileName(path); };
  const TCompileArguments parsed = ParseCompileOptions(
      {"tovikc", "-s", "gen", "-h", "hdr", "-sourcepath", "a" + sep + "b", "--source-path=c",
       "--module-path", "mods", "-processorpath", "procs", "--system", "none", "x"});
  EXPECT_EQ(parsed.CompilerOptions,
            (StringList{"-s", full("gen"), "-h", full("hdr"), "-sourcepath",
                        full("a") + sep + full("b"), "--source-path=" + full("c"), "--module-path",
                        full("mods"), "-processorpath", full("procs"), "--system", "none"}));
}

// Here "x" after "-p" is a file, not a value. "--class-path" takes "lib", and "-J-Dq=R" goes only
// to VmOptions, so the compiler gets no options.
TEST(ParseCompileOptions, TheUtilitysOwnOptionsKeepTheirMeaning) {
  // -p pauses (javac's module path is --module-path here); --class-path is
  // -classpath.
  const TCompileArguments parsed =
      ParseCompileOptions({"tovikc", "-p", "x", "--class-path", "lib", "-J-Dq=R"});
  EXPECT_TRUE(parsed.Pause);
  EXPECT_EQ(parsed.Runtime.ExtraClassPath, "lib");
  EXPECT_TRUE(parsed.CompilerOptions.empty());
  EXPECT_EQ(parsed.VmOptions, StringList{"-Dq=R"});
  // The "=" form is matched case-insensitively, but the value after '=' keeps its case.
  EXPECT_EQ(ParseCompileOptions({"tovikc", "--CLASS-PATH=a", "x"}).Runtime.ExtraClassPath, "a");
}

struct SplitCase {
  const char* text;
  StringList words;
};

// An empty text yields no words. A backslash outside quotes is kept literally, as in a Windows
// path. A '#' inside a word does not start a comment.
TEST(SplitArgumentFile, SplitsAsJavacReadsItsArgumentFiles) {
  const SplitCase cases[] = {
      {"", {}},
      {"  -d out\n\tA.java  B.java\r\n", {"-d", "out", "A.java", "B.java"}},
      {"# a comment\n-g # another\nA.java", {"-g", "A.java"}},
      {"\"My Sources/A.java\" 'x y'", {"My Sources/A.java", "x y"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"tab\\there\" \"q\\\"\"", {"tab\there", "q\""}},
      {"\"joined \\\n    line\"", {"joined line"}},
      {"C:\\src\\A.java", {"C:\\src\\A.java"}},
      {"a#b", {"a#b"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(SplitArgumentFile(c.text), c.words) << c.text;
}

// "@program" is kept because index 0 is never expanded. The file's quoted "@inner" stays a literal
// word because words are not expanded again. A lone "@" is too short and is kept. The unreadable
// file adds no words, and its name goes to missing without the '@'.
TEST(ExpandArgumentFiles, PutsTheWordsOfEachFileInItsPlace) {
  test_support::ScratchDir scratch("tovik_argfiles");
  const std::string file = (scratch.Path() / "opts").string();
  // The temporary stream is flushed and closed at the end of this statement, before the file is
  // read.
  std::ofstream(file) << "-encoding UTF-8\n\"@inner\" A.java\n";
  StringList missing;
  const StringList expanded = ExpandArgumentFiles(
      {"@program", "-v", "@" + file, "@@literal", "@", "@" + file + ".none", "B.java"}, missing);
  EXPECT_EQ(expanded, (StringList{"@program", "-v", "-encoding", "UTF-8", "@inner", "A.java",
                                  "@literal", "@", "B.java"}));
  EXPECT_EQ(missing, StringList{file + ".none"});
}

TEST(ParseCompileOptions, OnlyAShortSlashWordIsAnOption) {
  // An absolute path in the platform's own style must stay a file argument, while "/g" is taken as
  // the option "-g".
  const std::string absolute = kNativeStyle == TPathStyle::kPosix ? "/src/app" : "C:\\src\\app";
  const TCompileArguments parsed = ParseCompileOptions({"tovikc", "/g", absolute});
  EXPECT_EQ(parsed.CompilerOptions, StringList{"-g"});
  EXPECT_EQ(StringList(parsed.FileArguments.begin(), parsed.FileArguments.end()),
            StringList{absolute});
}

}  // namespace
}  // namespace tovik
