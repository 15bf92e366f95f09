// The options of the JDK's compiler that take a value, as javac of JDK 17
// lists them in `javac --help` and `javac --help-extra`, so that the compile
// utility passes each on with its value, as javac itself takes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// What the value of a compiler option is. A path, or each entry of a path
// list, is made a full path when the option is read: the package check may
// change the current directory before the compiler runs.
enum class TOptionValue {
  kText,      // an encoding, a release, module names, a number ...
  kPath,      // one file or directory
  kPathList,  // entries separated by the platform's list separator
};

// The value of the compiler option word (such as "-encoding" or
// "--release"), compared without regard to case; empty when javac takes no
// separate value after it. The utility's own options (-d, -cp, -classpath,
// --class-path, -p, -J...) are not in this table.
std::optional<TOptionValue> CompilerOptionValue(std::string_view word);

// The value in the form the compiler gets it: a path or each entry of a
// path list made a full path against the current directory.
std::string CompilerOptionArgument(TOptionValue kind, const std::string& value);

}  // namespace tovik
