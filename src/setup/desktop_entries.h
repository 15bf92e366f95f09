// The launch and folder commands as freedesktop.org desktop entries in the
// user's data directory, and the default launch command as the default
// application for class files in the user's mimeapps.list.
#pragma once

#include <string>

#include "platform/text.h"
#include "setup/launch_verbs.h"

namespace tovik {

// Where the user's desktop keeps what setup writes, from the XDG base
// directory variables (a variable that is unset or not absolute counts as
// unset, and its default applies).
struct TDesktopPlaces {
  std::string Applications;           // $XDG_DATA_HOME/applications
  std::string MimeAppsList;           // $XDG_CONFIG_HOME/mimeapps.list
  StringList MimeDatabases;           // $XDG_DATA_HOME/mime, then each $XDG_DATA_DIRS/mime
  std::string MadeDirectoriesRecord;  // $XDG_DATA_HOME/tovik/setup-directories
};
TDesktopPlaces UserDesktopPlaces();

// An Exec value that runs the program with the arguments: the program in
// quotes, as the desktop entry format asks for any path, and the arguments
// (options and field codes) as they are.
std::string DesktopExecValue(const std::string& program, const StringList& arguments);

// The text of an entry.
struct TDesktopEntry {
  std::string Name;
  std::string Exec;
  StringList MimeTypes;
  bool Terminal = false;
};
std::string DesktopEntryText(const TDesktopEntry& entry);

// The MIME types of a Java class file: "application/x-java", and the type
// the first database that knows "*.class" gives it, if that differs.
StringList ClassFileMimeTypes(const StringList& mime_databases);

// Writes one entry per launch command of the installed runtimes (the first
// the default application for class files) and the folder entry, running
// the programs in directory. False when a file could not be written, after
// telling the user.
bool WriteDesktopEntries(const std::string& directory, const TInstalledRuntimes& runtimes,
                         const TDesktopPlaces& places);

// Removes every entry setup may have written and the defaults that still
// name one. False when something could not be removed, after telling the
// user.
bool RemoveDesktopEntries(const TDesktopPlaces& places);

}  // namespace tovik
