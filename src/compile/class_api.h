// What the compile utility learns from one class file to find the sources a
// change breaks: the class's name and source file, the API its users are
// compiled against, the values of its constants, its supertypes, and the
// classes it refers to.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace tovik {

struct TClassApi {
  // Internal form: p/q/Outer$Inner.
  std::string Name;
  // The SourceFile attribute; without one (javac -g:none), the outermost
  // class's simple name with ".java".
  std::string SourceFile;
  std::string SuperName;
  StringList Interfaces;
  // One text for what a user of the class is compiled against, the same
  // however the members are ordered in the file: the class's flags,
  // supertypes, generic signature, permitted subclasses and its flags as a
  // nested class, and each member that is not private and not synthetic with
  // its flags, descriptor, generic signature and thrown exceptions.
  std::string Api;
  // The value of every such field that is a compile-time constant, which
  // javac copies into the classes that use it, one "name descriptor=value"
  // line each.
  std::string Constants;
  // Every other class named in the constant pool, in the descriptors and in
  // the generic signatures (array classes by their element class), sorted,
  // each once.
  StringList References;
};

// Reads the class file's bytes. Raises EFileFormatException or EListError
// for bytes that are not a class file.
TClassApi ReadClassApi(std::span<const std::uint8_t> bytes);
// The same for the file. Raises EFOpenError and EReadError besides.
TClassApi ReadClassApiFile(const std::string& path);

// The name by which source text names the class: "Inner" for p/Outer$Inner,
// "C" for p/C.
std::string SimpleClassName(std::string_view internal_name);

// Whether text mentions the name as a whole Java identifier (not as a part
// of a longer one).
bool MentionsIdentifier(std::string_view text, std::string_view name);

}  // namespace tovik
