#include "runtime/runtime_search.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/module.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "runtime/native_discovery.h"
#include "runtime/release_file.h"

namespace tovik {

namespace {

// Registry keys under HKEY_LOCAL_MACHINE, searched in three groups.
constexpr const char* kJava11RuntimeKeys[] = {
    "\\SOFTWARE\\JavaSoft\\Java Plug-in\\1.1",
    "\\SOFTWARE\\IBM\\IBM WIN32 Runtime Environment, Java(TM) Edition",
    "\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.1",
};
constexpr const char* kJava11KitKeys[] = {
    "\\SOFTWARE\\IBM\\IBM WIN32 Developer Kit, Java(TM) Tech. Edition\\1.1.8",
    "\\SOFTWARE\\IBM\\IBM WIN32 Developer Kit, Java(TM) Edition\\1.1.7",
    "\\SOFTWARE\\JavaSoft\\Java Development Kit\\1.1",
    "\\SOFTWARE\\JavaSoft\\Java Runtime\\1.1.6",
};
constexpr const char* kJava2Keys[] = {
    "\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.3",
    "\\SOFTWARE\\JavaSoft\\Java Plug-in\\1.3",
    "\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.2",
    "\\SOFTWARE\\JavaSoft\\Java Plug-in\\1.2",
};
constexpr const char* kJDKKeys[] = {
    "\\SOFTWARE\\JavaSoft\\Java Development Kit\\1.3",
    "\\SOFTWARE\\JavaSoft\\Java Development Kit\\1.2",
};

constexpr const char* kNativeJvmDir = "/usr/lib/jvm";

std::string Parent(const std::string& path) { return ExtractFileDir(path); }

// A VM library that exists and that this program can load; one built for
// another machine is passed over and noted.
bool IsUsableLibrary(const std::string& path, TSearchPreferences preferences) {
  if (!FileExists(path)) return false;
  const std::string other_machine = OtherMachineOfLibrary(path);
  if (other_machine.empty()) return true;
  if (preferences.notes != nullptr) {
    StringList* noted = &preferences.notes->other_machine_libraries;
    const std::string note = path + " (" + other_machine + ")";
    AppendOnce(*noted, note);
  }
  return false;
}

std::unique_ptr<TRegistryKey> OpenMachineKey(const char* path) {
  return CurrentRegistry().OpenKey(TRegistryRoot::kLocalMachine, path, false);
}

// A key naming its VM library ("RuntimeLib"), the Java 2 form.
std::optional<TRuntimeLocation> ReadLibraryKey(const TRegistryKey& key,
                                               TSearchPreferences preferences) {
  const std::string jvm = LibraryFileName("jvm");
  std::string library = key.ReadString("RuntimeLib");
  if (library.empty()) library = JoinPath(key.ReadString("JavaHome"), {"bin", "classic", jvm});
  if (!IsUsableLibrary(library, preferences)) return std::nullopt;
  TRuntimeLocation found;
  // The classic library sits in bin/classic; the Hotspot one, when it is
  // installed too, in bin/hotspot.
  const std::string hotspot = JoinPath(Parent(Parent(library)), {"hotspot", jvm});
  if (!preferences.classic_only && IsUsableLibrary(hotspot, preferences)) {
    library = hotspot;
    found.IsHotspot = true;
  }
  found.LibraryPath = library;
  found.JavaHome =
      key.ValueExists("JavaHome") ? key.ReadString("JavaHome") : Parent(Parent(Parent(library)));
  return found;
}

// A key naming the home only, the Java 1.1 form.
std::optional<TRuntimeLocation> ReadHomeKey(const TRegistryKey& key,
                                            TSearchPreferences preferences) {
  for (const char* name : {"JavaHome", "Home", "java_home"}) {
    if (!key.ValueExists(name)) continue;
    std::string home = key.ReadString(name);
    if (!home.empty() && home.back() == PathDelimiter()) home.pop_back();
    const std::string library = JoinPath(home, {"bin", LibraryFileName("javai")});
    if (!IsUsableLibrary(library, preferences)) return std::nullopt;
    return TRuntimeLocation{.JavaHome = home, .LibraryPath = library};
  }
  return std::nullopt;
}

// The form of the key, not its group, decides how it is read; the group
// decides the protocol.
std::optional<TRuntimeLocation> ProbeKey(const char* path, bool is_java11,
                                         TSearchPreferences preferences) {
  const auto key = OpenMachineKey(path);
  if (!key) return std::nullopt;
  auto found = key->ValueExists("RuntimeLib") ? ReadLibraryKey(*key, preferences)
                                              : ReadHomeKey(*key, preferences);
  if (found) found->IsJava11 = is_java11;
  return found;
}

template <std::size_t N>
std::optional<TRuntimeLocation> ProbeKeys(const char* const (&paths)[N], bool is_java11,
                                          TSearchPreferences preferences) {
  for (const char* path : paths) {
    if (auto found = ProbeKey(path, is_java11, preferences)) return found;
  }
  return std::nullopt;
}

// A home that may hold a modern runtime; JAVA_HOME is pinned.
struct TModernCandidate {
  std::string home;
  std::string runtime_lib;  // the library a registry key names, if any
  bool pinned = false;
};

// A modern home's VM: the RuntimeLib its key names, else the HotSpot server
// VM, else the client VM, else OpenJ9's, in the Windows layout or the POSIX
// ones; empty when it has none this program can load.
std::string ModernVMLibrary(const TModernCandidate& candidate, TSearchPreferences preferences) {
  const std::string jvm = LibraryFileName("jvm");
  for (const std::string& library :
       {candidate.runtime_lib, JoinPath(candidate.home, {"bin", "server", jvm}),
        JoinPath(candidate.home, {"bin", "client", jvm}),
        JoinPath(candidate.home, {"bin", "j9vm", jvm}), HomeVMLibrary(candidate.home)}) {
    if (!library.empty() && IsUsableLibrary(library, preferences)) return library;
  }
  return {};
}

int ModernFeatureRelease(const std::string& home) {
  const auto release = ReadReleaseFile(home);
  return release ? std::max(FeatureRelease(release->JavaVersion), 9) : 9;
}

// The first candidate with a VM (and the compiler, when required) that is
// recent enough; each runtime is looked at once, however many names lead
// to it.
std::optional<TRuntimeLocation> SelectModern(const std::vector<TModernCandidate>& candidates,
                                             TSearchPreferences preferences) {
  std::set<std::string> seen;
  for (const auto& candidate : candidates) {
    if (candidate.home.empty()) continue;
    const std::string library = ModernVMLibrary(candidate, preferences);
    if (library.empty()) {
      if (candidate.pinned && preferences.notes != nullptr) {
        preferences.notes->unusable_java_home = candidate.home;
      }
      continue;
    }
    if (!seen.insert(CanonicalPath(library)).second) continue;
    if (preferences.jdk_required && !HoldsCompiler(candidate.home)) continue;
    const std::string home = ExcludeTrailingDelimiter(candidate.home);
    TRuntimeLocation found{.IsHotspot = true,
                           .IsModern = true,
                           .JavaHome = home,
                           .LibraryPath = library,
                           .FeatureRelease = ModernFeatureRelease(home)};
    if (found.FeatureRelease >= preferences.min_release) return found;
    if (preferences.notes != nullptr) preferences.notes->too_old.push_back(found);
    if (candidate.pinned) return std::nullopt;
  }
  return std::nullopt;
}

std::vector<TModernCandidate> NativeCandidates() {
  const std::string java_home = GetEnv("JAVA_HOME");
  std::vector<TModernCandidate> candidates;
  for (auto& home : CandidateJavaHomes(kNativeJvmDir)) {
    const bool pinned = !java_home.empty() && candidates.empty() && home == java_home;
    candidates.push_back({.home = std::move(home), .runtime_lib = {}, .pinned = pinned});
  }
  return candidates;
}

// Where the Java of today's Windows is registered, below SOFTWARE of the
// machine's keys and, for an installation made for one user, of the user's:
// one key per version (or build name) below each parent, the home in the
// value named, below the version key's subpath.
struct TModernRow {
  const char* parent;
  const char* below_version;
  const char* home_value;
};
constexpr TModernRow kModernRows[] = {
    {"JavaSoft\\JDK", "", "JavaHome"},
    {"JavaSoft\\JRE", "", "JavaHome"},
    {"JavaSoft\\Java Runtime Environment", "", "JavaHome"},
    {"Eclipse Adoptium\\JDK", "\\hotspot\\MSI", "Path"},
    {"Eclipse Adoptium\\JRE", "\\hotspot\\MSI", "Path"},
    {"Eclipse Foundation\\JDK", "\\hotspot\\MSI", "Path"},
    {"Eclipse Foundation\\JRE", "\\hotspot\\MSI", "Path"},
    {"AdoptOpenJDK\\JDK", "\\hotspot\\MSI", "Path"},
    {"AdoptOpenJDK\\JRE", "\\hotspot\\MSI", "Path"},
    {"Microsoft\\JDK", "\\hotspot\\MSI", "Path"},
    {"Azul Systems\\Zulu", "", "InstallationPath"},
    {"BellSoft\\Liberica", "", "InstallationPath"},
    {"Semeru\\JDK", "\\openj9\\MSI", "Path"},
    {"Semeru\\JRE", "\\openj9\\MSI", "Path"},
};
constexpr TRegistryRoot kModernRoots[] = {TRegistryRoot::kLocalMachine,
                                          TRegistryRoot::kCurrentUser};
// The original rows read the versions up to 1.3 below "Java Runtime
// Environment"; the modern rows take those after.
const std::vector<int> kLastOriginalVersion = {1, 3};

// The versions of a modern row, the newest first.
void AddRowCandidates(TRegistryRoot root, const TModernRow& row,
                      std::vector<TModernCandidate>& candidates) {
  const std::string parent = std::string("\\SOFTWARE\\") + row.parent;
  const auto parent_key = CurrentRegistry().OpenKey(root, parent, false);
  if (!parent_key) return;
  StringList versions = parent_key->SubkeyNames();
  std::stable_sort(versions.begin(), versions.end(), [](const auto& a, const auto& b) {
    return VersionNumbers(a) > VersionNumbers(b);
  });
  for (const auto& version : versions) {
    if (const auto numbers = VersionNumbers(version);
        !numbers.empty() && numbers <= kLastOriginalVersion) {
      continue;
    }
    const auto key =
        CurrentRegistry().OpenKey(root, parent + "\\" + version + row.below_version, false);
    if (key) {
      candidates.push_back(
          {.home = key->ReadString(row.home_value), .runtime_lib = key->ReadString("RuntimeLib")});
    }
  }
}

std::vector<TModernCandidate> RegistryCandidates() {
  std::vector<TModernCandidate> candidates = {
      {.home = GetEnv("JAVA_HOME"), .runtime_lib = {}, .pinned = true}};
  for (const TRegistryRoot root : kModernRoots) {
    for (const auto& row : kModernRows) AddRowCandidates(root, row, candidates);
  }
  return candidates;
}

// The original rows, then JAVA_HOME and the modern rows; without a registry
// the system's own Java installations.
std::optional<TRuntimeLocation> FindJava2(TSearchPreferences preferences) {
  if (auto found = ProbeKeys(kJava2Keys, false, preferences)) return found;
  return SelectModern(CurrentRegistry().Exists() ? RegistryCandidates() : NativeCandidates(),
                      preferences);
}

std::optional<TRuntimeLocation> FindJava11(TSearchPreferences preferences) {
  if (const std::string library = SearchPathFor(LibraryFileName("javai"));
      !library.empty() && IsUsableLibrary(library, preferences)) {
    return TRuntimeLocation{
        .IsJava11 = true, .JavaHome = Parent(Parent(library)), .LibraryPath = library};
  }
  if (!preferences.jdk_required) {
    if (auto found = ProbeKeys(kJava11RuntimeKeys, true, preferences)) return found;
  }
  return ProbeKeys(kJava11KitKeys, true, preferences);
}

std::optional<TRuntimeLocation> FindMicrosoft(TSearchPreferences preferences) {
  const std::string system_dir = SystemDirectory();
  const std::string library = JoinPath(system_dir, {LibraryFileName("msjava")});
  if (!IsUsableLibrary(library, preferences)) return std::nullopt;
  return TRuntimeLocation{
      .IsJava11 = true, .IsMicrosoft = true, .JavaHome = system_dir, .LibraryPath = library};
}

// "<what> (<value>)", or "<what> (<none>)" for an empty value.
std::string Named(const std::string& what, const std::string& value, const char* none) {
  return what + " (" + (value.empty() ? none : value.c_str()) + ")";
}

}  // namespace

std::optional<TRuntimeLocation> FindRuntime(TRuntimeKind kind, TSearchPreferences preferences) {
  switch (kind) {
    case rkJava11:
      return FindJava11(preferences);
    case rkJava2:
      return FindJava2(preferences);
    case rkMicrosoft:
      return FindMicrosoft(preferences);
  }
  return std::nullopt;
}

std::string RuntimeNotFoundMessage(TRuntimeKind kind, const StringList& other_machine_libraries) {
  constexpr const char* kMessages[] = {"Java 1.1 runtime not found", "Java 2 runtime not found",
                                       "MS Java runtime not found"};
  std::string message = kMessages[kind];
  if (!other_machine_libraries.empty()) {
    message +=
        "; passed over, as built for another machine: " + Join(other_machine_libraries, ", ") +
        ". Use the build of the program for that machine";
  }
  return message;
}

StringList WhereRuntimesWereSought() {
  std::string looked_at_java_home = "Looked at ";
  looked_at_java_home += Named("JAVA_HOME", GetEnv("JAVA_HOME"), "not set") + ",";
  const std::string advice = "Install a JDK, or set JAVA_HOME to the directory of one.";
  if (!CurrentRegistry().Exists()) {
    const std::string java_on_path = Named("the java on PATH", FindProgramOnPath("java"), "none");
    return {looked_at_java_home, java_on_path + " and the Java homes in " + kNativeJvmDir + ".",
            advice};
  }
  StringList modern_parents;
  for (const auto& row : kModernRows) modern_parents.push_back(row.parent);
  const std::string modern_keys = Join(modern_parents, ", ");
  const std::string javai = LibraryFileName("javai");
  return {
      looked_at_java_home,
      "the registry keys of Java 1.1 to 1.3 below HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft and "
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\IBM,",
      "the registry keys below HKEY_LOCAL_MACHINE\\SOFTWARE, then HKEY_CURRENT_USER\\SOFTWARE: " +
          modern_keys + ",",
      javai + " on the library search path and " + LibraryFileName("msjava") +
          " in the system directory.",
      advice};
}

std::array<TRuntimeKind, 3> PreferenceOrder(bool java11_first, bool microsoft_first) {
  if (java11_first && microsoft_first) return {rkJava11, rkMicrosoft, rkJava2};
  if (java11_first) return {rkJava11, rkJava2, rkMicrosoft};
  if (microsoft_first) return {rkMicrosoft, rkJava2, rkJava11};
  return {rkJava2, rkJava11, rkMicrosoft};
}

std::string JDKToolsArchive() {
  for (const char* path : kJDKKeys) {
    const auto key = OpenMachineKey(path);
    if (!key) continue;
    return key->ValueExists("JavaHome")
               ? JoinPath(key->ReadString("JavaHome"), {"lib", "tools.jar"})
               : std::string();
  }
  return {};
}

}  // namespace tovik
