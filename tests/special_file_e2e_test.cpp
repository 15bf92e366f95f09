// FIFOs and sockets where the tools expect files: as the target, beside the
// class among its archives, as a record of the source cache, in tovikc's
// tree. Opening a FIFO for reading waits for a writer, so each run has a
// time limit: a tool that waits fails its test instead of hanging it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "support/java_workspace.h"
#include "support/process.h"

namespace tovik::test_support {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Environment = std::vector<std::pair<std::string, std::string>>;

// Longer than any run here takes, even on a busy machine.
constexpr std::chrono::seconds kTimeLimit{90};

constexpr char kHello[] =
    "public class Hello { public static void main(String[] a) { System.out.println(\"hello\"); } "
    "}\n";

void MakeFifo(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

// A socket's name in the file system stays when the socket is closed.
void MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
  ::close(fd);
}

// Runs the tool in the workspace, or in its directory dir.
ProcessResult RunTool(const std::string& tool, const std::vector<std::string>& args,
                      const JavaWorkspace& ws, const std::string& dir = "") {
  const Environment env = {
      {"JAVA_HOME", ""}, {"CLASSPATH", ""}, {"JARS_DIR", ""}, {"XDG_CACHE_HOME", ws.Path("cache")}};
  ProcessResult result = RunProcess(ToolPath(tool), args, "",
                                    {.dir = ws.Path(dir), .env = env, .timeout = kTimeLimit});
  EXPECT_FALSE(result.timed_out) << tool << " still waiting after " << kTimeLimit.count() << " s";
  return result;
}

TEST(SpecialFileRunTest, TheLauncherRefusesATargetThatIsNoRegularFile) {
  const struct {
    const char* file;
    bool socket;         // else a FIFO
    const char* target;  // as typed
    bool full_path;      // the message names the file by its full path
  } cases[] = {
      {"fifo.jar", false, "fifo.jar", false},    {"Fifo.class", false, "Fifo.class", true},
      {"Fifo.class", false, "Fifo", true},       {"Pipe.java", false, "Pipe.java", false},
      {"socket.jar", true, "socket.jar", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const JavaWorkspace ws;
    c.socket ? MakeSocket(ws.Path(c.file)) : MakeFifo(ws.Path(c.file));
    const ProcessResult result = RunTool("tovik", {"-q", c.target}, ws);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_THAT(Lines(result.err), ElementsAre((c.full_path ? ws.Path(c.file) : c.file) +
                                               std::string(" is not a regular file")));
    EXPECT_EQ(result.out, "");
  }
}

// A launch from the class's own directory finds the FIFO beside it twice
// (among the current directory's archives and beside the class), and names
// it once.
TEST(SpecialFileRunTest, AClassRunsWithTheFifosBesideItAndInItsLibLeftOffTheClassPath) {
  const JavaWorkspace ws;
  ws.Write("app/Hello.java", kHello);
  ws.Compile({"app/Hello.java"}, "app");
  ws.Write("app/lib/real.jar", "");
  MakeFifo(ws.Path("app/x.jar"));
  MakeFifo(ws.Path("app/lib/y.jar"));
  const std::pair<std::string, const char*> launches[] = {{ws.Path("app/Hello.class"), ""},
                                                          {"Hello", "app"}};
  for (const auto& [target, dir] : launches) {
    SCOPED_TRACE(target);
    const ProcessResult result = RunTool("tovik", {"-q", target}, ws, dir);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "hello\n");
    EXPECT_THAT(Lines(result.err),
                ElementsAre("Warning: " + ws.Path("app/x.jar") +
                                " is not a regular file; left off the class path",
                            "Warning: " + ws.Path("app/lib/y.jar") +
                                " is not a regular file; left off the class path"));
  }
}

TEST(SpecialFileRunTest, AFifoInPlaceOfACacheRecordIsCompiledAgain) {
  const JavaWorkspace ws;
  ws.Write("Hello.java", kHello);
  ASSERT_EQ(RunTool("tovik", {"-q", "Hello.java"}, ws).out, "hello\n");
  std::vector<fs::path> records;
  for (const auto& entry : fs::recursive_directory_iterator(ws.Path("cache"))) {
    if (entry.path().filename() == "entry") records.push_back(entry.path());
  }
  ASSERT_EQ(records.size(), 1u);
  fs::remove(records[0]);
  MakeFifo(records[0].string());

  const ProcessResult result = RunTool("tovik", {"-q", "Hello.java"}, ws);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "hello\n");
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(fs::is_regular_file(records[0])) << "the record is written anew";
}

TEST(SpecialFileRunTest, TovikcPassesOverAFifoSource) {
  const JavaWorkspace ws;
  ws.Write("src/Ok.java", "public class Ok {}\n");
  MakeFifo(ws.Path("src/Stuck.java"));
  const std::string passed_over =
      "tovikc: not a regular file, passed over: " + ws.Path("src/Stuck.java");

  const ProcessResult walk = RunTool("tovikc", {"-f", "src"}, ws);
  EXPECT_EQ(walk.exit_code, 0) << walk.out << walk.err;
  EXPECT_THAT(Lines(walk.out), ::testing::Contains(passed_over));
  EXPECT_THAT(walk.out, HasSubstr("Compiling 1 file(s)"));
  EXPECT_TRUE(fs::exists(ws.Path("src/Ok.class")));

  // Named alone, it leaves nothing to compile.
  const ProcessResult named = RunTool("tovikc", {"src/Stuck.java"}, ws);
  EXPECT_EQ(named.exit_code, 1) << named.out << named.err;
  EXPECT_THAT(Lines(named.out), ::testing::Contains(passed_over));
}

}  // namespace
}  // namespace tovik::test_support
