// The compile utility tovikc: recompiles the Java sources whose class files
// are missing or older, in its own process. This is its driver: the banner,
// the usage text, the order of a run and its exit codes.
#pragma once

#include "common/exit.h"
#include "compile/java_compiler.h"
#include "compile/jikes_engine.h"
#include "platform/exception.h"
#include "platform/text.h"
#include "runtime/java_host.h"

namespace tovik {

void PrintBanner();
// The usage text, with the running program's name; its last line has no
// line end.
void PrintUsage();

// One run from the command line on the Java runtime, with the engine that
// load_engine finds (null without one) or else the JDK compiler, whose
// returning entry javac calls; returns how the run ends. A file argument that
// names nothing makes it 1 once the others are compiled. The pause is the
// one the arguments ask for, but after a compile that succeeded or that the
// returning entry made.
TExitStatus CompileMain(const StringList& arguments, TJavaHost& java,
                        JikesMainFunction (*load_engine)(),
                        JavacCompileFunction javac = CallJavacCompile);

// What the compile utility's top level shows for an exception that escaped
// CompileMain, and how the run ends then. It does not pause: the
// message is the whole report.
TExitStatus ReportCompileFailure(const Exception& error);

}  // namespace tovik
