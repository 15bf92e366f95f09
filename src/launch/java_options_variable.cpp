/*
 * Reads JDK_JAVA_OPTIONS, splits it into words, expands argument files and refuses any word that
 * would choose a program or end java early. The remaining words go through the launcher's own
 * argument parser. The variable's name is placed at index 0 because CheckWords and
 * ParseLaunchArguments both start at index 1.
 */
#include "launch/java_options_variable.h"

#include <algorithm>

#include "common/messages.h"
#include "platform/environment.h"

namespace tovik {

namespace {

constexpr char kVariable[] = "JDK_JAVA_OPTIONS";

// What would name the program to run, or end java before it runs one.
bool IsRefusedOption(const std::string& word) {
  static const char* const kRefused[] = {
      "-jar",           "-m",       "--module",     "-?",       "-h",        "-help",
      "--help",         "-X",       "--help-extra", "-version", "--version", "-fullversion",
      "--full-version", "--dry-run"};
  // Only the part before '=' is compared, so "--module=x" is refused as "--module". A word with no
  // '=' is compared whole.
  const std::string option = word.substr(0, word.find('='));
  return std::find(std::begin(kRefused), std::end(kRefused), option) != std::end(kRefused);
}

void CheckWords(const StringList& words) {
  for (std::size_t index = 1; index < words.size(); ++index) {
    const std::string& word = words[index];
    if (IsRefusedOption(word)) {
      throw ELaunchArguments("Error: Option " + word + " is not allowed in environment variable " +
                             kVariable);
    }
    const TWordRole role = LaunchWordRole(word);
    if (role == TWordRole::kTarget) {
      throw ELaunchArguments(
          std::string("Error: Cannot specify main class in environment variable ") + kVariable);
    }
    // Skips the option's value so that it is not taken for a target. For example, in "-cp lib
    // App", lib is skipped and App raises the main-class error.
    if (role == TWordRole::kOptionWithValue) ++index;
  }
}

}  // namespace

TLaunchArguments ReadJavaOptionsVariable() {
  const std::string value = GetEnv(kVariable);
  // When the variable is unset or empty, there is no note and no options.
  if (value.empty()) return {};
  if (HasConsole()) ShowLine(std::string("NOTE: Picked up ") + kVariable + ": " + value);
  StringList words = SplitArgumentText(value);
  words.insert(words.begin(), kVariable);
  words = ExpandArgumentFiles(words, LaunchWordRole);
  CheckWords(words);
  return ParseLaunchArguments(words);
}

}  // namespace tovik
