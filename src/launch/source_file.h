// Running a Java source file: the class loader class compiles and runs it.
#pragma once

#include "launch/launch.h"
#include "runtime/JavaHost.h"

namespace tovik {

// The Java class that compiles and runs source-file targets, from the
// archive installed beside the launcher.
inline constexpr char kClassLoaderClassName[] = "com.quendle.tovik.TovikClassLoader";
inline constexpr char kClassLoaderArchive[] = "tovik-loader.jar";
// The system property that tells the class loader class the source file as
// the user named it, for the compiler's messages.
inline constexpr char kSourceNameProperty[] = "tovik.source.file";

// Runs a source file through the class loader class and returns the exit
// code. Raises EJavaClassNotFound when that class cannot be found.
int RunSourceFile(const std::string& source_file, const LaunchArguments& arguments,
                  TJavaHost& java);

}  // namespace tovik
