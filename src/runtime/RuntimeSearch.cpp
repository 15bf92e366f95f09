/*
 * Locates an installed Java virtual machine of one of three kinds and reports its home, VM library
 * and flags as a TRuntimeLocation. FindRuntime dispatches on the kind, and PreferenceOrder gives
 * callers the order in which to try the kinds. Registry keys under the local machine root are
 * probed in their listed order, and the first key that opens and names an existing library wins.
 * Where no registry exists, Java 2 runtimes are looked for under /usr/lib/jvm instead.
 * JDKToolsArchive reads the development-kit keys to find the tools archive's path.
 */
#include "runtime/RuntimeSearch.h"

#include <initializer_list>
#include <string_view>

#include "platform/file_system.h"
#include "platform/module.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "runtime/NativeDiscovery.h"

namespace tovik {

namespace {

// Registry keys under HKEY_LOCAL_MACHINE, searched in three groups.
constexpr const char* kJava11RuntimeKeys[] = {
    "\\SOFTWARE\\JavaSoft\\Java Plug-in\\1.1",
    "\\SOFTWARE\\IBM\\IBM WIN32 Runtime Environment, Java(TM) Edition",
    "\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.1",
};
// Tried after the runtime keys, and these are the only 1.1 keys tried when a development kit is
// required.
constexpr const char* kJava11KitKeys[] = {
    "\\SOFTWARE\\IBM\\IBM WIN32 Developer Kit, Java(TM) Tech. Edition\\1.1.8",
    "\\SOFTWARE\\IBM\\IBM WIN32 Developer Kit, Java(TM) Edition\\1.1.7",
    "\\SOFTWARE\\JavaSoft\\Java Development Kit\\1.1",
    "\\SOFTWARE\\JavaSoft\\Java Runtime\\1.1.6",
};
// Newer releases come first, so a 1.3 installation is chosen over a 1.2 one when both are
// registered.
constexpr const char* kJava2Keys[] = {
    "\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.3",
    "\\SOFTWARE\\JavaSoft\\Java Plug-in\\1.3",
    "\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.2",
    "\\SOFTWARE\\JavaSoft\\Java Plug-in\\1.2",
};
// Read only by JDKToolsArchive, not by the runtime search.
constexpr const char* kJDKKeys[] = {
    "\\SOFTWARE\\JavaSoft\\Java Development Kit\\1.3",
    "\\SOFTWARE\\JavaSoft\\Java Development Kit\\1.2",
};

// Scanned for Java homes only when the machine has no registry.
constexpr const char* kNativeJvmDir = "/usr/lib/jvm";

std::string Parent(const std::string& path) { return ExtractFileDir(path); }

std::unique_ptr<RegistryKey> OpenMachineKey(const char* path) {
  return CurrentRegistry().OpenKey(RegistryRoot::kLocalMachine, path, false);
}

// A key naming its VM library ("RuntimeLib"), the Java 2 form.
std::optional<TRuntimeLocation> ReadLibraryKey(const RegistryKey& key,
                                               TSearchPreferences preferences) {
  const std::string jvm = LibraryFileName("jvm");
  std::string library = key.ReadString("RuntimeLib");
  // Without a RuntimeLib value the classic library is assumed, at <JavaHome>/bin/classic/<jvm
  // library name>.
  if (library.empty()) library = JoinPath(key.ReadString("JavaHome"), {"bin", "classic", jvm});
  if (!FileExists(library)) return std::nullopt;
  TRuntimeLocation found;
  // The classic library sits in bin/classic; the Hotspot one, when it is
  // installed too, in bin/hotspot.
  const std::string hotspot = JoinPath(Parent(Parent(library)), {"hotspot", jvm});
  if (!preferences.classic_only && FileExists(hotspot)) {
    library = hotspot;
    found.IsHotspot = true;
  }
  found.LibraryPath = library;
  // Without a JavaHome value the home is three levels above the library, which is the same <home>
  // whether the classic or the bin/hotspot library was chosen.
  found.JavaHome =
      key.ValueExists("JavaHome") ? key.ReadString("JavaHome") : Parent(Parent(Parent(library)));
  return found;
}

// A key naming the home only, the Java 1.1 form.
std::optional<TRuntimeLocation> ReadHomeKey(const RegistryKey& key) {
  // The first of these values that is present decides: if its library is missing, the key yields
  // nothing, and the later names are not tried.
  for (const char* name : {"JavaHome", "Home", "java_home"}) {
    if (!key.ValueExists(name)) continue;
    std::string home = key.ReadString(name);
    // One trailing delimiter is dropped so that the stored home has none.
    if (!home.empty() && home.back() == PathDelimiter()) home.pop_back();
    const std::string library = JoinPath(home, {"bin", LibraryFileName("javai")});
    if (!FileExists(library)) return std::nullopt;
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
  auto found =
      key->ValueExists("RuntimeLib") ? ReadLibraryKey(*key, preferences) : ReadHomeKey(*key);
  // The flag comes from the key's group, not from which reader ran.
  if (found) found->IsJava11 = is_java11;
  return found;
}

template <std::size_t N>
std::optional<TRuntimeLocation> ProbeKeys(const char* const (&paths)[N], bool is_java11,
                                          TSearchPreferences preferences) {
  // Keys are tried in array order; a key that is absent or names no existing library falls through
  // to the next one.
  for (const char* path : paths) {
    if (auto found = ProbeKey(path, is_java11, preferences)) return found;
  }
  return std::nullopt;
}

std::optional<TRuntimeLocation> FindNativeJava2(TSearchPreferences preferences) {
  // The first candidate home with a VM library wins, provided it also holds a compiler when
  // jdk_required is set; such a runtime is always marked IsHotspot and IsModern.
  for (const auto& home : CandidateJavaHomes(kNativeJvmDir)) {
    const std::string library = HomeVMLibrary(home);
    if (library.empty() || (preferences.jdk_required && !HoldsCompiler(home))) continue;
    return TRuntimeLocation{.IsHotspot = true,
                            .IsModern = true,
                            .JavaHome = ExcludeTrailingDelimiter(home),
                            .LibraryPath = library};
  }
  return std::nullopt;
}

std::optional<TRuntimeLocation> FindJava2(TSearchPreferences preferences) {
  if (auto found = ProbeKeys(kJava2Keys, false, preferences)) return found;
  // The native scan runs only where the registry is absent, so on a registry machine a miss in the
  // keys ends the search; jdk_required is not checked for registry keys.
  if (!CurrentRegistry().Exists()) return FindNativeJava2(preferences);
  return std::nullopt;
}

std::optional<TRuntimeLocation> FindJava11(TSearchPreferences preferences) {
  // A javai library on the search path takes precedence over every registry key; its home lies two
  // levels up, so <home>/bin/<javai> gives <home>.
  if (const std::string library = SearchPathFor(LibraryFileName("javai")); !library.empty()) {
    return TRuntimeLocation{
        .IsJava11 = true, .JavaHome = Parent(Parent(library)), .LibraryPath = library};
  }
  // Runtime-only installations are skipped when a development kit is required.
  if (!preferences.jdk_required) {
    if (auto found = ProbeKeys(kJava11RuntimeKeys, true, preferences)) return found;
  }
  return ProbeKeys(kJava11KitKeys, true, preferences);
}

std::optional<TRuntimeLocation> FindMicrosoft() {
  // The system directory serves as both the reported home and the library's directory.
  const std::string system_dir = SystemDirectory();
  const std::string library = JoinPath(system_dir, {LibraryFileName("msjava")});
  if (!FileExists(library)) return std::nullopt;
  return TRuntimeLocation{
      .IsJava11 = true, .IsMicrosoft = true, .JavaHome = system_dir, .LibraryPath = library};
}

}  // namespace

std::optional<TRuntimeLocation> FindRuntime(TRuntimeKind kind, TSearchPreferences preferences) {
  switch (kind) {
    case rkJava11:
      return FindJava11(preferences);
    case rkJava2:
      return FindJava2(preferences);
    case rkMicrosoft:
      return FindMicrosoft();
  }
  // Reached only for a kind value outside the three cases.
  return std::nullopt;
}

// Java 2 leads unless a flag puts another kind first; with both flags set the order is rkJava11,
// rkMicrosoft, then rkJava2.
std::array<TRuntimeKind, 3> PreferenceOrder(bool java11_first, bool microsoft_first) {
  if (java11_first && microsoft_first) return {rkJava11, rkMicrosoft, rkJava2};
  if (java11_first) return {rkJava11, rkJava2, rkMicrosoft};
  if (microsoft_first) return {rkMicrosoft, rkJava2, rkJava11};
  return {rkJava2, rkJava11, rkMicrosoft};
}

std::string JDKToolsArchive() {
  // The first kit key that opens decides: without a JavaHome value the result is empty, and the
  // next key is not tried. The returned path is not checked for existence, and an empty result
  // also means no key opened.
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
