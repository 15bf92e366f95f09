// Every text the launchers show, so that they can be read and reviewed
// together.
#pragma once

#include <string>

#include "platform/text.h"

namespace tovik {

// Both Banner and Usage start with this line and the next, so the printed banner and the head of
// the usage text stay the same.
inline constexpr char kBannerLine1[] =
    "Tovik Java launcher version 0.53 (c) 2026 the Tovik developers, all rights reserved";
inline constexpr char kBannerLine2[] =
    "Tovik runs Java programs with the runtime you have - https://quendle.com/tovik";

// The banner: two lines and an empty one.
inline const StringList Banner = {kBannerLine1, kBannerLine2, ""};

// Opens with the two banner lines but not with Banner itself, so no empty line comes before the
// usage line. The options are in two groups: the launcher's own, then those of current runtimes in
// the form java takes them.
inline const StringList Usage = {
    kBannerLine1,
    kBannerLine2,
    "Usage: Tovik [-options] Classfile [arguments]",
    " Options:",
    "  -v, -verbose        turn on verbose mode",
    "  -verbosegc          print a message when garbage collection occurs",
    "  -noasync            disable asynchronous garbage collection",
    "  -noclassgc          disable garbage collection of classes",
    "  -ss<number>         set the maximum stack size for any thread",
    "  -oss<number>        set the maximum Java stack for any thread",
    "  -ms<number>         set the initial Java heap size",
    "  -mx<number>         set the maximum Java heap size",
    "  -D<name>=<value>    set a system property",
    "  -classpath <path>   add <path> to the base classpath",
    "  -verify             verify all classes when loaded",
    "  -verifyremote       verify classes loaded from the network",
    "  -noverify           do not verify any classes",
    "  -nojit              disable JIT compiler",
    "  -q, -quiet          disable Tovik status info",
    "  -1                  use Java 1.1 if available",
    "  -2                  use Java 1.2 if available",
    "  -classic            do not use Hotspot if it is available",
    "  -m                  use Microsoft VM if available",
    "  -p                  pause before exiting",
    "  --clear-cache       empty the cache of compiled sources and start-up archives",
    "  --no-archive        start without a start-up archive, and make none",
    " Options of today's Java runtimes, as java takes them:",
    "  -jar <archive>      run the archive as java -jar runs it",
    "  @<file>             read more arguments from the file",
    "  -X<option>          a VM option, passed on as it stands",
    "  --<option> <value>  such as --add-opens or --enable-preview",
    "  -ea, -da            enable or disable assertions",
    "  -javaagent:<jar>    start an agent before main",
    "  JDK_JAVA_OPTIONS    options read first from this variable",
};

inline constexpr char kUnexpectedError[] = "Unexpected Error Occurred";

// Two lines and a closing empty one. Example: ("App.class", "App") gives "Could not find file
// App.class", "will attempt to launch class App" and "".
inline StringList MissingFileNote(const std::string& file_name, const std::string& class_name) {
  return {"Could not find file " + file_name, "will attempt to launch class " + class_name, ""};
}

// Unlike MissingFileNote it has no closing empty line; name goes out as given, with no change of
// slashes.
inline StringList NoClassInArchive(const std::string& name, const std::string& archive) {
  return {"Cannot find any class named " + name, "in archive file: " + archive};
}

// Targets that name no program, in java's words where java has them.
inline std::string TargetIsADirectory(const std::string& target) {
  return "Error: " + target +
         " is a directory; name a class, a class file, an archive or a source file";
}
inline std::string MissingArchive(const std::string& archive) {
  return "Error: Unable to access jarfile " + archive;
}
// Lower-case "error:" here and in MissingSourceFile, where the other targets' texts start with
// "Error:".
inline std::string MissingSource(const std::string& source) {
  return "error: file not found: " + source;
}

// A source named with --source that is not there.
inline std::string MissingSourceFile(const std::string& source) {
  return "error: source file not found: " + source;
}

// option is the flag as typed; ("--source") gives "Error: --source requires source version".
inline std::string SourceReleaseMissing(const std::string& option) {
  return "Error: " + option + " requires source version";
}

inline std::string JarWithSource() { return "Error: Option -jar is not allowed with --source"; }

// Used inside LaunchReport and SourceLaunchReport and on its own by RuntimeLine in report.cpp, so
// those places name the runtime alike.
inline std::string RuntimeInUse(const std::string& vm, const std::string& home) {
  return "using the " + vm + " in: " + home;
}

// The status report; dotted_name has '.' for '/'.
inline StringList LaunchReport(const std::string& dotted_name, const std::string& vm,
                               const std::string& home, const std::string& class_path) {
  // Class, runtime, class path, then an empty line; WithArchiveLine in report.cpp inserts the
  // start-up archive line before that empty line, so it must stay last.
  return {"launching class " + dotted_name, RuntimeInUse(vm, home), "with classpath: " + class_path,
          ""};
}

// The status report of a source file: the runtime that compiles it, or
// compiled the classes the cache holds for it.
inline StringList SourceLaunchReport(const std::string& source, const std::string& vm,
                                     const std::string& home, const std::string& class_path,
                                     bool cached) {
  // Five lines, of which only the third depends on cached; the empty last line again closes the
  // report and is where the archive line goes.
  return {"launching source " + source, RuntimeInUse(vm, home),
          cached ? "running the classes it compiled before, from the cache"
                 : "compiling it with that runtime's compiler",
          "with classpath: " + class_path, ""};
}

// Example: ("A.class", 11, 55, "x") gives "A.class needs Java 11 or later (class file version 55);
// installed: x"; both numbers go through std::to_string, with no padding.
inline std::string NeedsNewerJava(const std::string& file_name, int release, int class_version,
                                  const std::string& installed) {
  return file_name + " needs Java " + std::to_string(release) + " or later (class file version " +
         std::to_string(class_version) + "); installed: " + installed;
}

inline std::string ManifestClassMissing(const std::string& main_class, const std::string& archive) {
  return "The manifest's Main-Class " + main_class + " is not in " + archive;
}

// A list of one line, so that ReportClassNotLoaded can append the VM's reason as a line of its
// own.
inline StringList ClassNotFound(const std::string& dotted_name) {
  return {"Class " + dotted_name + " not found."};
}

// Three lines, with class_name shown as passed, while ClassNotFound takes a dotted name from its
// caller.
inline StringList ClassNotLoaded(const std::string& class_name, const std::string& file_name) {
  return {"Class " + class_name, "in file " + file_name + " cannot be loaded.",
          "Probably a superclass or interface cannot be found."};
}

// has_console picks the third line: with a console the window is closed by Ctrl-C there, without
// one the text names another way.
inline StringList AppletNotice(bool has_console) {
  return {"no main method specified", "Running applet in Standalone Frame.",
          has_console ? "Close the window via Ctrl-C in the console"
                      : "Use Task Manager to close window."};
}

inline StringList NeitherAppletNorMain(const std::string& dotted_name) {
  return {"Class " + dotted_name + " is not an applet and has no",
          "public static void main(String[] args) method defined."};
}

// The first line of the box that tells of a failed program: the program as
// its target names it, and its exit code.
inline std::string ProgramEnded(const std::string& program, int code) {
  // Example: ("App", 3) gives "App ended with exit code 3"; a negative code keeps its minus sign.
  return program + " ended with exit code " + std::to_string(code);
}

inline std::string SourceCacheCleared(const std::string& dir) {
  return "Emptied the source cache: " + dir;
}

// One line for each path that TSourceCache::Clear returns as not removed.
inline std::string SourceCacheEntryKept(const std::string& entry) {
  return "Could not remove " + entry + ": a running program may hold it open";
}

inline std::string SourceCacheNotCleared(const std::string& dir) {
  return "Could not empty the source cache: " + dir;
}

// The status report's line when the program starts from its archive, or
// one is made as it ends.
inline std::string StartupArchiveUsed(const std::string& archive) {
  // One of this and StartupArchiveMade, or neither, is chosen by WithArchiveLine in report.cpp
  // from the archive plan's step.
  return "starting from the start-up archive: " + archive;
}

inline std::string StartupArchiveMade(const std::string& archive) {
  return "making a start-up archive for the next launch: " + archive;
}

inline StringList CachedClassesNotRun(const std::string& class_name) {
  return {"Class " + class_name + " could not be run from the source cache;",
          "the next run compiles its source again."};
}

}  // namespace tovik
