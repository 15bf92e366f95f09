// Every text the JPython launcher writes, so that they can be read and
// reviewed together.
#pragma once

#include <string>

#include "platform/text.h"

namespace tovik {

inline const StringList kJPythonBanner = {
    "Tovik Windows Launcher for JPython, version 0.51",
    "(c) 2026 the Tovik developers, all rights reserved",
    "Suggestions and feedback are welcome at tovik@quendle.com",
    "(The latest JPython distribution is available from https://www.jython.org)", ""};

inline StringList JPythonUsage(const std::string& program) {
  return {"Usage: " + program + " [scriptname] [script args]",
          "-q          Quiet operation (suppress banner)",
          "-c          Immediate command (rest of line is command)",
          "-i          Launch script in interactive mode",
          "The other regular tovik launcher options are available too."};
}

inline std::string ScriptNotFound(const std::string& script) {
  return "script " + script + " not found";
}

// The message that no installation was found, with the lines that tell
// where the search looked between its two lines.
inline StringList NoJPythonHome(const StringList& looked) {
  StringList lines = {"Could not find the JPython root directory."};
  lines.insert(lines.end(), looked.begin(), looked.end());
  lines.push_back("Set the environment variable JPYTHON_HOME");
  return lines;
}

inline constexpr char kLookedInRoots[] =
    "Looked for jpython.jar, jython.jar or a bin/jython that leads to a jar in:";

inline std::string LookedOnPath(const std::string& launcher, const std::string& found) {
  return "Looked for the jar of a " + launcher +
         " program on the PATH: " + (found.empty() ? "there is none" : found + " leads to none");
}

inline std::string LookedForArchive(const std::string& archive) { return "Looked for " + archive; }

}  // namespace tovik
