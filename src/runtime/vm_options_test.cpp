/*
 * Checks TVMOptions from end to end: options go through Process as a user would give them, and the
 * results checked are the Java 2 option strings, the warnings a modern runtime returns, or the JNI
 * 1.1 record that FillJava11Args fills. Most cases are tables of user options paired with the
 * strings expected after the class path option, which always comes first and is removed before
 * comparing.
 */
#include "runtime/vm_options.h"

#include <gtest/gtest.h>

#include "jni/JUtils.h"
#include "platform/path.h"

namespace tovik {
namespace {

TEST(ParseMemorySizeTest, ReadsBytesKilobytesAndMegabytes) {
  // Negative numbers come back as parsed ("-5"), "m" alone has no digits, and "2047m", 2146435072
  // bytes, is the largest whole number of megabytes below 2^31.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"64m", 67108864}, {"512k", 524288}, {"100000", 100000},
      {"", 0},           {"abc", 0},       {"m", 0},
      {"-5", -5},        {"12x", 0},       {"2047m", 2146435072},
      {"2048m", 0},  // beyond 32 bits: not a size
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(ParseMemorySize(text), bytes) << text;
}

// The Java 2 option strings after the user's options, without the class
// path option that always comes first.
StringList Java2OptionsAfter(const StringList& user_options) {
  // A default TVMOptions has release 0, so these cases get the original output.
  TVMOptions options;
  TClassPath class_path;
  for (const auto& option : user_options) options.Process(option, class_path);
  StringList result = options.Java2Options("CP");
  EXPECT_EQ(result.front(), "-Djava.class.path=CP");
  result.erase(result.begin());
  return result;
}

TEST(VMOptionsTest, Java2OptionStringsFollowTheUsersOptionsInAFixedOrder) {
  // On an original runtime "-Xmx64m" and "-server" match no rule and vanish; a size of 0, a
  // negative one or one not parsed keeps the earlier size, so "-mx32m -mx0" stays 32 MB; -ss,
  // -oss, -verify, -noasync and -verbosegc have no Java 2 string.
  const std::pair<StringList, StringList> cases[] = {
      {{}, {}},
      {{"-verbose", "-ms8m", "-mx64m", "-Dfoo=Bar"},
       {"-Dfoo=Bar", "-verbose", "-Xms8388608", "-Xmx67108864"}},
      {{"-Verbose", "-VERBOSEGC", "/verbose"}, {"-verbose"}},
      {{"-v"}, {"-verbose"}},
      {{"-noclassgc"}, {"-Xnoclassgc"}},
      {{"-nojit"}, {"-Djava.compiler="}},
      {{"-debug"}, {"-Debug"}},  // taken as the property "ebug"
      {{"-Xmx64m", "-server"}, {}},
      {{"-mx0", "-mx-5", "-mx", "-mxabc"}, {}},
      {{"-mx32m", "-mx0"}, {"-Xmx33554432"}},
      {{"-ms8M"}, {"-Xms8388608"}},
      {{"-ss256k", "-oss256k", "-verify", "-noasync", "-verbosegc"}, {}},
      {{"-DB=2", "-Da=1"}, {"-DB=2", "-Da=1"}},
  };
  for (const auto& [user, expected] : cases) {
    EXPECT_EQ(Java2OptionsAfter(user), expected) << testing::PrintToString(user);
  }
}

// On a runtime of today every option reaches the VM in the form it acts on:
// the original forms translated, today's forms as they stand, in the user's
// order after the translated ones; what has no effect there gives a warning.
TEST(VMOptionsTest, AModernRuntimeGetsEveryOptionInItsOwnForm) {
  struct Case {
    StringList user;
    StringList expected;
    StringList warnings;
  };
  // Output follows the fixed order of ModernJava2Options, not the user's: "-verify" given after
  // "-nojit" still comes out before "-Xint", and warnings quote each option as it was written.
  const Case cases[] = {
      {{"-verbose", "-ms8m", "-mx3000m", "-Dfoo=Bar"},
       {"-Dfoo=Bar", "-verbose:class", "-Xms8m", "-Xmx3000m"},
       {}},
      {{"-verbosegc", "-noclassgc", "-nojit", "-verify"},
       {"-Xlog:gc", "-Xnoclassgc", "-Xverify:all", "-Xint"},
       {}},
      {{"-ss256k", "-oss1m"}, {"-Xss1m"}, {}},
      {{"-Xmx64m", "-XX:+UseSerialGC", "-ea:com.acme...", "-da", "-dsa", "-javaagent:a.jar",
        "-agentlib:jdwp=transport=dt_socket", "-verbose:gc",
        "--add-opens=java.base/java.lang=ALL-UNNAMED", "--enable-preview"},
       {"-Xmx64m", "-XX:+UseSerialGC", "-ea:com.acme...", "-da", "-dsa", "-javaagent:a.jar",
        "-agentlib:jdwp=transport=dt_socket", "-verbose:gc",
        "--add-opens=java.base/java.lang=ALL-UNNAMED", "--enable-preview"},
       {}},
      {{"-mx64m", "-Xss2m"}, {"-Xmx64m", "-Xss2m"}, {}},
      {{"-noverify", "-noasync", "-mxlots", "-server", "/verbose"},
       {},
       {"Warning: this runtime always verifies classes: -noverify is ignored",
        "Warning: -noasync has no effect on this runtime",
        "Warning: -mxlots is not a size and is ignored",
        "Warning: the VM option -server is not known and is ignored",
        "Warning: the VM option /verbose is not known and is ignored"}},
  };
  for (const Case& c : cases) {
    TVMOptions options;
    // Release 17 is 13 or later, so the last case's -noverify is refused with a warning.
    options.SetModernRelease(17);
    TClassPath class_path;
    StringList warnings;
    for (const auto& option : c.user) {
      if (std::string warning = options.Process(option, class_path); !warning.empty()) {
        warnings.push_back(warning);
      }
    }
    StringList result = options.Java2Options("CP");
    result.erase(result.begin());
    EXPECT_EQ(result, c.expected) << testing::PrintToString(c.user);
    EXPECT_EQ(warnings, c.warnings) << testing::PrintToString(c.user);
    EXPECT_FALSE(options.IgnoreUnrecognized());
  }
}

TEST(VMOptionsTest, AToolsOwnSizesAreInBytesAndNoverifyWorksBeforeJava13) {
  TVMOptions options;
  // Release 11 is modern but before 13, so -noverify still sets verify mode 0.
  options.SetModernRelease(11);
  options.SetMinHeapSize(16 * 1024 * 1024);
  options.SetMaxHeapSize(32 * 1024 * 1024);
  TClassPath class_path;
  // "-mx1g" is a modern size and replaces the 32 MB set in bytes, while the minimum, set only in
  // bytes, comes out as 16777216.
  EXPECT_EQ(options.Process("-mx1g", class_path), "");
  EXPECT_EQ(options.Process("-noverify", class_path), "");
  EXPECT_EQ(options.Java2Options("CP"),
            (StringList{"-Djava.class.path=CP", "-Xms16777216", "-Xmx1g", "-Xverify:none"}));
}

TEST(VMOptionsTest, ClassPathOptionsAddTheirListAfterOneSeparatingCharacter) {
  // Full paths, in lists joined as the platform joins them.
  const std::string root = kNativeStyle == TPathStyle::kWindows ? "C:\\" : "/";
  const std::string separator(1, ListSeparator());
  TVMOptions options;
  TClassPath class_path;
  // Each option skips its name and one character, here a space; "-CP" works because rules match
  // the lowercased text.
  options.Process("-cp " + root + "a" + separator + root + "b", class_path);
  options.Process("-classpath " + root + "c", class_path);
  options.Process("-CP " + root + "d", class_path);
  // The expected order puts each later option's list ahead of the earlier ones while keeping the
  // order within a list.
  EXPECT_EQ(class_path.AsString(),
            Join({root + "d", root + "c", root + "a", root + "b"}, separator));
  // Class path options add no string beyond the class path option itself.
  EXPECT_EQ(options.Java2Options("x").size(), 1u);
}

// A record as JNI_GetDefaultJavaVMInitArgs might leave it.
JDK1_1InitArgs VMDefaults() {
  // Distinct nonzero values show which fields FillJava11Args writes and which it leaves; a 9 left
  // behind would mark a field not written.
  JDK1_1InitArgs args{};
  args.version = JNI_VERSION_1_1;
  args.nativeStackSize = 1;
  args.javaStackSize = 2;
  args.minHeapSize = 3;
  args.maxHeapSize = 4;
  args.verifyMode = 9;
  args.enableClassGC = 9;
  args.debugging = JNI_TRUE;
  args.debugPort = 5;
  return args;
}

// A hook that does nothing, compared only by its address.
void JNICALL Hook(jint) {}

TEST(VMOptionsTest, Java11RecordTakesTheSettingsAndKeepsTheVMsDefaultsElsewhere) {
  TVMOptions options;
  TClassPath class_path;
  for (const char* option : {"-verbose", "-ms8m", "-mx64m", "-Dfoo=Bar"}) {
    options.Process(option, class_path);
  }
  JDK1_1InitArgs args = VMDefaults();
  char class_path_text[] = "CP";
  const auto properties = ListToPCharArray(&options.Properties());
  options.FillJava11Args(args, class_path_text, properties.get(), nullptr);

  EXPECT_EQ(args.version, JNI_VERSION_1_1);
  ASSERT_NE(args.properties, nullptr);
  EXPECT_STREQ(args.properties[0], "foo=Bar");
  EXPECT_EQ(args.properties[1], nullptr);
  EXPECT_EQ(args.checkSource, 0);
  // No stack size was given, so the defaults 1 and 2 stay; the verify mode is always written, so
  // the default 1 replaces 9.
  EXPECT_EQ(args.nativeStackSize, 1);
  EXPECT_EQ(args.javaStackSize, 2);
  EXPECT_EQ(args.minHeapSize, 8388608);
  EXPECT_EQ(args.maxHeapSize, 67108864);
  EXPECT_EQ(args.verifyMode, 1);
  EXPECT_EQ(args.classpath, class_path_text);
  EXPECT_EQ(args.exit, nullptr);
  EXPECT_EQ(args.enableClassGC, 1);
  EXPECT_EQ(args.enableVerboseGC, 0);
  EXPECT_EQ(args.disableAsyncGC, 0);
  EXPECT_EQ(args.verbose, 1);
  EXPECT_EQ(args.debugging, JNI_TRUE);
  EXPECT_EQ(args.debugPort, 5);
}

TEST(VMOptionsTest, Java11RecordTakesSwitchesStackSizesAndTheExitHook) {
  TVMOptions options;
  TClassPath class_path;
  for (const char* option :
       {"-noclassgc", "-verbosegc", "-noasync", "-ss256k", "-oss256k", "-verify", "-noverify"}) {
    options.Process(option, class_path);
  }
  JDK1_1InitArgs args = VMDefaults();
  // Null properties are stored as given, replacing the record's value.
  options.FillJava11Args(args, nullptr, nullptr, Hook);
  EXPECT_EQ(args.properties, nullptr);
  EXPECT_EQ(args.enableClassGC, 0);
  EXPECT_EQ(args.enableVerboseGC, 1);
  EXPECT_EQ(args.disableAsyncGC, 1);
  // 256k is 256 × 1024 = 262144 bytes, for both stacks.
  EXPECT_EQ(args.nativeStackSize, 262144);
  EXPECT_EQ(args.javaStackSize, 262144);
  EXPECT_EQ(args.verifyMode, 0);  // the last of -verify and -noverify wins
  EXPECT_EQ(args.exit, Hook);
}

}  // namespace
}  // namespace tovik
