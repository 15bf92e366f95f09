// The compile step: the report of what is about to be compiled, and the
// compilation of the queue by the Jikes engine or by the JDK's compiler in a
// VM of this process, followed by the sources of the tree that a change of
// API breaks.
#pragma once

#include <functional>

#include "common/exit.h"
#include "compile/build_state.h"
#include "compile/class_tree.h"
#include "compile/compile_options.h"
#include "compile/java_compiler.h"
#include "compile/jikes_engine.h"
#include "compile/sorted_file_list.h"
#include "runtime/java_host.h"

namespace tovik {

// Heap limits of the VM that runs the JDK compiler on the original
// runtimes; "-J" options may change them.
inline constexpr std::int32_t kCompilerMinHeapSize = 16 * 1024 * 1024;
inline constexpr std::int32_t kCompilerMaxHeapSize = 32 * 1024 * 1024;

// How many times one run compiles at most: the queue, then the sources that
// the changes of each compile concern.
inline constexpr int kMaxCompileRounds = 64;

// The compilers a run may use: the engine's entry (null without one) and the
// JDK compiler's returning entry.
struct TCompilers {
  JikesMainFunction Jikes = nullptr;
  JavacCompileFunction Javac = CallJavacCompile;
};

// The sources that use a class of the deleted sources, whose class files it
// deletes first (TBuildState::RemoveClassFiles): compiled again, they fail
// as a full compile does where they still need what is gone.
TSortedFileList RemoveDeletedSources(const StringList& deleted, TClassTree& classes,
                                     TBuildState& state);

// Reports the queue (in verbose mode with the class path) and compiles it,
// with the engine when compilers.Jikes is set, else with the JDK compiler.
// A queued source that is gone by then is left out with a warning. When
// that succeeds and changed the API of a class (class_tree.h) from the one
// recorded, the sources of the tree that the change concerns are compiled
// as well, again until a compile changes nothing more or fails. When every
// compile succeeded, the state records what was compiled and forgets the
// deleted sources. Returns how the run ends: with the last compile's
// status, and the pause the arguments ask for when the compile failed in
// the VM or through the engine. A JDK compiler that ends through
// System.exit ends the process there, with its status. Raises the
// runtime's errors, among them EJavaClassNotFound when the VM holds no
// compiler class.
TExitStatus CompileSources(TCompileArguments& arguments, const TSortedFileList& queue,
                           const StringList& deleted, TClassTree& classes, TBuildState& state,
                           const TCompilers& compilers, TJavaHost& java);

}  // namespace tovik
