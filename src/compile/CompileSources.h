// The compile step: the report of what is about to be compiled, and the
// compilation of the queue by the Jikes engine or by the JDK's compiler in a
// VM of this process.
#pragma once

#include "compile/CompileOptions.h"
#include "compile/JikesEngine.h"
#include "compile/SortedFileList.h"
#include "runtime/JavaHost.h"

namespace tovik {

// Heap limits of the VM that runs the JDK compiler; "-J" options may
// change them.
inline constexpr std::int32_t kCompilerMinHeapSize = 16 * 1024 * 1024;
inline constexpr std::int32_t kCompilerMaxHeapSize = 32 * 1024 * 1024;

// Reports the queue (in verbose mode with the class path) and compiles it,
// with the engine when jikes_main is set, else with the JDK compiler, and
// returns the compiler's exit code. A JDK compiler that ends through
// System.exit ends the process there, with its status. Raises the runtime's
// errors, among them EJavaClassNotFound when the VM holds no compiler class.
int CompileSources(CompileArguments& arguments, const TSortedFileList& queue,
                   JikesMainFunction jikes_main, TJavaHost& java);

}  // namespace tovik
