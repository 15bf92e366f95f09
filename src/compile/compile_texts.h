// Every text the compile utility writes, so that they can be read and
// reviewed together.
#pragma once

#include <string>

#include "platform/text.h"

namespace tovik {

inline const StringList kCompileBanner = {
    "TovikC Java compilation utility, version 0.53",
    "Copyright (c) 1998-2001 the Tovik developers, all rights reserved",
    "Suggestions and feedback are welcome at tovik@quendle.com", ""};

// The usage text for the program's name; its last line is written without
// a line end.
inline StringList CompileUsage(const std::string& name) {
  return {"",
          "  Usage: " + name + " [-options] arguments",
          "      Options*:",
          "         -v:     Extra verbosity",
          "         -f:     Force recompile (no file age check)",
          "         -p:     Pause before exiting",
          "         -1:     compile against java 1.1 if available (1.2 is default)",
          "         -nojikes : Do not look for the jikes compiler. Use javac.",
          "   *All regular javac options may be used.",
          "   *Jikes-specific options such as +E etcetera are available when using jikes.",
          "",
          "The arguments may specify source files OR directories.",
          "Indicating a directory implies a recursive recompile down the hierarchy.",
          "By default, TovikC will only compile source files that are newer",
          "than their corresponding .class files.",
          "",
          "The most typical usage might be the line:  " + name + " .",
          "",
          "Requires the Sun JDK 1.1 or higher or the Jikes engine for correct operation."};
}

inline constexpr char kNothingOutOfDate[] =
    "No files are out of date. (Use -f option to force recompile.)";
inline constexpr char kNothingToCompile[] = "No files to compile.";
// File arguments that hold no Java source at all.
inline constexpr char kNoSources[] = "No Java source files found: nothing to compile.";

// On standard error: a queued source deleted before the compiler got it.
inline std::string SourceVanished(const std::string& source) {
  return "tovikc: warning: " + source + " is gone, left out of the compile";
}
// On standard error: the build record could not be written; the next run
// compiles what this one compiled again.
inline constexpr char kRecordNotWritten[] =
    "tovikc: warning: the build record could not be written; the next run compiles again";

inline std::string NoFileMatching(const std::string& pattern) {
  return "No file found matching " + pattern;
}

inline std::string FileNotFound(const std::string& name) {
  return "tovikc: file not found: " + name;
}

inline std::string NotARegularFile(const std::string& name) {
  return "tovikc: not a regular file, passed over: " + name;
}

inline StringList IgnoringSource(const std::string& source, const std::string& reason) {
  return {"Warning: Ignoring source file " + source, reason, ""};
}

inline std::string Queueing(const std::string& source) { return "Queueing: " + source; }
inline std::string UsingClassPath(const std::string& class_path) {
  return "Using Classpath: " + class_path;
}
inline std::string Compiling(std::size_t count) {
  return "Compiling " + std::to_string(count) + " file(s)";
}

// Before the compile of the sources that a change of API concerns; in
// verbose mode after one line for each changed class.
inline std::string CompilingDependents(std::size_t count) {
  return "Compiling " + std::to_string(count) + " dependent file(s)";
}
inline std::string ApiChanged(const std::string& class_name) {
  return "API changed: " + class_name;
}

inline const StringList kJikesCredit = {
    "The Jikes compilation engine is (c) 1997-2001 International Business Machines Corp.",
    "For more information about Jikes, please visit the following URL:",
    "https://jikes.sourceforge.net/"};

}  // namespace tovik
