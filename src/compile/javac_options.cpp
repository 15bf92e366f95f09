#include "compile/javac_options.h"

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/text.h"

namespace tovik {

namespace {

struct TValueOption {
  const char* word;
  TOptionValue value;
};

// javac 17, `javac --help` then `javac --help-extra`: every option shown
// with a value after a blank. The forms joined to their value ("-Akey=v",
// "-g:none", "-Xlint:all", "-Xbootclasspath/a:path") and those that take
// none pass on as one word without a table.
constexpr TValueOption kValueOptions[] = {
    {"--add-modules", TOptionValue::kText},
    {"--boot-class-path", TOptionValue::kPathList},
    {"-bootclasspath", TOptionValue::kPathList},
    {"-encoding", TOptionValue::kText},
    {"-endorseddirs", TOptionValue::kPathList},
    {"-extdirs", TOptionValue::kPathList},
    {"-h", TOptionValue::kPath},
    {"--limit-modules", TOptionValue::kText},
    {"--module", TOptionValue::kText},
    {"-m", TOptionValue::kText},
    {"--module-path", TOptionValue::kPathList},
    // A pattern with '*' and braces, or module=path forms: passed as given.
    {"--module-source-path", TOptionValue::kText},
    {"--module-version", TOptionValue::kText},
    {"-processor", TOptionValue::kText},
    {"--processor-module-path", TOptionValue::kPathList},
    {"--processor-path", TOptionValue::kPathList},
    {"-processorpath", TOptionValue::kPathList},
    {"-profile", TOptionValue::kText},
    {"--release", TOptionValue::kText},
    {"-s", TOptionValue::kPath},
    {"--source", TOptionValue::kText},
    {"-source", TOptionValue::kText},
    {"--source-path", TOptionValue::kPathList},
    {"-sourcepath", TOptionValue::kPathList},
    // A JDK's directory or the word "none".
    {"--system", TOptionValue::kText},
    {"--target", TOptionValue::kText},
    {"-target", TOptionValue::kText},
    {"--upgrade-module-path", TOptionValue::kPathList},
    {"--add-exports", TOptionValue::kText},
    {"--add-reads", TOptionValue::kText},
    {"--default-module-for-created-files", TOptionValue::kText},
    {"--patch-module", TOptionValue::kText},
    {"-Xmaxerrs", TOptionValue::kText},
    {"-Xmaxwarns", TOptionValue::kText},
    {"-Xstdout", TOptionValue::kPath},
};

}  // namespace

std::optional<TOptionValue> CompilerOptionValue(std::string_view word) {
  for (const TValueOption& option : kValueOptions) {
    if (SameText(word, option.word)) return option.value;
  }
  return std::nullopt;
}

std::string CompilerOptionArgument(TOptionValue kind, const std::string& value) {
  switch (kind) {
    case TOptionValue::kText:
      return value;
    case TOptionValue::kPath:
      return ExpandFileName(value);
    case TOptionValue::kPathList: {
      StringList entries = Split(value, ListSeparator());
      for (auto& entry : entries) entry = ExpandFileName(entry);
      return Join(entries, std::string(1, ListSeparator()));
    }
  }
  return value;
}

}  // namespace tovik
