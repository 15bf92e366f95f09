// FIFOs, sockets and devices are refused at once by every file read, and
// told apart from files and directories by a directory search. An open that
// waited for ever would hang the test, so each read runs in a child process
// that an alarm ends.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/stream.h"
#include "support/scratch_dir.h"

namespace tovik {
namespace {

// Seconds the child may run before its alarm ends it.
constexpr unsigned kSecondsAllowed = 10;

// What the child's check said, or how it ended.
std::string RunInChild(const std::function<std::string()>& check) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  // The child reports only through the pipe and leaves with _exit, so none of the parent's
  // exit-time cleanup runs in it.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    ::alarm(kSecondsAllowed);
    const std::string said = check();
    // The write's result is ignored; the parent judges by whatever arrives.
    [[maybe_unused]] const auto written = ::write(fds[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string said;
  char buffer[256];
  // Reads until end of input, which comes once every write end is closed. This needs the parent to
  // close its own write end first.
  for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by its alarm means the open or read blocked. Any other signal is reported by
  // name.
  if (WIFSIGNALED(status)) {
    return WTERMSIG(status) == SIGALRM ? "still waiting after the alarm"
                                       : std::string("signal ") + ::strsignal(WTERMSIG(status));
  }
  return said;
}

// The message of the error the read raised.
std::string ErrorOf(const std::function<void()>& read) {
  // ENotRegularFile is caught first so its message comes back bare; any other Exception comes back
  // with a prefix.
  try {
    read();
    return "read without an error";
  } catch (const ENotRegularFile& error) {
    return error.Message();
  } catch (const Exception& error) {
    return "another error: " + error.Message();
  }
}

class SpecialFileTest : public testing::Test {
 protected:
  // Creates, in a scratch directory, a FIFO, a symlink to it, a regular file and a bound Unix
  // socket, all named with ".jar".
  SpecialFileTest() {
    ::mkfifo(Path("fifo.jar").c_str(), 0600);
    ::symlink(Path("fifo.jar").c_str(), Path("link.jar").c_str());
    std::ofstream(Path("file.jar")) << "PK";
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy stops one byte short of the array, and the zero-initialized last byte keeps the
    // path terminated.
    std::strncpy(address.sun_path, Path("socket.jar").c_str(), sizeof address.sun_path - 1);
    ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  ~SpecialFileTest() override { ::close(socket_); }

  std::string Path(const std::string& name) const { return (scratch_.Path() / name).string(); }

  test_support::ScratchDir scratch_{"tovik_special"};
  int socket_ = -1;
};

TEST_F(SpecialFileTest, EveryReadRefusesAtOnceWhatIsNoRegularFile) {
  for (const std::string& path :
       {Path("fifo.jar"), Path("link.jar"), Path("socket.jar"), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    const std::string expected = path + " is not a regular file";
    // Opening a FIFO for reading can wait for a writer, so every read runs in a child.
    EXPECT_EQ(RunInChild([&] { return ErrorOf([&] { TFileStream stream(path); }); }), expected);
    EXPECT_EQ(RunInChild([&] { return ErrorOf([&] { ReadFileText(path); }); }), expected);
  }
  // The regular file is read normally, so the refusals above are not a blanket failure.
  EXPECT_EQ(RunInChild([&] { return ReadFileText(Path("file.jar")); }), "PK");
}

TEST_F(SpecialFileTest, FindEntriesTellsSpecialFilesFromFilesAndDirectories) {
  // The "*.jar" mask selects the four fixture entries; /dev/zero lies outside the directory.
  auto found = FindEntries(IncludeTrailingDelimiter(scratch_.Path().string()) + "*.jar");
  // Sorted by name so that the results can be compared with the table by index.
  std::sort(found.begin(), found.end(),
            [](const TFoundEntry& x, const TFoundEntry& y) { return x.name < y.name; });
  ASSERT_EQ(found.size(), 4u);
  const std::pair<const char*, bool> expected[] = {
      {"fifo.jar", true}, {"file.jar", false}, {"link.jar", true}, {"socket.jar", true}};
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(found[i].name);
    EXPECT_EQ(found[i].name, expected[i].first);
    EXPECT_EQ(found[i].special, expected[i].second);
    // link.jar counts as special, so the entry reflects the FIFO the link points to.
    EXPECT_EQ(found[i].IsOrdinaryFile(), !expected[i].second);
    EXPECT_FALSE(found[i].directory);
  }
}

}  // namespace
}  // namespace tovik
