// setup as a user runs it on a desktop without a display: in a HOME of its
// own, answering its questions on a terminal, then opening a class file
// through the entries it wrote, and taking it all back with "setup -u".
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "support/display.h"
#include "support/java_workspace.h"
#include "support/process.h"
#include "support/requirement.h"
#include "support/scratch_dir.h"

namespace tovik::test_support {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Environment = std::vector<std::pair<std::string, std::string>>;  // empty value: unset

struct TerminalRun {
  int exit_code = -1;
  std::string transcript;  // what the terminal showed, without carriage returns
};

// Runs the command on a new pseudo-terminal, its controlling terminal and
// its standard streams, with the answers typed ahead: the terminal hands
// them to the program one line per read, as a user's typing would. An end
// of input follows them, so that a question too many ends the run instead
// of waiting.
TerminalRun RunOnTerminal(const std::vector<std::string>& command, const Environment& env,
                          const std::string& answers) {
  int terminal = -1;
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    for (const auto& [name, value] : env) {
      value.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> argv;
    for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  TerminalRun run;
  if (pid < 0) return run;
  const std::string typed = answers + "\x04";  // Ctrl-D: the end of input
  [[maybe_unused]] const auto written = ::write(terminal, typed.data(), typed.size());
  char buffer[4096];
  for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) {
    run.transcript.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(terminal);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::erase(run.transcript, '\r');
  return run;
}

// The messages a run showed, each as caption:first line of its text. A
// message starts a line or follows the prompt of the question before it.
std::vector<std::string> Messages(const std::string& transcript) {
  std::vector<std::string> messages;
  for (const auto& line : Lines(transcript)) {
    for (const char* caption : {"Tovik setup:", "Tovik setup error:", "Tovik Setup:"}) {
      const auto start = line.find(caption);
      if (start != std::string::npos) {
        messages.push_back(line.substr(start));
        break;
      }
    }
  }
  return messages;
}

// Every file and directory below root, with the contents of the files.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::ostringstream contents;
    if (entry.is_regular_file()) contents << std::ifstream(entry.path()).rdbuf();
    tree[fs::relative(entry.path(), root).string()] =
        entry.is_directory() ? "<directory>" : contents.str();
  }
  return tree;
}

std::string ReadFile(const fs::path& path) {
  std::ostringstream contents;
  contents << std::ifstream(path).rdbuf();
  return contents.str();
}

constexpr char kLaunchEntry[] = "tovik-launch_with_Java_2_VM.desktop";
constexpr char kFolderEntry[] = "tovik-compile_java.desktop";

class SetupTest : public ::testing::Test {
 protected:
  SetupTest() : home_(scratch_.Path() / "home") {
    fs::create_directories(home_);
    std::ofstream(home_ / ".profile") << "# the user's own\n";
  }

  // A HOME of setup's own with the XDG directories inside it, the display
  // (none by default), and the machine's Java found on PATH.
  Environment SetupEnvironment(const std::string& display = "") const {
    return {{"HOME", home_.string()},
            {"XDG_DATA_HOME", (home_ / ".local/share").string()},
            {"XDG_CONFIG_HOME", (home_ / ".config").string()},
            {"DISPLAY", display},
            {"JAVA_HOME", ""}};
  }

  TerminalRun RunSetup(const std::string& answers, const std::vector<std::string>& args = {}) {
    std::vector<std::string> command = {ToolPath("setup")};
    command.insert(command.end(), args.begin(), args.end());
    return RunOnTerminal(command, SetupEnvironment(), answers);
  }

  fs::path Bin() const { return home_ / ".local/bin"; }
  fs::path Applications() const { return home_ / ".local/share/applications"; }
  fs::path MimeApps() const { return home_ / ".config/mimeapps.list"; }

  // The files setup copies from its own directory: the three programs and
  // those optional ones that were built.
  std::vector<std::string> FilesToCopy() const {
    std::vector<std::string> files;
    for (const char* name : {"tovik", "tovikw", "tovikc", "tovikp", "libjikes.so", "libdrumlin.so",
                             "tovik-loader.jar"}) {
      if (fs::exists(fs::path(ToolPath(name)))) files.push_back(name);
    }
    return files;
  }

  // OK to copying, Yes to overwriting each file, Yes to the entries.
  std::string YesToEveryQuestionOfASecondRun() const {
    std::string answers = "y\n";
    for (std::size_t i = 0; i < FilesToCopy().size(); ++i) answers += "y\n";
    return answers + "y\n";
  }

  std::vector<std::string> EntriesWritten() const {
    std::vector<std::string> entries;
    if (!fs::exists(Applications())) return entries;
    for (const auto& entry : fs::directory_iterator(Applications())) {
      entries.push_back(entry.path().filename().string());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  void ExpectEntriesValid() const {
    if (!fs::exists("/usr/bin/desktop-file-validate")) {
      if (std::getenv("CI") != nullptr) ADD_FAILURE() << "missing in CI: desktop-file-validate";
      return;
    }
    for (const auto& entry : EntriesWritten()) {
      const ProcessResult result =
          RunProcess("/usr/bin/desktop-file-validate", {(Applications() / entry).string()});
      EXPECT_EQ(result.exit_code, 0) << entry << ": " << result.out << result.err;
      EXPECT_EQ(result.out, "") << entry;
    }
  }

  std::string CopyQuestion() const {
    return "Tovik setup:About to copy the Tovik files to your program directory (" +
           Bin().string() + ") Is this OK?";
  }
  static constexpr char kDesktopQuestion[] =
      "Tovik setup:Would you like to set up TovikW to automatically launch java class files in "
      "your file manager?";
  static constexpr char kComplete[] = "Tovik Setup:Setup Complete. Enjoy. :-)";

  ScratchDir scratch_;
  fs::path home_;
};

// The answers are the buttons' names, as the terminal offers them.
TEST_F(SetupTest, FirstRunCopiesTheProgramsAndWritesTheEntries) {
  const TerminalRun run = RunSetup("OK\nyes\n");
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  EXPECT_THAT(Messages(run.transcript), ElementsAre(CopyQuestion(), kDesktopQuestion, kComplete));
  EXPECT_THAT(run.transcript, HasSubstr("Is this OK?\n[OK/Cancel] "));
  EXPECT_THAT(run.transcript, HasSubstr("file manager?\n[Yes/No] "));
  EXPECT_THAT(run.transcript, HasSubstr(Bin().string() + " is not on your PATH"));
  for (const auto& file : FilesToCopy()) {
    EXPECT_EQ(ReadFile(Bin() / file), ReadFile(ToolPath(file))) << file;
  }
  EXPECT_EQ(fs::status(Bin() / "tovikw").permissions(),
            fs::status(ToolPath("tovikw")).permissions());

  EXPECT_THAT(EntriesWritten(), ElementsAre(kFolderEntry, kLaunchEntry));
  EXPECT_EQ(ReadFile(Applications() / kLaunchEntry),
            "[Desktop Entry]\nType=Application\nName=launch with Java 2 VM\nExec=\"" +
                (Bin() / "tovikw").string() +
                "\" %f\nMimeType=application/x-java;\nNoDisplay=true\n");
  EXPECT_EQ(ReadFile(Applications() / kFolderEntry),
            "[Desktop Entry]\nType=Application\nName=Recompile Java Source\nExec=\"" +
                (Bin() / "tovikc").string() +
                "\" -p -v %f\nMimeType=inode/directory;\nNoDisplay=true\nTerminal=true\n");
  EXPECT_EQ(ReadFile(MimeApps()),
            "[Default Applications]\napplication/x-java=tovik-launch_with_Java_2_VM.desktop;\n");
  ExpectEntriesValid();
}

TEST_F(SetupTest, SecondRunAsksBeforeOverwritingEachProgramAndWritesTheSameEntries) {
  ASSERT_EQ(RunSetup("y\ny\n").exit_code, 0);
  const auto first = Snapshot(home_);
  const std::vector<std::string> files = FilesToCopy();
  const TerminalRun run = RunSetup(YesToEveryQuestionOfASecondRun());
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  std::vector<std::string> expected = {CopyQuestion()};
  for (const auto& file : files) {
    expected.push_back("Tovik setup:" + (Bin() / file).string() + " already exists. Overwrite?");
  }
  expected.insert(expected.end(), {kDesktopQuestion, kComplete});
  EXPECT_EQ(Messages(run.transcript), expected);
  EXPECT_EQ(Snapshot(home_), first);
}

TEST_F(SetupTest, CancelAtTheFirstQuestionChangesNothing) {
  const auto before = Snapshot(home_);
  const TerminalRun run = RunSetup("Cancel\n");
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  EXPECT_THAT(Messages(run.transcript),
              ElementsAre(CopyQuestion(), "Tovik setup:Tovik setup aborted"));
  EXPECT_EQ(Snapshot(home_), before);
}

TEST_F(SetupTest, NoAtTheDesktopQuestionCopiesButWritesNoEntry) {
  const TerminalRun run = RunSetup("y\nn\n");
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  EXPECT_THAT(Messages(run.transcript), ElementsAre(CopyQuestion(), kDesktopQuestion));
  for (const auto& file : FilesToCopy()) EXPECT_TRUE(fs::exists(Bin() / file)) << file;
  EXPECT_FALSE(fs::exists(Applications()));
  EXPECT_FALSE(fs::exists(MimeApps()));
}

// /usr/lib/jvm emptied in a mount namespace: no Java is left to find.
TEST_F(SetupTest, WithNoRuntimeOnlyTheFolderEntryIsWritten) {
  std::vector<std::string> command = {"/usr/bin/unshare",
                                      "--mount",
                                      "/bin/sh",
                                      "-c",
                                      "mount -t tmpfs tmpfs /usr/lib/jvm || exit 99; exec \"$0\"",
                                      ToolPath("setup")};
  const TerminalRun run = RunOnTerminal(command, SetupEnvironment(), "y\ny\n");
  TOVIK_REQUIRE(run.exit_code != 99 && run.transcript.find("unshare failed") == std::string::npos,
                "a mount namespace");
  EXPECT_EQ(run.exit_code, 0) << run.transcript;
  EXPECT_THAT(Messages(run.transcript), ElementsAre(CopyQuestion(), kDesktopQuestion, kComplete));
  EXPECT_THAT(EntriesWritten(), ElementsAre(kFolderEntry));
  EXPECT_FALSE(fs::exists(MimeApps()));
  ExpectEntriesValid();
}

// Directories the user had stay, even empty ones (an empty ~/.local/bin
// still puts itself on the PATH of a login shell); those setup made go.
TEST_F(SetupTest, UninstallLeavesTheHomeAsItWas) {
  const struct {
    const char* name;
    std::vector<std::string> directories;  // below HOME, empty
  } homes[] = {
      {"nothing of setup's places", {}},
      {"empty directories where setup writes", {".local/bin", ".local/share/applications"}},
  };
  for (const auto& home : homes) {
    SCOPED_TRACE(home.name);
    fs::remove_all(home_);
    fs::create_directories(home_);
    std::ofstream(home_ / ".profile") << "# the user's own\n";
    for (const auto& directory : home.directories) fs::create_directories(home_ / directory);
    fs::create_directories(home_ / ".config");
    std::ofstream(MimeApps()) << "[Default Applications]\ntext/plain=gedit.desktop;\n";
    const auto before = Snapshot(home_);
    ASSERT_EQ(RunSetup("y\ny\n").exit_code, 0);
    ASSERT_NE(Snapshot(home_), before);
    // A second run made nothing new, and forgets nothing setup made.
    ASSERT_EQ(RunSetup(YesToEveryQuestionOfASecondRun()).exit_code, 0);

    const TerminalRun run = RunSetup("y\n", {"-u"});
    EXPECT_EQ(run.exit_code, 0) << run.transcript;
    EXPECT_THAT(Messages(run.transcript),
                ElementsAre("Tovik setup:About to remove the Tovik files from " + Bin().string() +
                                " and the desktop entries setup wrote. Is this OK?",
                            "Tovik setup:Tovik has been removed."));
    EXPECT_EQ(Snapshot(home_), before);
  }
}

// Standard input at its end and no terminal: every question takes the safe
// answer, and setup says so. A display without a dialog tool to show the
// questions on is no better, nor one that the dialog tools cannot open.
TEST_F(SetupTest, WithNobodyToAnswerSetupCancelsAndSaysSo) {
  const auto before = Snapshot(home_);
  const struct {
    const char* name;
    Environment display;
  } cases[] = {
      {"no display", {}},
      {"a display but no dialog tool", {{"DISPLAY", ":0"}, {"PATH", scratch_.Path().string()}}},
      {"a display that cannot be opened", {{"DISPLAY", ":unreachable"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessOptions options;
    options.env = SetupEnvironment();
    options.env.insert(options.env.end(), c.display.begin(), c.display.end());
    const ProcessResult result =
        RunProcess("/usr/bin/setsid", {"-w", ToolPath("setup")}, "", options);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_THAT(Messages(result.err),
                ElementsAre(HasSubstr("no display and no terminal"), CopyQuestion(),
                            "Tovik setup:Tovik setup aborted"));
    EXPECT_EQ(Snapshot(home_), before);
  }
}

// The class loader archive is installed beside the launcher, which finds it
// there to run a source file.
TEST_F(SetupTest, TheInstalledLauncherRunsASourceFile) {
  TOVIK_REQUIRE(fs::exists(ToolPath("tovik-loader.jar")), "the class loader archive");
  ASSERT_EQ(RunSetup("y\nn\n").exit_code, 0);
  JavaWorkspace ws;
  ws.Write("Hello.java",
           "public class Hello { public static void main(String[] a) { "
           "System.out.println(\"hello \" + a[0]); } }\n");
  ProcessOptions options{.dir = ws.Path(), .env = SetupEnvironment()};
  options.env.insert(options.env.end(), {{"CLASSPATH", ""}, {"JARS_DIR", ""}});
  const ProcessResult result =
      RunProcess((Bin() / "tovik").string(), {"-q", "Hello.java", "there"}, "", options);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "hello there\n") << result.err;
}

// Writes "ran" to the file the variable TOVIK_SETUP_MARKER names.
constexpr char kMarkerProgram[] = R"java(import java.nio.file.*;
public class Marker {
  public static void main(String[] args) throws Exception {
    Files.writeString(Path.of(System.getenv("TOVIK_SETUP_MARKER")), "ran");
  }
}
)java";

TEST_F(SetupTest, OpeningAClassFileStartsTheInstalledLauncher) {
  VirtualDisplay display;
  TOVIK_REQUIRE(display.Available(), "Xvfb and xdotool");
  TOVIK_REQUIRE(fs::exists("/usr/bin/gio"), "gio");
  ASSERT_EQ(RunSetup("y\ny\n").exit_code, 0);
  JavaWorkspace ws;
  ws.Write("Marker.java", kMarkerProgram);
  ws.Compile({"Marker.java"});
  const fs::path marker = scratch_.Path() / "marker";

  ProcessOptions options;
  options.env = SetupEnvironment(display.Name());
  options.env.insert(options.env.end(),
                     {{"TOVIK_SETUP_MARKER", marker.string()}, {"CLASSPATH", ""}});
  const ProcessResult opened =
      RunProcess("/usr/bin/gio", {"open", ws.Path("Marker.class")}, "", options);
  ASSERT_EQ(opened.exit_code, 0) << opened.err;
  // The launcher runs on after gio has ended; give it a minute to start Java.
  // The file exists a moment before its text is written.
  for (int i = 0; i < 600 && ReadFile(marker) != "ran"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(ReadFile(marker), "ran");
}

}  // namespace
}  // namespace tovik::test_support
