/*
 * Tests the launcher's parsing side without launching anything: how ParseLaunchArguments splits a
 * command line into VM options, class path lists, target and program arguments, and which switches
 * and runtime preferences it sets. LaunchWordRole is checked to class words the way the parser
 * takes them, TargetKindOf to pick a target's kind from its extension, and the usage text for its
 * banner and column layout. Each parse test puts a program path first, since the parser skips
 * arguments[0].
 */
#include "launch/launch.h"

#include <gtest/gtest.h>

#include "launch/launch_texts.h"
#include "launch/target.h"
#include "platform/path.h"

namespace tovik {
namespace {

// A class file by its full path. On Windows a word that begins with '/' is
// an option, so the path there begins with a drive.
constexpr const char* kFullClassFile =
    kNativeStyle == TPathStyle::kWindows ? R"(C:\src\App.class)" : "/src/App.class";

struct ParseCase {
  StringList arguments;  // after the program path
  StringList vm_options;
  std::string target;
  StringList program_args;
  bool quiet;
  bool prefer_java11;
  bool prefer_microsoft;
  // Defaults to empty, so most cases leave it out.
  StringList class_path = {};
};

class ParseLaunchArgumentsTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseLaunchArgumentsTest, SplitsOptionsTargetAndProgramArguments) {
  const ParseCase& c = GetParam();
  StringList arguments = {"tovik"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const TLaunchArguments parsed = ParseLaunchArguments(arguments);
  EXPECT_EQ(parsed.VmOptions, c.vm_options);
  EXPECT_EQ(parsed.ClassPath, c.class_path);
  EXPECT_EQ(parsed.Target, c.target);
  EXPECT_EQ(parsed.ProgramArgs, c.program_args);
  EXPECT_EQ(parsed.Quiet, c.quiet);
  EXPECT_EQ(parsed.Runtime.PreferJava11, c.prefer_java11);
  EXPECT_EQ(parsed.Runtime.PreferMicrosoft, c.prefer_microsoft);
}

// Options count only before the target: every later word, -q included, is a program argument. A
// lone -cp, -jar or --add-modules at the end takes nothing. Switches match in any case with - or
// /, but a prefix such as -quie passes to the VM. Among the runtime switches the last wins: -m
// sets both preferences, -1 and -1.1 set PreferJava11, -2 and -1.2 clear them. --add-opens reaches
// the VM joined to its value by '=', and an empty word before the target is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseLaunchArgumentsTest,
    testing::Values(
        ParseCase{{}, {}, "", {}, false, false, false},
        ParseCase{{"-classpath", "lib/x.jar", "-verbose", "-cp", "b", "App", "a", "-q"},
                  {"-verbose"},
                  "App",
                  {"a", "-q"},
                  false,
                  false,
                  false,
                  {"lib/x.jar", "b"}},
        ParseCase{
            {"/CLASSPATH", "C:\\Lib", "App"}, {}, "App", {}, false, false, false, {"C:\\Lib"}},
        ParseCase{{"-cp"}, {}, "", {}, false, false, false},
        ParseCase{{"-q", "-cp"}, {}, "", {}, true, false, false},
        ParseCase{{"/verbose", "App"}, {"/verbose"}, "App", {}, false, false, false},
        ParseCase{{"-QUIET", "App"}, {}, "App", {}, true, false, false},
        ParseCase{{"/q", "App"}, {}, "App", {}, true, false, false},
        ParseCase{{"-quie", "App"}, {"-quie"}, "App", {}, false, false, false},
        ParseCase{{"-m", "-2", "App"}, {}, "App", {}, false, false, false},
        ParseCase{{"-2", "-1", "App"}, {}, "App", {}, false, true, false},
        ParseCase{{"-m", "App"}, {}, "App", {}, false, true, true},
        ParseCase{{"-1.1", "App"}, {}, "App", {}, false, true, false},
        ParseCase{{"-11", "-1.2", "App"}, {}, "App", {}, false, false, false},
        ParseCase{{"-Dx=Y", "App", "", "-Dz"}, {"-Dx=Y"}, "App", {"", "-Dz"}, false, false, false},
        ParseCase{{"", "App"}, {}, "App", {}, false, false, false},
        ParseCase{{"--add-opens", "java.base/java.lang=ALL-UNNAMED", "--enable-preview", "App"},
                  {"--add-opens=java.base/java.lang=ALL-UNNAMED", "--enable-preview"},
                  "App",
                  {},
                  false,
                  false,
                  false},
        ParseCase{{"--add-modules"}, {}, "", {}, false, false, false},
        ParseCase{{"-q", kFullClassFile, "/q"}, {}, kFullClassFile, {"/q"}, true, false, false},
        ParseCase{{"-jar", "-q", "x"}, {}, "-q", {"x"}, false, false, false},
        ParseCase{{"-jar"}, {}, "", {}, false, false, false}));

TEST(ParseLaunchArgumentsSettingsTest, JarNamesAnArchiveTargetWhateverItsName) {
  // -jar sets JarTarget even for a .class name; an archive named without -jar leaves it false, its
  // kind being left to TargetKindOf.
  EXPECT_TRUE(ParseLaunchArguments({"tovik", "-jar", "App.class"}).JarTarget);
  EXPECT_FALSE(ParseLaunchArguments({"tovik", "app.jar"}).JarTarget);
}

// The roles argument files are expanded by agree with the parser: options
// with values, -jar's target, the target.
TEST(LaunchWordRoleTest, FollowsTheParser) {
  // An empty word is an option, as the parser drops it before the target, and the full class file
  // path is a target on every platform.
  const std::pair<const char*, TWordRole> rows[] = {{"-q", TWordRole::kOption},
                                                    {"-Dx=y", TWordRole::kOption},
                                                    {"", TWordRole::kOption},
                                                    {"-cp", TWordRole::kOptionWithValue},
                                                    {"-CLASSPATH", TWordRole::kOptionWithValue},
                                                    {"--add-opens", TWordRole::kOptionWithValue},
                                                    {"--source", TWordRole::kOptionWithValue},
                                                    {"-jar", TWordRole::kTargetFollows},
                                                    {"App", TWordRole::kTarget},
                                                    {kFullClassFile, TWordRole::kTarget}};
  for (const auto& [word, role] : rows) EXPECT_EQ(LaunchWordRole(word), role) << word;
}

// --source takes its number as the next word or after '='; it never reaches
// the VM. Without its number, or with -jar, java refuses the command line.
TEST(ParseLaunchArgumentsSettingsTest, SourceTakesItsRelease) {
  struct Row {
    StringList arguments;  // after the program path
    std::string release;
    std::string target;
    std::string refusal;
  };
  // --source takes the next word even when it looks like a target, the last one given wins, and
  // after the target it is a program argument. A missing number leaves the target empty, while
  // -jar after --source still yields its target along with the refusal.
  const Row rows[] = {
      {{"--source", "17", "script", "a"}, "17", "script", ""},
      {{"--source=11", "--source", "17", "script"}, "17", "script", ""},
      {{"--source", "script"}, "script", "", ""},
      {{"script", "--source", "17"}, "", "script", ""},
      {{"--source"}, "", "", "Error: --source requires source version"},
      {{"--source=", "script"}, "", "", "Error: --source= requires source version"},
      {{"--source", "17", "-jar", "app.jar"}, "17", "app.jar", JarWithSource()},
      {{"-jar", "app.jar", "--source", "17"}, "", "app.jar", ""},
  };
  for (const Row& row : rows) {
    StringList arguments = {"tovik"};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    const TLaunchArguments parsed = ParseLaunchArguments(arguments);
    const std::string context = Join(row.arguments, " ");
    EXPECT_EQ(parsed.SourceRelease, row.release) << context;
    EXPECT_EQ(parsed.Target, row.target) << context;
    EXPECT_EQ(parsed.Refusal, row.refusal) << context;
    // --source is the launcher's own, so it never adds to VmOptions.
    EXPECT_EQ(parsed.VmOptions, StringList{}) << context;
  }
}

// These settings apply only before the target, a later /HOTSPOT undoes -classic, and switches
// match in any case.
TEST(ParseLaunchArgumentsSettingsTest, ClassicHotspotAndPauseAreSettingsOfTheValue) {
  EXPECT_TRUE(ParseLaunchArguments({"tovik", "-classic"}).Runtime.UseClassicVM);
  EXPECT_FALSE(ParseLaunchArguments({"tovik", "-classic", "/HOTSPOT"}).Runtime.UseClassicVM);
  EXPECT_FALSE(ParseLaunchArguments({"tovik", "App", "-classic"}).Runtime.UseClassicVM);
  EXPECT_TRUE(ParseLaunchArguments({"tovik", "/PAUSE"}).Pause);
  EXPECT_TRUE(ParseLaunchArguments({"tovik", "-p", "App"}).Pause);
  EXPECT_FALSE(ParseLaunchArguments({"tovik", "App", "-p"}).Pause);
}

// The kind is decided once, from the extension: archives only by their own
// lower-case extension, sources in any case.
TEST(TargetKindOfTest, TheExtensionDecides) {
  // An upper- or mixed-case archive extension gives kArchiveName instead of kArchive; a .jar
  // directory part or a final .java makes no archive, and an empty target is a class.
  const std::pair<const char*, TTargetKind> cases[] = {
      {"app.jar", TTargetKind::kArchive},     {"lib/app.zip", TTargetKind::kArchive},
      {"APP.JAR", TTargetKind::kArchiveName}, {"app.Zip", TTargetKind::kArchiveName},
      {"Hello.java", TTargetKind::kSource},   {"Hello.JAVA", TTargetKind::kSource},
      {"Hello", TTargetKind::kClass},         {"Hello.class", TTargetKind::kClass},
      {"com.acme.App", TTargetKind::kClass},  {"dir.jar/App", TTargetKind::kClass},
      {"app.jar.java", TTargetKind::kSource}, {"", TTargetKind::kClass},
  };
  for (const auto& [target, kind] : cases) EXPECT_EQ(TargetKindOf(target), kind) << target;
}

TEST(UsageTest, BeginsWithTheBannerAndAlignsDescriptionsInColumn23) {
  ASSERT_EQ(Usage.size(), 34u);
  ASSERT_EQ(Banner.size(), 3u);
  EXPECT_EQ(Usage[0], Banner[0]);
  EXPECT_EQ(Usage[1], Banner[1]);
  EXPECT_EQ(Banner[2], "");
  EXPECT_EQ(Banner[0].rfind("Tovik Java launcher version 0.53 ", 0), 0u);
  // From the fifth line on, a line whose second character is not a space is a heading and skipped;
  // any other is indented two spaces and has its description at index 22, after a space at index
  // 21.
  for (std::size_t i = 4; i < Usage.size(); ++i) {
    if (Usage[i][1] != ' ') continue;  // a section's heading
    EXPECT_EQ(Usage[i].substr(0, 2), "  ") << Usage[i];
    EXPECT_NE(Usage[i][22], ' ') << Usage[i];
    EXPECT_EQ(Usage[i][21], ' ') << Usage[i];
  }
}

}  // namespace
}  // namespace tovik
