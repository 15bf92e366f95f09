/*
 * Checks the byte values that ParseMemorySize returns and how TVMOptions::Process feeds each
 * output: the Java 2 option strings, the class path and the 1.1 init record. The record tests
 * start from a record filled with distinct marker values, so each field shows whether
 * FillJava11Args wrote it or left the VM's value in place.
 */
#include "runtime/VMOptions.h"

#include <gtest/gtest.h>

#include "runtime/JUtils.h"

namespace tovik {
namespace {

TEST(ParseMemorySizeTest, ReadsBytesKilobytesAndMegabytes) {
  // These cases trace the parser: "512k" is 512 × 1024; "2047m" is 2047 × 1048576 = 2146435072,
  // just under the 32-bit maximum; "-5" parses as a negative count.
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
  TVMOptions options;
  TClassPath class_path;
  for (const auto& option : user_options) options.Process(option, class_path);
  StringList result = options.Java2Options("CP");
  // The class path option is checked once here, so each case lists only what follows it.
  EXPECT_EQ(result.front(), "-Djava.class.path=CP");
  result.erase(result.begin());
  return result;
}

TEST(VMOptionsTest, Java2OptionStringsFollowTheUsersOptionsInAFixedOrder) {
  // A switch that no rule matches, such as "/verbose", "-server" or "-Xmx64m", produces nothing.
  // Repeated or differently cased switches collapse into one setting, and "-mx0" after "-mx32m"
  // keeps 32m because zero is not positive.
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

TEST(VMOptionsTest, ClassPathOptionsAddTheirListAfterOneSeparatingCharacter) {
  TVMOptions options;
  TClassPath class_path;
  options.Process("-cp /a:/b", class_path);
  options.Process("-classpath /c", class_path);
  options.Process("-CP /d", class_path);
  // Each list goes ahead of the earlier ones and keeps its own order, so the joined form reads /d,
  // /c, then /a:/b; "-CP" matches because the rules compare lowercased text.
  EXPECT_EQ(class_path.AsString(), "/d:/c:/a:/b");
  // Class path switches add no property, so only the class path option comes out.
  EXPECT_EQ(options.Java2Options("x").size(), 1u);
}

// A record as JNI_GetDefaultJavaVMInitArgs might leave it.
JDK1_1InitArgs VMDefaults() {
  // Each field gets a value that no option produces, so the assertions can tell a written field
  // from a kept default.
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
  // The record stores the class path and properties pointers it is given, so both arrays must
  // outlive its use.
  options.FillJava11Args(args, class_path_text, properties.get(), nullptr);

  EXPECT_EQ(args.version, JNI_VERSION_1_1);
  ASSERT_NE(args.properties, nullptr);
  EXPECT_STREQ(args.properties[0], "foo=Bar");
  EXPECT_EQ(args.properties[1], nullptr);
  EXPECT_EQ(args.checkSource, 0);
  // No stack size option was given, so the record's 1 and 2 stay.
  EXPECT_EQ(args.nativeStackSize, 1);
  EXPECT_EQ(args.javaStackSize, 2);
  EXPECT_EQ(args.minHeapSize, 8388608);
  EXPECT_EQ(args.maxHeapSize, 67108864);
  // The verify mode is written even though no verify option was given, replacing the record's 9.
  EXPECT_EQ(args.verifyMode, 1);
  EXPECT_EQ(args.classpath, class_path_text);
  EXPECT_EQ(args.exit, nullptr);
  EXPECT_EQ(args.enableClassGC, 1);
  EXPECT_EQ(args.enableVerboseGC, 0);
  EXPECT_EQ(args.disableAsyncGC, 0);
  EXPECT_EQ(args.verbose, 1);
  // Fields that FillJava11Args never touches keep their values.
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
  options.FillJava11Args(args, nullptr, nullptr, Hook);
  EXPECT_EQ(args.properties, nullptr);
  EXPECT_EQ(args.enableClassGC, 0);
  EXPECT_EQ(args.enableVerboseGC, 1);
  EXPECT_EQ(args.disableAsyncGC, 1);
  // 256k is 256 × 1024 = 262144 bytes, for both stack sizes.
  EXPECT_EQ(args.nativeStackSize, 262144);
  EXPECT_EQ(args.javaStackSize, 262144);
  EXPECT_EQ(args.verifyMode, 0);  // the last of -verify and -noverify wins
  EXPECT_EQ(args.exit, Hook);
}

}  // namespace
}  // namespace tovik
