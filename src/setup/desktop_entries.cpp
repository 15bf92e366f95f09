/*
 * Installs the launch and folder commands as desktop entries and makes the default launch command
 * the class-file default in mimeapps.list, or undoes both. UserDesktopPlaces resolves the paths
 * from the XDG variables, and ClassFileMimeTypes reads the databases' globs2 files to learn which
 * types a class file has. WriteDesktopEntries writes one entry per installed verb plus the folder
 * entry, then passes each type through EditMimeApps with the first verb's id. RemoveDesktopEntries
 * deletes every id that any runtime could have produced and strips those ids from the same
 * defaults.
 */
#include "setup/desktop_entries.h"

#include <functional>
#include <sstream>

#include "platform/environment.h"
#include "platform/path.h"
#include "setup/install_files.h"
#include "setup/mime_apps.h"
#include "setup/setup_texts.h"

namespace tovik {

namespace {

constexpr char kJavaClassMimeType[] = "application/x-java";
constexpr char kFolderEntryId[] = "tovik-compile_java.desktop";

// Spaces become underscores, so "launch with Java 2 VM" gives
// "tovik-launch_with_Java_2_VM.desktop".
std::string EntryId(const std::string& display_name) {
  return "tovik-" + SpacesToUnderscores(display_name) + ".desktop";
}

// The base directory a variable names, or the default below HOME.
std::string XdgDirectory(const char* variable, const std::string& home_default) {
  const std::string value = GetEnv(variable);
  // Only an absolute value counts, so an unset, empty or relative XDG_CONFIG_HOME gives
  // "$HOME/.config".
  return value.starts_with('/') ? value : GetEnv("HOME") + "/" + home_default;
}

// Inside double quotes '"', '`', '$' and '\' take a backslash, and '%' is
// doubled so that it is no field code.
std::string QuotedExecArgument(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    // For example, "/h/100%" becomes "/h/100%%" inside the quotes.
    quoted += c == '%' ? std::string("%%") : std::string(1, c);
  }
  return quoted + "\"";
}

// The escapes of a string value in a desktop entry.
std::string EscapedValue(const std::string& value) {
  std::string escaped;
  for (char c : value) {
    const char* escape = c == '\\'   ? "\\\\"
                         : c == '\n' ? "\\n"
                         : c == '\t' ? "\\t"
                         : c == '\r' ? "\\r"
                                     : nullptr;
    escaped += escape != nullptr ? std::string(escape) : std::string(1, c);
  }
  return escaped;
}

// Every entry setup may write: the folder entry and one per launch command.
StringList AllEntryIds() {
  // Asks for the verbs of all runtimes, so that entries left by an install with other runtimes are
  // also found for removal.
  StringList ids = {kFolderEntryId};
  for (const auto& verb : InstalledVerbs({true, true, true})) {
    ids.push_back(EntryId(verb.DisplayName));
  }
  return ids;
}

bool WriteEntry(const TDesktopPlaces& places, const std::string& id, const TDesktopEntry& entry) {
  return WriteTextFile(JoinPath(places.Applications, {id}), DesktopEntryText(entry));
}

TDesktopEntry LaunchEntry(const std::string& directory, const TLaunchVerb& verb,
                          const StringList& class_types) {
  StringList arguments;
  // An empty option adds no word, and "%f" is the field code for the chosen file.
  if (*verb.LauncherOption != '\0') arguments.push_back(verb.LauncherOption);
  arguments.push_back("%f");
  return {verb.DisplayName, DesktopExecValue(JoinPath(directory, {"tovikw"}), arguments),
          class_types};
}

// Runs tovikc in a terminal, so that its output stays in view until the
// user presses Enter ("-p").
TDesktopEntry FolderEntry(const std::string& directory) {
  return {kCompileFolderName,
          DesktopExecValue(JoinPath(directory, {"tovikc"}), {"-p", "-v", "%f"}),
          {"inode/directory"},
          true};
}

// Rewrites mimeapps.list with each class file type's defaults edited; an
// edit that leaves no line removes the file.
bool EditMimeApps(const TDesktopPlaces& places,
                  const std::function<std::string(std::string, const std::string&)>& edit) {
  const std::string before = ReadTextIfAny(places.MimeAppsList);
  std::string after = before;
  for (const auto& mime_type : ClassFileMimeTypes(places.MimeDatabases)) {
    after = edit(after, mime_type);
  }
  // When nothing changed there is no write, so a missing mimeapps.list is not created.
  if (after == before) return true;
  if (Trim(after).empty()) return RemoveInstalledFile(places.MimeAppsList);
  return WriteTextFile(places.MimeAppsList, after);
}

}  // namespace

TDesktopPlaces UserDesktopPlaces() {
  const std::string data_home = XdgDirectory("XDG_DATA_HOME", ".local/share");
  TDesktopPlaces places{data_home + "/applications",
                        XdgDirectory("XDG_CONFIG_HOME", ".config") + "/mimeapps.list",
                        {data_home + "/mime"},
                        data_home + "/tovik/setup-directories"};
  std::string data_dirs = GetEnv("XDG_DATA_DIRS");
  // This is the default the XDG base directory rules give for an unset or empty XDG_DATA_DIRS.
  if (data_dirs.empty()) data_dirs = "/usr/local/share:/usr/share";
  for (const auto& dir : Split(data_dirs, ':')) {
    // Relative entries are skipped and a trailing delimiter is dropped, so "/s1/:relative:/s2"
    // adds "/s1/mime" and "/s2/mime".
    if (dir.starts_with('/')) {
      places.MimeDatabases.push_back(ExcludeTrailingDelimiter(dir) + "/mime");
    }
  }
  return places;
}

std::string DesktopExecValue(const std::string& program, const StringList& arguments) {
  StringList words = {QuotedExecArgument(program)};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // The whole line is escaped after quoting, so a backslash in the program path ends up as four:
  // it is doubled once by the quoting and then each copy is doubled again as a string value.
  return EscapedValue(Join(words, " "));
}

std::string DesktopEntryText(const TDesktopEntry& entry) {
  // Each MIME type ends with ";", the last one included, as in "inode/directory;".
  std::string text = "[Desktop Entry]\nType=Application\nName=" + EscapedValue(entry.Name) +
                     "\nExec=" + entry.Exec + "\nMimeType=" + Join(entry.MimeTypes, ";") +
                     ";\nNoDisplay=true\n";
  if (entry.Terminal) text += "Terminal=true\n";
  return text;
}

StringList ClassFileMimeTypes(const StringList& mime_databases) {
  StringList types = {kJavaClassMimeType};
  for (const auto& database : mime_databases) {
    std::istringstream globs(ReadTextIfAny(JoinPath(database, {"globs2"})));
    for (std::string line; std::getline(globs, line);) {
      const StringList fields = Split(line, ':');  // weight:type:glob[:flags]
      if (fields.size() < 3 || fields[2] != "*.class") continue;
      if (fields[1] != kJavaClassMimeType) types.push_back(fields[1]);
      // Only the first "*.class" line of the first database that has one counts, and later
      // databases are not read.
      return types;
    }
  }
  return types;
}

bool WriteDesktopEntries(const std::string& directory, const TInstalledRuntimes& runtimes,
                         const TDesktopPlaces& places) {
  const StringList class_types = ClassFileMimeTypes(places.MimeDatabases);
  const auto verbs = InstalledVerbs(runtimes);
  for (const auto& verb : verbs) {
    // The first entry that fails stops the rest, and mimeapps.list is then left as it was.
    if (!WriteEntry(places, EntryId(verb.DisplayName), LaunchEntry(directory, verb, class_types))) {
      return false;
    }
  }
  if (!WriteEntry(places, kFolderEntryId, FolderEntry(directory))) return false;
  if (verbs.empty()) return true;
  const std::string default_id = EntryId(verbs.front().DisplayName);
  return EditMimeApps(places, [&](std::string text, const std::string& mime_type) {
    return WithDefaultApplication(text, mime_type, default_id);
  });
}

bool RemoveDesktopEntries(const TDesktopPlaces& places) {
  const StringList ids = AllEntryIds();
  bool removed = true;
  for (const auto& id : ids) {
    // The removed flag comes last, so every id is still tried after one fails. An id that was
    // never written counts as removed, since removing a missing file sets no error.
    removed = RemoveInstalledFile(JoinPath(places.Applications, {id})) && removed;
  }
  const bool defaults_removed =
      EditMimeApps(places, [&](std::string text, const std::string& mime_type) {
        // Each of setup's ids is taken out of this type's defaults, whichever one the install made
        // the default.
        for (const auto& id : ids) text = WithoutDefaultApplication(text, mime_type, id);
        return text;
      });
  return removed && defaults_removed;
}

}  // namespace tovik
