/*
 * Checks argument files against what java 17 reads from the same text, first by splitting text
 * alone and then by expanding whole command lines. The expansion tests write real files into a
 * scratch directory with Write and expand command lines with the fixture's Role, a small model of
 * a launcher's parser. They check the words that come out and the message for a file that cannot
 * be opened.
 */
#include "common/arg_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_dir.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

// Each row as java 17 reads the same text from an argument file.
TEST(SplitArgumentTextTest, SplitsAsJavaReadsArgumentFiles) {
  // Each row pairs a file's text with the arguments it yields. For example, "A a#b c\nd" gives
  // {"A", "d"}: the '#' comments out the rest of its line and also drops the unquoted "a" before
  // it.
  const struct {
    const char* text;
    StringList arguments;
  } rows[] = {
      {"a  b\tc\fd\r\ne\n", {"a", "b", "c", "d", "e"}},
      {"-Dp=\"a b\" 'x y'", {"-Dp=a b", "x y"}},
      {"\"\" last", {"", "last"}},
      {"'it\"s' \"say 'hi'\"", {"it\"s", "say 'hi'"}},
      {"z\\ w", {"z\\", "w"}},
      {"'q\\\"r' \"s\\\\t\\nu\"", {"q\"r", "s\\t\nu"}},
      {"\"long \\\n     cont\" x", {"long cont", "x"}},
      {"\"open\nnext\"", {"open", "next"}},
      {"x #c d\ne", {"x", "e"}},
      {"# all\n  #\tof it", {}},
      {"A a#b c\nd", {"A", "d"}},
      {"A \"a\"#b c\nd", {"A", "ad"}},
      {"\"a\"b#c\nd", {"ad"}},
      {"q#\"x y\"\nz", {"z"}},
      {"end\"\"", {"end"}},
      {"\"\"", {}},
      {"", {}},
  };
  for (const auto& row : rows) {
    // PrintToString shows the text with its escapes, so a failing row is told apart from the
    // others.
    EXPECT_EQ(SplitArgumentText(row.text), row.arguments) << testing::PrintToString(row.text);
  }
}

class ExpandArgumentFilesTest : public testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = scratch_.Path() / name;
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before any expansion reads it.
    std::ofstream(path) << text;
    return path.string();
  }
  // The launcher's roles: -cp takes a value, -jar names the target, a word
  // that is no option is the target.
  static TWordRole Role(const std::string& word) {
    if (word == "-cp") return TWordRole::kOptionWithValue;
    if (word == "-jar") return TWordRole::kTargetFollows;
    // On an empty word, word[0] reads std::string's terminating null character, so an empty word
    // counts as the target.
    return word[0] == '-' ? TWordRole::kOption : TWordRole::kTarget;
  }

  test_support::ScratchDir scratch_{"tovik_argfiles"};
};

TEST_F(ExpandArgumentFilesTest, FilesExpandUpToTheTarget) {
  // The "@lib.jar" in options must come out literally, because words read from a file are not
  // expanded again. The "Main" in target is the target, so "@b" after it, and every later word,
  // belongs to the program.
  const std::string options = Write("options", "-q -cp @lib.jar\n");
  const std::string target = Write("target", "-Dx=1 Main a @b\n");
  const std::string args = Write("args", "x y");
  const struct {
    StringList command_line;
    StringList expanded;
  } rows[] = {
      {{"tovik", "@" + options, "Main", "@" + args},
       {"tovik", "-q", "-cp", "@lib.jar", "Main", "@" + args}},
      {{"tovik", "@" + target, "@" + args}, {"tovik", "-Dx=1", "Main", "a", "@b", "@" + args}},
      {{"tovik", "-cp", "@" + args, "Main"}, {"tovik", "-cp", "x", "y", "Main"}},
      {{"tovik", "-jar", "@" + args, "@" + args}, {"tovik", "-jar", "x", "y", "@" + args}},
      {{"tovik", "-jar", "app.jar", "@" + args}, {"tovik", "-jar", "app.jar", "@" + args}},
      {{"tovik", "@@" + args, "@" + args}, {"tovik", "@" + args, "@" + args}},
      {{"tovik", "--disable-@files", "@" + args}, {"tovik", "@" + args}},
      {{"tovik", "@"}, {"tovik", "@"}},
      {{"@" + args}, {"@" + args}},
  };
  // In the rows, the value of -cp and the word after -jar are still expanded. Expansion stops
  // after the target, and a lone "@" or the program word arguments[0] stays as it is.
  for (const auto& row : rows) {
    EXPECT_EQ(ExpandArgumentFiles(row.command_line, Role), row.expanded)
        << testing::PrintToString(row.command_line);
  }
}

TEST_F(ExpandArgumentFilesTest, AFileThatCannotBeReadIsNamedAsJavaNamesIt) {
  const std::string missing = (scratch_.Path() / "missing.txt").string();
  try {
    ExpandArgumentFiles({"tovik", "@" + missing}, Role);
    FAIL() << "expanded a missing file";
  } catch (const EArgumentFile& error) {
    // The path is quoted between a backquote and an apostrophe.
    EXPECT_EQ(error.Message(), "Error: could not open `" + missing + "'");
  }
}

}  // namespace
}  // namespace tovik
