#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/dialog.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/text.h"

extern char** environ;

namespace tovik {

namespace {

// The dialog tools show line feeds; the Windows line ends of the tools'
// texts would show as stray characters.
std::string WithUnixLineEnds(const std::string& text) {
  std::string result;
  for (char c : text) {
    if (c != '\r') result += c;
  }
  return result;
}

// How a dialog tool ended: its exit status (-1 when it could not be
// started or did not exit normally) and what it wrote to standard error.
struct TToolRun {
  int status = -1;
  std::string errors;
};

std::string ReadAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, got);
  }
  return text;
}

// The dialog tool showing a box now: a termination signal ends it with
// this process.
std::atomic<pid_t> dialog_shown{0};

extern "C" void EndWithTheBox(int signal) {
  if (const pid_t dialog = dialog_shown.load(); dialog > 0) ::kill(dialog, SIGTERM);
  // The handler was reset to the default on entry: the signal ends the process.
  ::raise(signal);
}

// While a box is shown, a termination signal ends the process at once. A VM
// handles these signals by running Java code, which cannot run while a box
// is shown from its exit hook; nor could a box on the main thread be closed.
// A signal the process ignores stays ignored.
class TTerminationDuringBox {
 public:
  explicit TTerminationDuringBox(pid_t dialog) {
    dialog_shown = dialog;
    struct sigaction action {};
    action.sa_handler = EndWithTheBox;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    ::sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      ::sigaction(kSignals[i], nullptr, &saved_[i]);
      if (saved_[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &action, nullptr);
    }
  }
  ~TTerminationDuringBox() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
      ::sigaction(kSignals[i], &saved_[i], nullptr);
    dialog_shown = 0;
  }
  TTerminationDuringBox(const TTerminationDuringBox&) = delete;
  TTerminationDuringBox& operator=(const TTerminationDuringBox&) = delete;

 private:
  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
  struct sigaction saved_[std::size(kSignals)]{};
};

// Runs the program with the argument vector (no shell) and the input text
// on its standard input. Its standard error goes to a file of its own: the
// tool's complaints (fonts, themes) never mix with what a program wrote to
// standard error, and a helper the tool leaves running cannot keep the
// caller waiting for the end of a pipe.
TToolRun RunAndWait(const std::string& program, const StringList& args, const std::string& input) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> errors(std::tmpfile(), std::fclose);
  int pipe_fds[2];
  if (!errors || ::pipe(pipe_fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  ::posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  ::posix_spawn_file_actions_adddup2(&actions, ::fileno(errors.get()), STDERR_FILENO);
  // The tool ends on a broken pipe as programs do by default; this process
  // ignores the signal.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t defaults;
  ::sigemptyset(&defaults);
  ::sigaddset(&defaults, SIGPIPE);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int failed =
      ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[0]);
  if (failed == 0) {
    [[maybe_unused]] const auto written = ::write(pipe_fds[1], input.data(), input.size());
  }
  ::close(pipe_fds[1]);
  if (failed != 0) return {};
  const TTerminationDuringBox termination(pid);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(errors.get())};
}

// What the dialog tools say on standard error when they cannot reach their
// display (GTK's zenity, Qt's kdialog, Xt's xmessage). zenity then ends
// with the status of its second button, so the status alone cannot tell.
bool SaysNoDisplay(const std::string& errors) {
  for (const char* complaint :
       {"cannot open display", "could not connect to display", "can't open display"}) {
    if (FindText(errors, complaint) != std::string_view::npos) return true;
  }
  return false;
}

// Whether the X display's socket accepts a connection, under its name in
// the abstract namespace or in the file system.
bool DisplaySocketAnswers(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  if (path.size() + offset >= sizeof address.sun_path) return false;
  path.copy(address.sun_path + offset, path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
  const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  ::close(fd);
  return answers;
}

// Whether a box can be shown on the display ("[host]:number[.screen]"): a
// local display's server must answer on its socket. A display on another
// host counts as usable; should it not be, the dialog tool says so.
bool DisplayReachable(const std::string& display) {
  const auto colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
  if (!host.empty() && host != "unix") return true;
  const std::string socket = "/tmp/.X11-unix/X" + number;
  return DisplaySocketAnswers(socket, true) || DisplaySocketAnswers(socket, false);
}

// Set once a dialog tool could not reach the display: the boxes that follow
// go at once where they go without one.
bool display_lost = false;

bool DisplayUsable() { return !display_lost && DisplayReachable(GetEnv("DISPLAY")); }

// How one dialog tool is asked: its arguments, whether the text goes on its
// standard input instead, and the exit statuses of its first and second
// button. zenity and kdialog end with 0 for OK or Yes and 1 for Cancel, No
// or a closed box (zenity 5 for a timeout, 255 for an error; kdialog aborts
// without a display); xmessage with the statuses its buttons are given, 1
// when it has no display. Any other status, or a complaint of no display,
// means the box was not shown, and the text is shown another way.
struct TDialogTool {
  const char* name;
  StringList (*arguments)(const std::string& caption, const std::string& text,
                          TDialogButtons buttons, TDialogStyle style);
  bool text_on_input;
  int first_button_status;
  int second_button_status;
};

// The text with the characters that mark up Pango's and Qt's rich text
// written as entities.
std::string EscapedMarkup(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

StringList ZenityArguments(const std::string& caption, const std::string& text,
                           TDialogButtons buttons, TDialogStyle style) {
  const char* kind = buttons != TDialogButtons::kOk  ? "--question"
                     : style == TDialogStyle::kError ? "--error"
                                                     : "--info";
  // Only a fixed-width text is marked up, so that no other text is taken
  // for markup; its lines are not wrapped, so that its columns stay.
  const bool fixed_width = style == TDialogStyle::kFixedWidth;
  StringList args = {kind, fixed_width ? "--no-wrap" : "--no-markup"};
  args.insert(args.end(),
              {"--title=" + caption,
               "--text=" + (fixed_width ? "<tt>" + EscapedMarkup(text) + "</tt>" : text)});
  if (buttons == TDialogButtons::kOkCancel) {
    args.insert(args.end(), {"--ok-label=OK", "--cancel-label=Cancel"});
  }
  return args;
}

StringList KdialogArguments(const std::string& caption, const std::string& text,
                            TDialogButtons buttons, TDialogStyle style) {
  const char* kind = buttons != TDialogButtons::kOk  ? "--yesno"
                     : style == TDialogStyle::kError ? "--error"
                                                     : "--msgbox";
  // A text that begins with a tag is shown as rich text.
  return {kind,
          style == TDialogStyle::kFixedWidth ? "<pre>" + EscapedMarkup(text) + "</pre>" : text,
          "--title", caption};
}

StringList XmessageArguments(const std::string& caption, const std::string& /*text*/,
                             TDialogButtons buttons, TDialogStyle style) {
  // xmessage ends with 1 when it cannot open its display: the buttons' own
  // statuses are told apart from that.
  const char* labels = buttons == TDialogButtons::kOk         ? "OK:100"
                       : buttons == TDialogButtons::kOkCancel ? "OK:100,Cancel:101"
                                                              : "Yes:100,No:101";
  StringList args = {
      "-center", "-title", caption, "-buttons", labels, "-default", Split(labels, ':')[0]};
  if (style == TDialogStyle::kFixedWidth) args.insert(args.end(), {"-fn", "fixed"});
  // The text is read from standard input, so that no text is taken for an option.
  args.insert(args.end(), {"-file", "-"});
  return args;
}

constexpr TDialogTool kTools[] = {{"zenity", ZenityArguments, false, 0, 1},
                                  {"kdialog", KdialogArguments, false, 0, 1},
                                  {"xmessage", XmessageArguments, true, 100, 101}};

TDialogResult Answer(TDialogButtons buttons, bool first_button) {
  switch (buttons) {
    case TDialogButtons::kOk:
      return TDialogResult::kOk;
    case TDialogButtons::kOkCancel:
      return first_button ? TDialogResult::kOk : TDialogResult::kCancel;
    case TDialogButtons::kYesNo:
      return first_button ? TDialogResult::kYes : TDialogResult::kNo;
  }
  return TDialogResult::kCancel;
}

// A reply that begins like the first button's name ("ok", "yes"), or with
// 'y', chooses it; any other reply, and none, the safe second button.
bool ChoosesFirstButton(const std::string& reply, TDialogButtons buttons) {
  const std::string initial = Trim(reply).substr(0, 1);
  return SameText(initial, "y") || (buttons == TDialogButtons::kOkCancel && SameText(initial, "o"));
}

// No display: the text on standard error, a question answered from the
// terminal (never from standard input, which a windowed program leaves alone)
// with the buttons as the choices.
TDialogResult AskOnTerminal(const std::string& caption, const std::string& text,
                            TDialogButtons buttons) {
  std::fprintf(stderr, "%s:%s\n", caption.c_str(), WithUnixLineEnds(text).c_str());
  if (buttons == TDialogButtons::kOk) return TDialogResult::kOk;
  std::fprintf(stderr, buttons == TDialogButtons::kYesNo ? "[Yes/No] " : "[OK/Cancel] ");
  std::ifstream terminal("/dev/tty");
  std::string reply;
  if (!terminal || !std::getline(terminal, reply)) return Answer(buttons, false);
  return Answer(buttons, ChoosesFirstButton(reply, buttons));
}

class TPosixDialogs : public TDialogs {
 public:
  TDialogResult ShowMessage(const std::string& caption, const std::string& text,
                            TDialogButtons buttons, TDialogStyle style) override {
    const std::string shown = WithUnixLineEnds(text);
    for (const auto& tool : kTools) {
      if (!DisplayUsable()) break;
      const std::string program = FindProgramOnPath(tool.name);
      if (program.empty()) continue;
      const TToolRun run = RunAndWait(program, tool.arguments(caption, shown, buttons, style),
                                      tool.text_on_input ? shown + "\n" : std::string());
      if (SaysNoDisplay(run.errors)) {
        display_lost = true;
      } else if (run.status == tool.first_button_status ||
                 run.status == tool.second_button_status) {
        return Answer(buttons, run.status == tool.first_button_status);
      }
    }
    return AskOnTerminal(caption, text, buttons);
  }
};

}  // namespace

bool SystemDialogsAreWindows() {
  if (!DisplayUsable()) return false;
  for (const auto& tool : kTools) {
    if (!FindProgramOnPath(tool.name).empty()) return true;
  }
  return false;
}

TDialogs& SystemDialogs() {
  static TPosixDialogs dialogs;
  return dialogs;
}

}  // namespace tovik
