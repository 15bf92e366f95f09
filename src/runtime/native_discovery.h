// The Java 2 homes of a system without a registry, where its own packages
// and the user's settings say they are.
#pragma once

#include <string>

#include "platform/text.h"

namespace tovik {

// Candidate homes in the order they are tried: JAVA_HOME, the home of the
// java launcher found on PATH (links followed), jvm_dir/default-java, then
// every directory of jvm_dir, the newest Java version first (as its
// "release" file states; directories without one come last).
StringList CandidateJavaHomes(const std::string& jvm_dir);

// The HotSpot VM library of a home, lib/server/libjvm.so or Java 8's
// jre/lib/<arch>/server/libjvm.so; empty when the home has neither.
std::string HomeVMLibrary(const std::string& home);

// Whether the home is a JDK: it holds the compiler bin/javac (javac.exe on
// Windows).
bool HoldsCompiler(const std::string& home);

}  // namespace tovik
