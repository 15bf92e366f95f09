// Running a Java source file: classes compiled before come from the per-user
// cache and run as a class file runs; otherwise the class loader class
// compiles and runs the source, and fills the cache.
#pragma once

#include "launch/launch.h"
#include "runtime/java_host.h"

namespace tovik {

// The Java class that compiles and runs source-file targets, from the
// archive installed beside the launcher.
inline constexpr char kClassLoaderClassName[] = "com.quendle.tovik.TovikClassLoader";
inline constexpr char kClassLoaderArchive[] = "tovik-loader.jar";
// The system properties that tell the class loader class the source file as
// the user named it (for the compiler's messages), the options for the
// compiler (separated by blanks), the cache entry to write and the runtime
// and key to record in it. It removes them before the program runs.
inline constexpr char kSourceNameProperty[] = "tovik.source.file";
inline constexpr char kCompilerOptionsProperty[] = "tovik.compiler.options";
inline constexpr char kCacheEntryProperty[] = "tovik.cache.entry";
inline constexpr char kCacheRuntimeProperty[] = "tovik.cache.runtime";
inline constexpr char kCacheKeyProperty[] = "tovik.cache.key";

// Runs a source file and returns the exit code; with report, the status
// report comes first. Raises EJavaClassNotFound when the source is not in
// the cache and the class loader class cannot be found.
int RunSourceFile(const std::string& source_file, const TLaunchArguments& arguments,
                  TJavaHost& java, bool report);

// Empties the user's source cache; says so unless quiet. Returns the exit
// code: 1 when something could not be removed, after naming each entry that
// is left (the others are removed).
int ClearSourceCache(bool quiet);

}  // namespace tovik
