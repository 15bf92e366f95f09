// A program's start-up archive on a runtime that can make one (13 and
// later): recorded on the program's second launch with the same runtime,
// class path, main class and VM options, and mapped on every launch after.
// Where the system can leave a job running, the recording launch writes what
// the program loaded, and a job of its own at the lowest priority assembles
// the archive from it after the launch; from 25 on, that archive is an
// ahead-of-time cache, which also holds the classes linked. A run is never
// worse for it: a program that fails or ends at once gets no archive, one
// that the VM does not map is dropped, and so is one that takes the place of
// the runtime's own archive once a launch has taken another path through
// the program than the recorded one; the VM's lines about archives are not
// shown, and archives are never turned off.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/startup_archive_cache.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "runtime/java_host.h"

namespace tovik {

// Start-up archives are off while this variable is set to anything.
inline constexpr char kNoArchiveVariable[] = "TOVIK_NO_ARCHIVE";
// What the archives may take in the cache together.
inline constexpr std::int64_t kArchiveSizeLimit = 1LL << 30;

// The class path the VM starts with, so that it can archive the classes it
// loads, and the entries the system class loader searches after those once
// the VM runs, in the same order.
struct TArchiveClassPath {
  StringList start;
  StringList deferred;
};

// Splits the class path for an archive. The VM refuses to archive, and ends
// the process, when a class came from a directory that is not empty or from
// an entry after one: the first such directory and every entry after it are
// deferred. When that leaves nothing to start with, the VM starts with
// no_classes, a path where nothing is (with no class path at all, it would
// search the current directory); none when something is there.
std::optional<TArchiveClassPath> ArchiveClassPath(const StringList& class_path,
                                                  const std::string& no_classes);

// How the runtime makes the program's archive. kDynamic: the VM writes the
// classes it loaded, above its default archive, as it exits. kStatic: the
// launch writes the list of the classes it loaded, and a job assembles from
// it an archive that takes the default one's place, a smaller one that the
// VM maps and relocates sooner. kAotCache: the same, for an ahead-of-time
// cache, which also holds the classes linked.
enum class TArchiveKind { kDynamic, kStatic, kAotCache };

// The kind of archive of a launch on the runtime in java_home, of the
// release, with the VM options. An archive is assembled after the launch
// where a job can do it and the runtime's launcher is there to run it; an
// agent, which the job would start again, keeps the dynamic archive, and
// an -XX option keeps a program off the ahead-of-time cache.
TArchiveKind KindOfArchive(const std::string& java_home, int release, const StringList& options);

// What a launch is to its archive: the program, which names the archive's
// place, and the key the archive must have been made with.
struct TArchiveIdentity {
  std::string program;  // the runtime's home, the class path, the options, the main class
  std::string key;      // also the runtime's release and VM library, the archives' stamps
};

// The identity of a launch of the main class on the runtime in java_home,
// whose VM library has the stamp, with the class path and VM options, for
// an archive of the kind; none when the options leave archives to the user.
std::optional<TArchiveIdentity> ArchiveIdentity(const std::string& java_home,
                                                const TFileStamp& library,
                                                const StringList& class_path, StringList options,
                                                const std::string& main_class, TArchiveKind kind);

// Sets up the archive of the program about to run, before its VM is created,
// and what ends it as the process ends. Returns what the launch does.
TArchivePlan PrepareStartupArchive(TJavaHost& java, const std::string& main_class);

// Removes every start-up archive; says so unless quiet. Returns the exit
// code: 1 when something could not be removed.
int ClearStartupArchives(bool quiet);

}  // namespace tovik
