#include "compile/compile_options.h"

#include "common/option_word.h"
#include "compile/javac_options.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace tovik {

namespace {

// The output directory of "-d". It is made a full path here, against the
// directory the utility was started in: the package check may change the
// current directory before the compiler runs, and the compiler must write
// the class files where the age test looked for them.
std::string OutputDirectoryOf(const std::string& value) {
  if (value.empty()) return {};
  return IncludeTrailingDelimiter(ExpandFileName(value));
}

// An option that the compiler gets: its value goes with it, the next
// argument or, for a "--name=value" word, the text after '='.
void PassOnOption(const std::string& option, const StringList& arguments, std::size_t& index,
                  TCompileArguments& parsed) {
  StringList& out = parsed.CompilerOptions;
  const std::size_t equals = option.starts_with("--") ? option.find('=') : std::string::npos;
  if (equals != std::string::npos) {
    const auto kind = CompilerOptionValue(std::string_view(option).substr(0, equals));
    out.push_back(kind ? option.substr(0, equals + 1) +
                             CompilerOptionArgument(*kind, option.substr(equals + 1))
                       : option);
    return;
  }
  out.push_back(SameText(option, "-o") ? "-O" : option);
  const auto kind = CompilerOptionValue(option);
  if (kind && index + 1 < arguments.size()) {
    out.push_back(CompilerOptionArgument(*kind, arguments[++index]));
  }
}

// Applies the option; option is the argument with '-' as its first
// character. Consumes the next argument where the option takes a value.
void ApplyOption(const std::string& option, const StringList& arguments, std::size_t& index,
                 TCompileArguments& parsed) {
  const std::string key = LowerCase(option);
  const bool has_value = index + 1 < arguments.size();
  if (ApplyRuntimeVersionFlag(key, parsed.Runtime)) return;
  if (key == "-nojikes") {
    parsed.NoJikes = true;
  } else if (key == "-v") {
    parsed.Verbose = true;
  } else if (key == "-f") {
    parsed.ForceRecompile = true;
  } else if (key == "-p") {
    parsed.Pause = true;
  } else if (key == "-d" && has_value) {
    parsed.OutputDirectory = OutputDirectoryOf(arguments[++index]);
    parsed.CompilerOptions.insert(parsed.CompilerOptions.end(), {"-d", parsed.OutputDirectory});
  } else if (key == "-cp" || key == "-classpath" || key == "--class-path") {
    parsed.Runtime.ExtraClassPath = has_value ? arguments[++index] : std::string();
  } else if (key.starts_with("--class-path=")) {
    parsed.Runtime.ExtraClassPath = option.substr(option.find('=') + 1);
  } else if (key.starts_with("-j")) {
    if (option.size() > 2 && (option[2] == '-' || option[2] == '/')) {
      parsed.VmOptions.push_back(option.substr(2));
    }
  } else {
    PassOnOption(option, arguments, index, parsed);
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char Escaped(char c) {
  switch (c) {
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case 'r':
      return '\r';
    case 'f':
      return '\f';
    default:
      return c;
  }
}

}  // namespace

TCompileArguments ParseCompileOptions(const StringList& arguments) {
  TCompileArguments parsed;
  for (std::size_t index = 1; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    if (IsOptionWord(argument)) {
      std::string key = argument;
      key.front() = '-';  // /d and -d are one option
      ApplyOption(key, arguments, index, parsed);
    } else if (argument.starts_with('+')) {
      parsed.EngineOptions.push_back(argument);
    } else {
      parsed.FileArguments.insert(argument);
    }
  }
  return parsed;
}

StringList SplitArgumentFile(std::string_view text) {
  StringList words;
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
      continue;
    }
    if (text[i] == '#') {
      while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
      continue;
    }
    std::string word;
    char quote = 0;
    for (; i < text.size() && (quote != 0 || !IsBlank(text[i])); ++i) {
      const char c = text[i];
      if (quote == 0 && (c == '"' || c == '\'')) {
        quote = c;
      } else if (c == quote) {
        quote = 0;
      } else if (quote != 0 && c == '\\' && i + 1 < text.size()) {
        const char next = text[++i];
        if (next == '\n' || next == '\r') {
          // A line continuation: the line end and the next line's leading
          // blanks are dropped.
          if (next == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
          while (i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) ++i;
        } else {
          word += Escaped(next);
        }
      } else {
        word += c;
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

StringList ExpandArgumentFiles(const StringList& arguments, StringList& missing) {
  StringList expanded;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    if (index == 0 || !argument.starts_with('@') || argument.size() < 2) {
      expanded.push_back(argument);
    } else if (argument[1] == '@') {
      expanded.push_back(argument.substr(1));
    } else {
      const std::string name = argument.substr(1);
      std::string text;
      try {
        text = ReadFileText(name);
      } catch (const Exception&) {
        missing.push_back(name);
        continue;
      }
      const StringList words = SplitArgumentFile(text);
      expanded.insert(expanded.end(), words.begin(), words.end());
    }
  }
  return expanded;
}

}  // namespace tovik
