// The commands that launch a class file, one per kind of installed runtime.
#pragma once

#include <string>
#include <vector>

namespace tovik {

// Which kinds of runtime are installed.
struct TInstalledRuntimes {
  bool HasJava11 = false;
  bool HasJava2 = false;
  bool HasMicrosoftVM = false;
};

// One launch command: its display name, and the launcher option that asks
// for its kind of runtime (none for Java 2, which the launcher prefers
// anyway).
struct TLaunchVerb {
  const char* DisplayName;
  const char* LauncherOption;
};

// The commands of the installed kinds in the order they are registered:
// Java 2, Java 1.1, Microsoft. The first is the default command.
std::vector<TLaunchVerb> InstalledVerbs(const TInstalledRuntimes& runtimes);

// The text with every blank turned into '_': a command's name in the
// registry and in file names.
std::string SpacesToUnderscores(const std::string& text);

}  // namespace tovik
