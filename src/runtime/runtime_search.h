// Where the installed Java runtimes are: the registry keys that name them,
// the library search path, the system directory, and on a system without a
// registry the homes of its own Java installations. Nothing is loaded here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"

namespace tovik {

enum TRuntimeKind : std::uint8_t { rkJava11, rkJava2, rkMicrosoft };

struct TRuntimeLocation {
  // Speaks the JNI 1.1 start-up protocol (Java 1.1 and the Microsoft VM).
  bool IsJava11 = false;
  bool IsHotspot = false;
  bool IsMicrosoft = false;
  // A runtime the original tools never knew (Java 9 and later, found by the
  // native discovery or the modern registry rows): the tools treat it as
  // today's java launcher does.
  bool IsModern = false;
  std::string JavaHome;  // no trailing delimiter
  std::string LibraryPath;
  // A modern runtime's Java feature release, from its "release" file (9, the
  // oldest, when it has none); 0 for the others.
  int FeatureRelease = 0;
};

// What a search passed over, so that "not found" can say why.
struct TSearchNotes {
  // VM libraries built for another machine than this program's, as
  // "<path> (<machine>)".
  StringList other_machine_libraries;
  // JAVA_HOME, when it names a directory that holds no VM library.
  std::string unusable_java_home;
  // Modern runtimes older than the release asked for, in search order.
  std::vector<TRuntimeLocation> too_old;
};

// How the search reads the user's preferences.
struct TSearchPreferences {
  bool classic_only = false;  // never switch to the Hotspot VM
  bool jdk_required = false;  // only installations that hold the JDK's compiler
  // The oldest Java feature release the program can run on (0: any). Older
  // modern runtimes are passed over, except that a runtime JAVA_HOME names
  // is the only modern one considered: too old, and none is found.
  int min_release = 0;
  TSearchNotes* notes = nullptr;  // filled when set
};

// The installation of the kind, or none when it is not installed.
std::optional<TRuntimeLocation> FindRuntime(TRuntimeKind kind, TSearchPreferences preferences);

// "Java 2 runtime not found" (and the like for the other kinds), followed by
// the libraries the search passed over as built for another machine, so that
// the user knows to run the build of the suite that can load them.
std::string RuntimeNotFoundMessage(TRuntimeKind kind, const StringList& other_machine_libraries);

// Where the searches of all kinds looked and what the user can do, as the
// lines that follow "... runtime not found" when no kind was found at all.
StringList WhereRuntimesWereSought();

// The kinds tried in turn for the process's runtime. With both preferences
// set (the launcher's "-m" sets both) the two kinds that speak JNI 1.1 come
// first, Java 1.1 before Microsoft, and Java 2 is still tried last.
std::array<TRuntimeKind, 3> PreferenceOrder(bool java11_first, bool microsoft_first);

// The JDK compiler archive (lib/tools.jar) of the JDK 1.3 or 1.2 that the
// registry names, without checking that it exists; empty when none is named.
std::string JDKToolsArchive();

}  // namespace tovik
