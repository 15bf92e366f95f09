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

inline const StringList kNoJPythonHome = {"Could not find the JPython root directory.",
                                          "Set the environment variable JPYTHON_HOME"};

}  // namespace tovik
