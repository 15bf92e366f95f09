#include "compile/javac_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/path.h"
#include "support/scratch_dir.h"

namespace tovik {
namespace {

// An option form of javac's help text ("-encoding <encoding>", "-g:none")
// by its name, and whether its value follows as a word of its own.
struct HelpForm {
  std::string name;
  bool separate_value;
};

// The forms of the option lines (two blanks, then the forms separated by
// ", ", then two blanks and the description or a line end). A form's value
// is separate when a blank and "<" follow its name; "-Xplugin:\"name args\""
// has a blank inside its one word.
std::vector<HelpForm> HelpForms(const std::string& help) {
  std::vector<HelpForm> forms;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  -")) continue;
    const std::string list = line.substr(2, line.find("  ", 2) - 2);
    for (std::size_t start = 0; start < list.size();) {
      const std::size_t end = std::min(list.find(", ", start), list.size());
      const std::string form = list.substr(start, end - start);
      const std::size_t blank = form.find(' ');
      forms.push_back({form.substr(0, blank),
                       blank != std::string::npos && form.compare(blank + 1, 1, "<") == 0});
      start = end + 2;
    }
  }
  return forms;
}

std::string JavacHelp(const test_support::ScratchDir& scratch, const std::string& option) {
  const std::string file = (scratch.Path() / "help.txt").string();
  // In a directory that exists: an earlier test may have left the current
  // one removed, where javac cannot start.
  const std::string command =
      "cd '" + scratch.Path().string() + "' && javac " + option + " >'" + file + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The compile utility takes these itself: the output directory, the class
// path, and -p, which pauses (javac's module path is --module-path here).
const std::set<std::string> kUtilitysOwn = {"-d", "--class-path", "-classpath", "-cp", "-p"};

// The table against the machine's javac: every option its help shows with
// a separate value takes one here, and no other does.
TEST(CompilerOptionValueTest, TakesAValueWhereTheMachinesJavacDoes) {
  if constexpr (kNativeStyle == TPathStyle::kWindows) GTEST_SKIP() << "javac is not run under Wine";
  test_support::ScratchDir scratch("tovik_javac_help");
  std::set<std::string> with_value;
  for (const char* help : {"--help", "--help-extra"}) {
    for (const HelpForm& form : HelpForms(JavacHelp(scratch, help))) {
      if (kUtilitysOwn.contains(form.name)) continue;
      if (form.separate_value) with_value.insert(form.name);
      EXPECT_EQ(CompilerOptionValue(form.name).has_value(), form.separate_value) << form.name;
    }
  }
  // The help was read: the first options that tovikc passed on wrongly.
  EXPECT_TRUE(with_value.contains("-encoding") && with_value.contains("--release") &&
              with_value.contains("-Xmaxerrs"));
}

}  // namespace
}  // namespace tovik
