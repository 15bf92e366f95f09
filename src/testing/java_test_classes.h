// The Java classes of tests/fixtures/java for tests that run Java on the
// machine's own runtime.
#pragma once

#include <string>

#include "jni/jni.h"
#include "runtime/JavaRuntime.h"

namespace tovik {

// The machine's own runtime, chosen once for the test process (the VM it
// creates is the process's one), with the test classes on its class path.
TJavaRuntime& JavaTestRuntime();

// Compiles the classes with the test runtime's javac into a temporary
// directory (kept for later test processes while the sources are unchanged)
// and puts that directory on the runtime's class path, with AWT headless.
// Must come before the VM is created (the first Java call). Returns the
// directory; raises when javac fails.
const std::string& UseJavaTestClasses();

// Why the tests that run Java skip in the Windows build: it runs under Wine,
// whose prefix holds no Java runtime.
inline constexpr char kNoJavaUnderWine[] =
    "runs Java on the machine's own runtime; the Windows build's Wine has none";

// The text of a Java string.
std::string JavaText(jobject string);

}  // namespace tovik
