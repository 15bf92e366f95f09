#include "compile/CompileOptions.h"

#include "launch/TovikGlobals.h"
#include "platform/file_system.h"
#include "platform/path.h"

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

// Applies the option; option is the argument with '-' as its first
// character. Consumes the next argument where the option takes a value.
void ApplyOption(const std::string& option, const StringList& arguments, std::size_t& index,
                 CompileArguments& parsed) {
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
  } else if (key == "-cp" || key == "-classpath") {
    parsed.Runtime.ExtraClassPath = has_value ? arguments[++index] : std::string();
  } else if (key.starts_with("-j")) {
    if (option.size() > 2 && (option[2] == '-' || option[2] == '/')) {
      parsed.VmOptions.push_back(option.substr(2));
    }
  } else {
    parsed.CompilerOptions.push_back(key == "-o" ? "-O" : key);
  }
}

}  // namespace

CompileArguments ParseCompileOptions(const StringList& arguments) {
  CompileArguments parsed;
  for (std::size_t index = 1; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    if (IsOptionWord(argument)) {
      ApplyOption("-" + argument.substr(1), arguments, index, parsed);
    } else if (argument.starts_with('+')) {
      parsed.EngineOptions.push_back(argument);
    } else {
      parsed.FileArguments.insert(argument);
    }
  }
  return parsed;
}

}  // namespace tovik
