// The compile step: the report of what is about to be compiled, and the
// compilation of the queue by the Jikes engine or by the JDK's compiler in a
// VM of this process.
#pragma once

#include "compile/CompileOptions.h"
#include "compile/JikesEngine.h"
#include "compile/SortedFileList.h"

namespace tovik {

class TJavaRuntime;

// Heap limits of the VM that runs the JDK compiler; "-J" options may
// change them.
inline constexpr std::int32_t kCompilerMinHeapSize = 16 * 1024 * 1024;
inline constexpr std::int32_t kCompilerMaxHeapSize = 32 * 1024 * 1024;

// Reports the queue (in verbose mode with the class path) and compiles it:
// with the engine when jikes_main is set, ending the process with its
// result; else with the JDK compiler, whose exit ends the process with the
// compiler's status. Returns only when the compiler's main returns without
// ending the VM. Raises the runtime's errors, among them EJavaClassNotFound
// when the VM holds no compiler class.
void CompileSources(CompileArguments& arguments, const TSortedFileList& queue,
                    JikesMainFunction jikes_main, TJavaRuntime& runtime);

}  // namespace tovik
