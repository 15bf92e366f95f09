// Archives that `java -jar` runs in its own way, started with `java -jar` and
// with the launcher: the same class runs, or none does, with the same exit
// code. Manifests that a reader of text misreads, and directories whose
// end record does not tell the whole story.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"
#include "support/java_workspace.h"
#include "support/process.h"
#include "testing/zip_builder.h"

namespace tovik::test_support {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Method = ZipBuilder::Method;
using Zip64 = ZipBuilder::Zip64;

// The JDK's jar tool wraps its Main-Class header of 89 bytes at 72.
constexpr char kLongName[] =
    "com.example.averyveryverylongpackagename.andanotherlongsegment.TheLongMainApp";
static_assert(sizeof kLongName - 1 == 77);

// Each class says which one ran.
std::string ClassSource(const std::string& package, const std::string& name) {
  return (package.empty() ? "" : "package " + package + ";\n") + "public class " + name +
         " { public static void main(String[] args) { System.out.println(\"ran " + name +
         "\"); } }\n";
}

// The class files that archives hold: Real, which should run, and Evil,
// which a misread manifest runs.
struct Classes {
  std::string real;
  std::string evil;
};

// An archive of the two classes, the manifest first, with fill entries
// after it; the count of its end record wraps when zip64 is kNever.
Bytes Jar(const Classes& classes, const std::string& manifest, std::size_t fill = 0,
          Zip64 zip64 = Zip64::kWhenNeeded) {
  ZipBuilder builder;
  builder.Add("META-INF/MANIFEST.MF", manifest, Method::kDeflated);
  for (std::size_t i = 0; i < fill; ++i) builder.Add("fill/" + std::to_string(i) + ".txt", "");
  builder.Add("Real.class", classes.real, Method::kDeflated);
  builder.Add("Evil.class", classes.evil, Method::kDeflated);
  return builder.Build({}, zip64);
}

Bytes WithScriptInFront(Bytes jar) {
  const std::string script = "#!/bin/sh\nexec java -jar \"$0\" \"$@\"\n";
  jar.insert(jar.begin(), script.begin(), script.end());
  return jar;
}

// Header lines of filler, about length bytes in all.
std::string Filler(std::size_t length) {
  std::string filler;
  for (int i = 0; filler.size() < length; ++i) {
    filler += "X-Filler-" + std::to_string(i) + ": " + std::string(60, 'f') + "\r\n";
  }
  return filler;
}

// A wrapped Main-Class header and a per-entry section naming Evil, with the
// line end.
std::string WrappedWithSection(const std::string& eol) {
  return "Manifest-Version: 1.0" + eol + "Main-Class: Re" + eol + " al" + eol + eol +
         "Name: Evil.class" + eol + "Main-Class: Evil" + eol;
}

struct JarCase {
  const char* name;
  // Writes app.jar in the directory.
  std::function<void(const JavaWorkspace&, const Classes&, const std::string& dir)> make;
  // What `java -jar` prints: the class that runs, or nothing.
  const char* out;
};

void PrintTo(const JarCase& c, std::ostream* out) { *out << c.name; }

// A case whose archive is the bytes that make gives.
JarCase Written(const char* name, std::function<Bytes(const Classes&)> make, const char* out) {
  return {name,
          [make](const JavaWorkspace&, const Classes& classes, const std::string& dir) {
            WriteBytes(dir + "/app.jar", make(classes));
          },
          out};
}

// A case whose archive has this manifest.
JarCase WithManifest(const char* name, std::string manifest, const char* out) {
  return Written(
      name, [manifest](const Classes& c) { return Jar(c, manifest); }, out);
}

const JarCase kCases[] = {
    WithManifest("HeaderNamedLikeMainClassFirst",
                 "Manifest-Version: 1.0\r\nLauncher-Main-Class: Evil\r\nMain-Class: Real\r\n",
                 "ran Real\n"),
    WithManifest("WrappedCrLf", WrappedWithSection("\r\n"), "ran Real\n"),
    WithManifest("WrappedLf", WrappedWithSection("\n"), "ran Real\n"),
    WithManifest("WrappedCr", WrappedWithSection("\r"), "ran Real\n"),
    WithManifest("OnlyInAPerEntrySection",
                 "Manifest-Version: 1.0\n\nName: Evil.class\nMain-Class: Evil\n", ""),
    WithManifest("NameInAnotherCase", "main-class: Real\n", "ran Real\n"),
    WithManifest("TrailingSpaces", "Main-Class: Real   \r\n", "ran Real\n"),
    WithManifest("TwiceTheLastCounts", "Main-Class: Evil\nMain-Class: Real\n", "ran Real\n"),
    WithManifest("MainClassAfterTenMegabytes",
                 "Manifest-Version: 1.0\r\n" + Filler(10'000'000) + "Main-Class: Real\r\n",
                 "ran Real\n"),
    {"JarToolWrapsALongName",
     [](const JavaWorkspace& ws, const Classes&, const std::string& dir) {
       ws.Jar(dir.substr(ws.Path().size() + 1) + "/app.jar", "classes",
              {"com/example/averyveryverylongpackagename/andanotherlongsegment/"
               "TheLongMainApp.class"},
              kLongName);
     },
     "ran TheLongMainApp\n"},
    Written(
        "WrappedCountOf65537Entries",
        [](const Classes& c) { return Jar(c, "Main-Class: Real\n", 65534, Zip64::kNever); },
        "ran Real\n"),
    Written(
        "ScriptInFront",
        [](const Classes& c) { return WithScriptInFront(Jar(c, "Main-Class: Real\n")); },
        "ran Real\n"),
    // The JDK's reader looks for the zip64 end record where its locator
    // says, not counting the script, and refuses the archive.
    Written(
        "ScriptInFrontOfZip64Records",
        [](const Classes& c) {
          return WithScriptInFront(Jar(c, "Main-Class: Real\n", 0, Zip64::kAlways));
        },
        ""),
};

class LauncherAsJavaJarTest : public testing::TestWithParam<JarCase> {
 protected:
  static void SetUpTestSuite() {
    workspace_ = std::make_unique<JavaWorkspace>();
    workspace_->Write("src/Real.java", ClassSource("", "Real"));
    workspace_->Write("src/Evil.java", ClassSource("", "Evil"));
    workspace_->Write("src/TheLongMainApp.java",
                      ClassSource("com.example.averyveryverylongpackagename.andanotherlongsegment",
                                  "TheLongMainApp"));
    workspace_->Compile({"src/Real.java", "src/Evil.java", "src/TheLongMainApp.java"}, "classes");
    classes_.real = ReadFileText(workspace_->Path("classes/Real.class"));
    classes_.evil = ReadFileText(workspace_->Path("classes/Evil.class"));
  }
  static void TearDownTestSuite() { workspace_.reset(); }

  static std::unique_ptr<JavaWorkspace> workspace_;
  static Classes classes_;
};

std::unique_ptr<JavaWorkspace> LauncherAsJavaJarTest::workspace_;
Classes LauncherAsJavaJarTest::classes_;

// What the Java program printed: the launcher's own lines left out.
std::string ProgramOutput(const std::string& out) {
  std::string program;
  for (const std::string& line : Lines(out)) {
    if (line.starts_with("ran ")) program += line + "\n";
  }
  return program;
}

TEST_P(LauncherAsJavaJarTest, RunsTheClassThatJavaJarRuns) {
  const JarCase& c = GetParam();
  const std::string dir = workspace_->Path(c.name);
  std::filesystem::create_directories(dir);
  c.make(*workspace_, classes_, dir);

  const ProcessResult java = RunProcess("/usr/bin/java", {"-jar", "app.jar"}, "", {dir, {}});
  ASSERT_EQ(java.out, c.out) << java.err;
  ASSERT_EQ(java.exit_code, *c.out ? 0 : 1) << java.err;
  const ProcessResult tovik = RunProcess(ToolPath("tovik"), {"-q", "app.jar"}, "",
                                         {dir,
                                          {{"JAVA_HOME", ""},
                                           {"CLASSPATH", ""},
                                           {"JARS_DIR", ""},
                                           {"XDG_CACHE_HOME", workspace_->Path("cache")}}});
  EXPECT_EQ(ProgramOutput(tovik.out), java.out) << tovik.out << tovik.err;
  EXPECT_EQ(tovik.exit_code, java.exit_code) << tovik.out << tovik.err;
}

INSTANTIATE_TEST_SUITE_P(Archives, LauncherAsJavaJarTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<JarCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tovik::test_support
