// Argument files as java reads them: a word "@name" on a command line stands
// for the arguments written in the file name.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/exception.h"
#include "platform/text.h"

namespace tovik {

// An argument file that cannot be read.
class EArgumentFile : public Exception {
  using Exception::Exception;
};

// The arguments an argument file's text holds, split as java splits them:
// at spaces, tabs, form feeds and line ends; '...' and "..." keep spaces
// (but not line ends) and may be joined to the text around them; inside
// quotes a backslash escapes the next character (\n, \r, \t and \f give
// those characters) and a backslash at the end of a line continues the
// argument on the next line, its leading white space dropped; a '#' outside
// quotes comments out the rest of its line. Quirks of java's reading are
// kept: a '#' inside a word drops the word's unquoted part before it.
StringList SplitArgumentText(std::string_view text);

// How a tool's parser takes a word of its command line, as far as argument
// files are concerned: an option, an option whose value is the next word,
// or the word after which everything belongs to the program (its target).
enum class TWordRole { kOption, kOptionWithValue, kTarget, kTargetFollows };
using TWordRoleFunction = std::function<TWordRole(const std::string& word)>;

// The command line with each "@name" argument replaced by the arguments of
// the file name, as java expands them: "@@name" stands for "@name" itself,
// a "--disable-@files" word (dropped) ends the expansion, and so does the
// target, after which the words are the program's. Words read from a file
// are not expanded again. arguments[0], the program, stays as it is.
// Raises EArgumentFile when a file cannot be read.
StringList ExpandArgumentFiles(const StringList& arguments, const TWordRoleFunction& role);

}  // namespace tovik
