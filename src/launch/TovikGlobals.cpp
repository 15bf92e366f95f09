#include "launch/TovikGlobals.h"

#include "platform/console.h"
#include "platform/dialog.h"
#include "platform/exception.h"
#include "platform/path.h"
#include "platform/process.h"

namespace tovik {

namespace {

bool has_console = false;
bool pause_on_exit = false;

constexpr char kBannerLine1[] =
    "Tovik Java launcher version 0.53 (c) 2026 the Tovik developers, all rights reserved";
constexpr char kBannerLine2[] =
    "Tovik runs Java programs with the runtime you have - https://quendle.com/tovik";

}  // namespace

const StringList Banner = {kBannerLine1, kBannerLine2, ""};

const StringList Usage = {
    kBannerLine1,
    kBannerLine2,
    "Usage: Tovik [-options] Classfile [arguments]",
    " Options:",
    "  -v, -verbose        turn on verbose mode",
    "  -verbosegc          print a message when garbage collection occurs",
    "  -noasync            disable asynchronous garbage collection",
    "  -noclassgc          disable garbage collection of classes",
    "  -ss<number>         set the maximum stack size for any thread",
    "  -oss<number>        set the maximum Java stack for any thread",
    "  -ms<number>         set the initial Java heap size",
    "  -mx<number>         set the maximum Java heap size",
    "  -D<name>=<value>    set a system property",
    "  -classpath <path>   add <path> to the base classpath",
    "  -verify             verify all classes when loaded",
    "  -verifyremote       verify classes loaded from the network",
    "  -noverify           do not verify any classes",
    "  -nojit              disable JIT compiler",
    "  -q, -quiet          disable Tovik status info",
    "  -1                  use Java 1.1 if available",
    "  -2                  use Java 1.2 if available",
    "  -classic            do not use Hotspot if it is available",
    "  -m                  use Microsoft VM if available",
    "  -p                  pause before exiting",
};

void SetHasConsole(bool value) { has_console = value; }

bool HasConsole() { return has_console; }

void SetPauseOnExit(bool value) { pause_on_exit = value; }

void ShowLines(const StringList& lines) {
  if (has_console) {
    for (const auto& line : lines) WriteLine(line);
    return;
  }
  std::string text;
  for (const auto& line : lines) text += "\r\n" + line;
  ShowMessageBox(kMessageCaption, text);
}

void ExitProgram(int code) {
  if (pause_on_exit && has_console) {
    // The pause is a courtesy: a console that cannot be written to must not
    // keep the process from ending with its code.
    try {
      WriteLine(kPausePrompt);
      ReadLine();
    } catch (const Exception&) {
    }
  }
  ExitProcess(code);
}

void ForceExtension(std::string& file_name, std::string_view ext) {
  if (ExtractFileExt(file_name) == ext) return;
  if (!file_name.empty() && file_name.back() == '.') file_name.pop_back();
  file_name += ext;
}

void EnsureTrailingBackslash(std::string& path) { path = IncludeTrailingDelimiter(path); }

bool IsOptionWord(std::string_view argument, PathStyle style) {
  if (argument.empty()) return false;
  if (argument[0] == '-') return true;
  return argument[0] == '/' &&
         (style == PathStyle::kWindows || argument.find('/', 1) == std::string_view::npos);
}

}  // namespace tovik
