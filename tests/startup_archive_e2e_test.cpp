// Start-up archives on the real runtimes: a program's later launches start
// from an archive of its classes, print exactly what java prints, and never
// run from an archive made for another program, class path, option set or
// runtime.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/java_workspace.h"
#include "support/jdks.h"
#include "support/process.h"

namespace tovik::test_support {
namespace {

namespace fs = std::filesystem;

using Args = std::vector<std::string>;

constexpr char kUsed[] = "starting from the start-up archive: ";
constexpr char kMade[] = "making a start-up archive for the next launch: ";

// What an archive starts with, in the VM's byte order: a dynamic archive
// differs from one that takes the place of the VM's default archive (an
// ahead-of-time cache is one too).
constexpr std::uint32_t kDynamicArchiveMagic = 0xf00baba8;
constexpr std::uint32_t kStaticArchiveMagic = 0xf00baba2;

std::uint32_t MagicOf(const fs::path& archive) {
  std::uint32_t magic = 0;
  std::ifstream(archive, std::ios::binary).read(reinterpret_cast<char*>(&magic), sizeof magic);
  return magic;
}

// The program: it prints a value from its own archive and one of a class
// it finds in the current directory, after its archive on the class path.
constexpr char kMain[] = R"java(package app;
public class Main {
  public static void main(String[] args) throws Exception {
    Class<?> plugin = Class.forName("plug.Plugin");
    System.out.println(Value.TEXT + " " + plugin.getSimpleName() + " " + String.join(",", args));
    System.err.println("to stderr");
    System.exit(args.length > 0 && args[0].equals("fail") ? 3 : 0);
  }
}
)java";

class StartupArchiveTest : public testing::TestWithParam<Jdk> {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(GetParam().home) / "bin/java")) {
      GTEST_SKIP() << GetParam().home << " is not installed";
    }
    ws_.Write("run/plug/Plugin.java", "package plug;\npublic class Plugin {}\n");
    ws_.Compile({"run/plug/Plugin.java"}, "run");
    BuildApp("one");
  }

  // app.jar, with Value.TEXT as given. Its entries are stored: a text of
  // one length keeps the archive's size.
  void BuildApp(const std::string& text) const {
    fs::remove_all(ws_.Path("build"));
    ws_.Write("build/src/app/Main.java", kMain);
    ws_.Write("build/src/app/Value.java",
              "package app;\npublic class Value {\n  public static final String TEXT = \"" + text +
                  "\";\n}\n");
    ws_.Compile({"build/src/app/Main.java", "build/src/app/Value.java"}, "build/classes");
    fs::remove(ws_.Path("app.jar"));
    const ProcessResult jar = RunProcess(
        "/usr/bin/jar", {"--create", "--no-compress", "--file", ws_.Path("app.jar"), "--main-class",
                         "app.Main", "-C", ws_.Path("build/classes"), "app"});
    ASSERT_EQ(jar.exit_code, 0) << jar.err;
  }

  // agent.jar, whose agent loads a class of the program's as the VM starts.
  void BuildAgent() const {
    ws_.Write("agent/src/Agent.java",
              "public class Agent {\n  public static void premain(String args) throws Exception {\n"
              "    System.out.println(\"agent \" + Class.forName(\"app.Main\").getName());\n"
              "  }\n}\n");
    ws_.Compile({"agent/src/Agent.java"}, "agent/classes");
    ws_.Jar("agent.jar", "agent/classes", {"Agent.class"});
    ws_.AddToManifest("agent.jar", "Premain-Class: Agent\n");
  }

  ProcessOptions Options(std::vector<std::pair<std::string, std::string>> env = {}) const {
    env.insert(env.end(), {{"XDG_CACHE_HOME", ws_.Path("cache")},
                           {"JAVA_HOME", home_},
                           {"CLASSPATH", ""},
                           {"JARS_DIR", ""},
                           {"JDK_JAVA_OPTIONS", ""},
                           {"TOVIK_NO_ARCHIVE", ""}});
    return {.dir = ws_.Path(run_dir_), .env = env};
  }
  // A launch with the status report, which goes to standard error first.
  ProcessResult Tovik(Args args, std::vector<std::pair<std::string, std::string>> env = {}) const {
    return RunProcess(ToolPath("tovik"), args, "", Options(std::move(env)));
  }
  ProcessResult Java(const Args& args,
                     std::vector<std::pair<std::string, std::string>> env = {}) const {
    return RunProcess(home_ + "/bin/java", args, "", Options(std::move(env)));
  }

  // What the launch did with its archive, from its report.
  static std::string ArchiveStep(const ProcessResult& result) {
    if (result.err.find(kUsed) != std::string::npos) return "used";
    if (result.err.find(kMade) != std::string::npos) return "made";
    return "none";
  }
  // The launch's output with the launcher's report taken off standard error.
  static ProcessResult ProgramPart(ProcessResult result) {
    const auto class_path = result.err.find("with classpath: ");
    const auto report_end = result.err.find("\n\n", class_path);
    if (class_path != std::string::npos && report_end != std::string::npos) {
      result.err.erase(0, report_end + 2);
    }
    return result;
  }
  static void ExpectSame(const ProcessResult& tovik, const ProcessResult& java,
                         const std::string& what) {
    const ProcessResult program = ProgramPart(tovik);
    EXPECT_EQ(program.out, java.out) << what;
    EXPECT_EQ(program.err, java.err) << what;
    EXPECT_EQ(program.exit_code, java.exit_code) << what;
  }
  std::vector<fs::path> Archives() const {
    std::vector<fs::path> found;
    const fs::path dir = ws_.Path("cache/tovik/archives");
    if (!fs::exists(dir)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (entry.path().extension() == ".jsa") found.push_back(entry.path());
    }
    return found;
  }
  // Waits until no launch and no job of its own is making an archive: an
  // ahead-of-time cache is assembled after the launch that recorded it.
  void WaitForArchiveJobs() const {
    const fs::path dir = ws_.Path("cache/tovik/archives");
    const auto busy = [&] {
      if (!fs::exists(dir)) return false;
      for (const auto& program : fs::directory_iterator(dir)) {
        if (fs::exists(program.path() / "recording")) return true;
      }
      return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (busy() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(busy()) << "an archive is still being made";
  }
  // Launches until the program starts from its archive: the steps each
  // launch reports, and every output the same as java's.
  void LaunchUntilArchived(const Args& args, const Args& java_args, const std::string& what) {
    const ProcessResult java = Java(java_args);
    for (const char* step : {"none", "made", "used"}) {
      const ProcessResult tovik = Tovik(args);
      EXPECT_EQ(ArchiveStep(tovik), step) << what << "\n" << tovik.err;
      ExpectSame(tovik, java, what + ", launch that " + step);
      WaitForArchiveJobs();
    }
  }

  JavaWorkspace ws_;
  std::string home_ = GetParam().home;
  std::string run_dir_ = "run";  // the current directory of the launches
};

TEST_P(StartupArchiveTest, LaterLaunchesStartFromTheArchiveAndPrintWhatJavaPrints) {
  const std::string cp = "../app.jar" + std::string(":.");
  LaunchUntilArchived({"../app.jar", "x"}, {"-cp", cp, "app.Main", "x"}, "archive target");
  ASSERT_EQ(Archives().size(), 1u);
  EXPECT_EQ(MagicOf(Archives().at(0)), kStaticArchiveMagic);
  // The program's arguments are no part of its archive's key.
  ExpectSame(Tovik({"../app.jar", "y"}), Java({"-cp", cp, "app.Main", "y"}), "other arguments");
  EXPECT_EQ(ArchiveStep(Tovik({"../app.jar", "y"})), "used");

  ws_.Write("run/Hello.java",
            "public class Hello {\n  public static void main(String[] a) {\n"
            "    System.out.println(\"hello \" + a.length);\n  }\n}\n");
  Tovik({"Hello.java"});  // compiles, and fills the source cache
  LaunchUntilArchived({"Hello.java", "a"}, {"Hello.java", "a"}, "cached source");

  // An -XX option keeps a program of 25 off the ahead-of-time cache.
  fs::remove_all(ws_.Path("cache/tovik/archives"));
  LaunchUntilArchived({"-XX:+UseSerialGC", "../app.jar"},
                      {"-XX:+UseSerialGC", "-cp", cp, "app.Main"}, "an -XX option");
  ASSERT_EQ(Archives().size(), 1u);
  EXPECT_EQ(MagicOf(Archives().at(0)), kStaticArchiveMagic);
}

// Each change after the archive was made gives a first launch of a new key:
// the right program runs without the old archive.
TEST_P(StartupArchiveTest, AnArchiveIsNeverUsedForAnotherClassPathOptionsOrArchiveContent) {
  const std::string cp = "../app.jar" + std::string(":.");
  const ProcessResult java = Java({"-cp", cp, "app.Main"});
  LaunchUntilArchived({"../app.jar"}, {"-cp", cp, "app.Main"}, "before the changes");
  const struct {
    Args tovik;
    Args java;
  } rows[] = {
      {{"-Xmx300m", "../app.jar"}, {"-Xmx300m", "-cp", cp, "app.Main"}},
      {{"-cp", "..", "../app.jar"}, {"-cp", "../app.jar:..:.", "app.Main"}},
      {{"-Dsome=1", "../app.jar"}, {"-Dsome=1", "-cp", cp, "app.Main"}},
  };
  for (const auto& row : rows) {
    const ProcessResult tovik = Tovik(row.tovik);
    EXPECT_EQ(ArchiveStep(tovik), "none") << testing::PrintToString(row.tovik);
    ExpectSame(tovik, Java(row.java), testing::PrintToString(row.tovik));
  }
  // The same archives on the class path in another order.
  ws_.Jar("lib/extra.jar", "build/classes", {"app/Value.class"});
  const Args in_order = {"-cp", "../app.jar:../lib/extra.jar", "app.Main"};
  LaunchUntilArchived(in_order, {"-cp", "../app.jar:../lib/extra.jar:.", "app.Main"}, "in order");
  const ProcessResult reordered = Tovik({"-cp", "../lib/extra.jar:../app.jar", "app.Main"});
  EXPECT_EQ(ArchiveStep(reordered), "none");
  ExpectSame(reordered, Java({"-cp", "../lib/extra.jar:../app.jar:.", "app.Main"}), "reordered");
  EXPECT_EQ(ArchiveStep(Tovik(in_order)), "used") << "the first order keeps its archive";
  // Rebuilt with another value, the same size and the same time: java's own
  // check of the archive passes it.
  const auto time = fs::last_write_time(ws_.Path("app.jar"));
  const auto size = fs::file_size(ws_.Path("app.jar"));
  BuildApp("two");
  ASSERT_EQ(fs::file_size(ws_.Path("app.jar")), size);
  fs::last_write_time(ws_.Path("app.jar"), time);
  LaunchUntilArchived({"../app.jar"}, {"-cp", cp, "app.Main"}, "rebuilt archive");
  EXPECT_NE(ProgramPart(Tovik({"../app.jar"})).out, java.out);
}

// Launched from a directory that holds an archive, which follows that
// directory on the class path: the VM starts with the program's archive
// alone, searches the rest in its order once it runs, and the class the
// program loads from there is the one java loads.
TEST_P(StartupArchiveTest, ALaunchFromADirectoryOfArchivesGetsAnArchiveToo) {
  ws_.Jar("busy/plug.jar", "run", {"plug/Plugin.class"});
  ws_.Write("busy/notes.txt", "not empty\n");
  run_dir_ = "busy";
  LaunchUntilArchived({"../app.jar", "x"}, {"-cp", "../app.jar:.:plug.jar", "app.Main", "x"},
                      "from a directory of archives");
  EXPECT_EQ(Archives().size(), 1u);
}

// A program whose class path starts with a directory: the VM starts with an
// entry that has no classes, and archives the runtime's classes the program
// loads. Where the program asks its class loader for the first directory on
// its class path, it gets the one java gives.
TEST_P(StartupArchiveTest, AProgramFromADirectoryGetsAnArchiveOfTheRuntimesClasses) {
  ws_.Write("dirs/src/Where.java",
            "public class Where {\n  public static void main(String[] a) throws Exception {\n"
            "    ClassLoader loader = ClassLoader.getSystemClassLoader();\n"
            "    System.out.println(loader.getResource(\"\"));\n"
            "    System.out.println(java.util.Collections.list(loader.getResources(\"\")));\n"
            "    System.out.println(new java.io.File(System.getProperty(\"java.class.path\")\n"
            "        .split(java.io.File.pathSeparator)[0]).getCanonicalPath());\n"
            "    Class.forName(\"app.Value\");\n  }\n}\n");
  ws_.Compile({"dirs/src/Where.java"}, "dirs/classes");
  ws_.Jar("lib/extra.jar", "build/classes", {"app/Value.class"});
  LaunchUntilArchived({"-cp", "../lib/extra.jar", "../dirs/classes/Where.class"},
                      {"-cp", "../dirs/classes:../lib/extra.jar:.", "Where"}, "class file");
  LaunchUntilArchived({"-cp", "../build/classes", "app.Main"},
                      {"-cp", ".:../build/classes", "app.Main"}, "class path of one directory");
  EXPECT_EQ(Archives().size(), 2u);
}

// A program recorded on a short path, then launched on a long one that uses
// hundreds of the runtime's classes more. Its archive takes the place of
// the runtime's own, and would leave those classes to be loaded one by one
// on every such launch: it goes after the first.
TEST_P(StartupArchiveTest, AnArchiveThatLacksTheClassesOfAnotherPathGoesWhereItWouldSlowIt) {
  ws_.Write("paths/src/Paths.java", R"java(import java.util.*;
import java.util.stream.*;
public class Paths {
  public static void main(String[] args) throws Exception {
    if (args[0].equals("short")) {
      System.out.println("short");
      return;
    }
    System.out.println(String.format("%s %tF", "long", java.time.LocalDate.of(2020, 1, 31)));
    System.out.println(Stream.of("a", "bb").filter(s -> s.matches("b+")).collect(Collectors.toList()));
    System.out.println(new java.math.BigDecimal("1.5").multiply(java.math.BigDecimal.TEN));
    System.out.println(java.util.concurrent.CompletableFuture.supplyAsync(() -> 42).get());
  }
}
)java");
  ws_.Compile({"paths/src/Paths.java"}, "paths/classes");
  const Args tovik = {"-cp", "../paths/classes", "Paths"};
  const Args java = {"-cp", ".:../paths/classes", "Paths"};
  const auto with = [](Args args, const char* path) {
    args.push_back(path);
    return args;
  };
  LaunchUntilArchived(with(tovik, "short"), with(java, "short"), "short path");
  const ProcessResult long_path = Tovik(with(tovik, "long"));
  EXPECT_EQ(ArchiveStep(long_path), "used");
  ExpectSame(long_path, Java(with(java, "long")), "long path");
  EXPECT_EQ(ArchiveStep(Tovik(with(tovik, "short"))), "none");
  EXPECT_TRUE(Archives().empty());
}

// A runtime updated in place: the same home with another release file.
TEST_P(StartupArchiveTest, ARuntimeUpdatedInPlaceGetsANewArchive) {
  const fs::path home = ws_.Path("jdk");
  fs::create_directories(home);
  for (const auto& entry : fs::directory_iterator(GetParam().home)) {
    if (entry.path().filename() != "release") {
      fs::create_directory_symlink(entry.path(), home / entry.path().filename());
    }
  }
  fs::copy_file(fs::path(GetParam().home) / "release", home / "release");
  const Args java = {"-cp", "../app.jar:.", "app.Main"};
  home_ = home.string();
  LaunchUntilArchived({"../app.jar"}, java, "before the update");
  std::ofstream(home / "release", std::ios::app) << "BUILD_NUMBER=\"2\"\n";
  EXPECT_EQ(ArchiveStep(Tovik({"../app.jar"})), "none");
  EXPECT_EQ(Archives().size(), 0u) << "the old runtime's archive is gone";
}

TEST_P(StartupArchiveTest, TwoLaunchesWhileTheArchiveIsMadeBothRunRight) {
  const ProcessResult java = Java({"-cp", "../app.jar:.", "app.Main"});
  Tovik({"../app.jar"});
  Process first(ToolPath("tovik"), {"-q", "../app.jar"}, Options());
  Process second(ToolPath("tovik"), {"-q", "../app.jar"}, Options());
  ExpectSame(first.Wait(), java, "first of two");
  ExpectSame(second.Wait(), java, "second of two");
  WaitForArchiveJobs();
  EXPECT_EQ(Archives().size(), 1u);
  EXPECT_EQ(ArchiveStep(Tovik({"../app.jar"})), "used");
}

TEST_P(StartupArchiveTest, AnArchiveTheVMRefusesIsDroppedAndTheRunIsRight) {
  const ProcessResult java = Java({"-cp", "../app.jar:.", "app.Main"});
  LaunchUntilArchived({"../app.jar"}, {"-cp", "../app.jar:.", "app.Main"}, "good archive");
  const fs::path archive = Archives().at(0);
  fs::permissions(archive, fs::perms::owner_write, fs::perm_options::add);
  std::ofstream(archive, std::ios::binary) << std::string(4096, 'x');
  ExpectSame(Tovik({"../app.jar"}), java, "damaged archive");
  EXPECT_TRUE(Archives().empty());
  ExpectSame(Tovik({"../app.jar"}), java, "after the damaged archive");
}

// A class file target whose package root and the current directory are the
// whole class path: the target's class runs on every launch, never the one
// of the same name in the current directory.
TEST_P(StartupArchiveTest, AClassFileTargetRunsItsOwnClassOnEveryLaunch) {
  for (const char* side : {"target", "shadow"}) {
    const std::string dir = side;
    ws_.Write(dir + "/p/Hello.java",
              "package p;\npublic class Hello {\n  public static void "
              "main(String[] a) {\n    System.out.println(\"" +
                  dir + "\");\n  }\n}\n");
    ws_.Compile({dir + "/p/Hello.java"}, dir);
  }
  ProcessOptions options = Options();
  options.dir = ws_.Path("shadow");
  for (int launch = 0; launch < 3; ++launch) {
    const ProcessResult result =
        RunProcess(ToolPath("tovik"), {"-q", "../target/p/Hello.class"}, "", options);
    EXPECT_EQ(result.out, "target\n") << "launch " << launch << "\n" << result.err;
  }
}

// Turned off, a failing program or VM (the VM says why on every launch), an
// agent with a directory on the class path (it starts with the VM, and may
// load the program's classes before the VM runs), options the VM reads from
// its environment: no archive, and every launch as java's.
TEST_P(StartupArchiveTest, NoArchiveWhenTurnedOffOrNotWorthOneOrNotPossible) {
  ws_.Jar("lib/extra.jar", "build/classes", {"app/Value.class"});
  BuildAgent();
  const struct {
    const char* what;
    Args tovik;
    std::vector<std::pair<std::string, std::string>> env;
    Args java;
  } rows[] = {
      {"option", {"--no-archive", "../app.jar"}, {}, {"-cp", "../app.jar:.", "app.Main"}},
      {"variable",
       {"../app.jar"},
       {{"TOVIK_NO_ARCHIVE", "1"}},
       {"-cp", "../app.jar:.", "app.Main"}},
      {"failing program", {"../app.jar", "fail"}, {}, {"-cp", "../app.jar:.", "app.Main", "fail"}},
      {"VM that cannot start",
       {"-Xmx1m", "../app.jar"},
       {},
       {"-Xmx1m", "-cp", "../app.jar:.", "app.Main"}},
      {"agent",
       {"-javaagent:../agent.jar", "-cp", "../lib/extra.jar", "../build/classes/app/Main.class"},
       {},
       {"-javaagent:../agent.jar", "-cp", "../build/classes:../lib/extra.jar:.", "app.Main"}},
      {"agent the VM takes from the environment",
       {"-cp", "../lib/extra.jar", "../build/classes/app/Main.class"},
       {{"JAVA_TOOL_OPTIONS", "-javaagent:../agent.jar"}},
       {"-cp", "../build/classes:../lib/extra.jar:.", "app.Main"}},
      {"archive option in the environment",
       {"../app.jar"},
       {{"_JAVA_OPTIONS", "-Xshare:off"}},
       {"-cp", "../app.jar:.", "app.Main"}},
  };
  for (const auto& row : rows) {
    fs::remove_all(ws_.Path("cache"));
    const ProcessResult java = Java(row.java, row.env);
    for (int launch = 0; launch < 3; ++launch) {
      ExpectSame(Tovik(row.tovik, row.env), java, row.what);
    }
    EXPECT_TRUE(Archives().empty()) << row.what;
  }
}

// The cache removed while the launch that records runs: the VM still
// writes its recording as it exits, and the program ends as it would.
TEST_P(StartupArchiveTest, ClearingTheCacheWhileAnArchiveIsRecordedEndsTheProgramRight) {
  ws_.Write("waits/src/Waits.java",
            "public class Waits {\n  public static void main(String[] a) throws Exception {\n"
            "    java.nio.file.Files.writeString(java.nio.file.Path.of(\"started\"), \"\");\n"
            "    System.out.println(new java.io.BufferedReader(\n"
            "        new java.io.InputStreamReader(System.in)).readLine());\n  }\n}\n");
  ws_.Compile({"waits/src/Waits.java"}, "waits/classes");
  ws_.Jar("waits.jar", "waits/classes", {"Waits.class"}, "Waits");
  EXPECT_EQ(RunProcess(ToolPath("tovik"), {"-q", "../waits.jar"}, "first\n", Options()).out,
            "first\n");
  fs::remove(ws_.Path("run/started"));
  Process recording(ToolPath("tovik"), {"../waits.jar"}, Options());
  while (!fs::exists(ws_.Path("run/started")) && recording.Running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(Tovik({"-q", "--clear-cache"}).exit_code, 0);
  recording.Write("second\n");
  const ProcessResult result = recording.Wait();
  EXPECT_EQ(ArchiveStep(result), "made") << result.err;
  EXPECT_EQ(ProgramPart(result).err, "");
  EXPECT_EQ(result.out, "second\n");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_TRUE(Archives().empty());
}

TEST_P(StartupArchiveTest, ClearCacheRemovesTheArchives) {
  LaunchUntilArchived({"../app.jar"}, {"-cp", "../app.jar:.", "app.Main"}, "archived");
  const ProcessResult cleared = Tovik({"--clear-cache"});
  EXPECT_EQ(cleared.exit_code, 0);
  EXPECT_NE(cleared.err.find("Removed the start-up archives: "), std::string::npos) << cleared.err;
  EXPECT_TRUE(Archives().empty());
}

INSTANTIATE_TEST_SUITE_P(Runtimes, StartupArchiveTest, testing::ValuesIn(kJdks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovik::test_support
