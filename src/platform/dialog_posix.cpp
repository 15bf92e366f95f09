#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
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

// Runs the program with the argument vector (no shell), the input text on its
// standard input, and returns its exit status, or -1 when it could not be
// started or did not exit normally.
int RunAndWait(const std::string& program, const StringList& args, const std::string& input) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
  ::posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  // The tool's own complaints (fonts, themes) are nothing the user asked to
  // see, and must not mix with what a program wrote to standard error.
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[0]);
  if (failed == 0) {
    const auto previous = ::signal(SIGPIPE, SIG_IGN);
    [[maybe_unused]] const auto written = ::write(pipe_fds[1], input.data(), input.size());
    ::signal(SIGPIPE, previous);
  }
  ::close(pipe_fds[1]);
  if (failed != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// How one dialog tool is asked: its arguments, whether the text goes on its
// standard input instead, and the exit statuses of its first and second
// button. Any other status means the tool could not show the box (it lost or
// never had its display), and the text is shown another way.
struct DialogTool {
  const char* name;
  StringList (*arguments)(const std::string& caption, const std::string& text,
                          DialogButtons buttons);
  bool text_on_input;
  int first_button_status;
  int second_button_status;
};

StringList ZenityArguments(const std::string& caption, const std::string& text,
                           DialogButtons buttons) {
  StringList args = {buttons == DialogButtons::kOk ? "--info" : "--question", "--no-markup",
                     "--title=" + caption, "--text=" + text};
  if (buttons == DialogButtons::kOkCancel) {
    args.insert(args.end(), {"--ok-label=OK", "--cancel-label=Cancel"});
  }
  return args;
}

StringList KdialogArguments(const std::string& caption, const std::string& text,
                            DialogButtons buttons) {
  return {buttons == DialogButtons::kOk ? "--msgbox" : "--yesno", text, "--title", caption};
}

StringList XmessageArguments(const std::string& caption, const std::string& /*text*/,
                             DialogButtons buttons) {
  // xmessage ends with 1 when it cannot open its display: the buttons' own
  // statuses are told apart from that.
  const char* labels = buttons == DialogButtons::kOk         ? "OK:100"
                       : buttons == DialogButtons::kOkCancel ? "OK:100,Cancel:101"
                                                             : "Yes:100,No:101";
  // The text is read from standard input, so that no text is taken for an option.
  return {"-center", "-title", caption, "-buttons", labels, "-default", Split(labels, ':')[0],
          "-file",   "-"};
}

constexpr DialogTool kTools[] = {{"zenity", ZenityArguments, false, 0, 1},
                                 {"kdialog", KdialogArguments, false, 0, 1},
                                 {"xmessage", XmessageArguments, true, 100, 101}};

DialogResult Answer(DialogButtons buttons, bool first_button) {
  switch (buttons) {
    case DialogButtons::kOk:
      return DialogResult::kOk;
    case DialogButtons::kOkCancel:
      return first_button ? DialogResult::kOk : DialogResult::kCancel;
    case DialogButtons::kYesNo:
      return first_button ? DialogResult::kYes : DialogResult::kNo;
  }
  return DialogResult::kCancel;
}

// A reply that begins like the first button's name ("ok", "yes"), or with
// 'y', chooses it; any other reply, and none, the safe second button.
bool ChoosesFirstButton(const std::string& reply, DialogButtons buttons) {
  const std::string initial = Trim(reply).substr(0, 1);
  return SameText(initial, "y") || (buttons == DialogButtons::kOkCancel && SameText(initial, "o"));
}

// No display: the text on standard error, a question answered from the
// terminal (never from standard input, which a windowed program leaves alone)
// with the buttons as the choices.
DialogResult AskOnTerminal(const std::string& caption, const std::string& text,
                           DialogButtons buttons) {
  std::fprintf(stderr, "%s:%s\n", caption.c_str(), WithUnixLineEnds(text).c_str());
  if (buttons == DialogButtons::kOk) return DialogResult::kOk;
  std::fprintf(stderr, buttons == DialogButtons::kYesNo ? "[Yes/No] " : "[OK/Cancel] ");
  std::ifstream terminal("/dev/tty");
  std::string reply;
  if (!terminal || !std::getline(terminal, reply)) return Answer(buttons, false);
  return Answer(buttons, ChoosesFirstButton(reply, buttons));
}

class PosixDialogs : public Dialogs {
 public:
  DialogResult ShowMessage(const std::string& caption, const std::string& text,
                           DialogButtons buttons) override {
    if (!GetEnv("DISPLAY").empty()) {
      const std::string shown = WithUnixLineEnds(text);
      for (const auto& tool : kTools) {
        const std::string program = FindProgramOnPath(tool.name);
        if (program.empty()) continue;
        const int status = RunAndWait(program, tool.arguments(caption, shown, buttons),
                                      tool.text_on_input ? shown + "\n" : std::string());
        if (status == tool.first_button_status || status == tool.second_button_status) {
          return Answer(buttons, status == tool.first_button_status);
        }
      }
    }
    return AskOnTerminal(caption, text, buttons);
  }
};

}  // namespace

bool SystemDialogsAreWindows() {
  if (GetEnv("DISPLAY").empty()) return false;
  for (const auto& tool : kTools) {
    if (!FindProgramOnPath(tool.name).empty()) return true;
  }
  return false;
}

Dialogs& SystemDialogs() {
  static PosixDialogs dialogs;
  return dialogs;
}

}  // namespace tovik
