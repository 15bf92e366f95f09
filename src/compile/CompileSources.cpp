#include "compile/CompileSources.h"

#include "jni/JavaEnv.h"
#include "launch/TovikGlobals.h"
#include "platform/console.h"
#include "runtime/JavaRuntime.h"

namespace tovik {

namespace {

// The JDK compiler's classes, the older first: current JDKs hold only the
// second.
constexpr const char* kJavaCompilerClasses[] = {"sun.tools.javac.Main", "com.sun.tools.javac.Main"};

void ReportQueue(const TSortedFileList& queue, bool verbose, TJavaRuntime& runtime) {
  if (verbose) {
    for (const auto& source : queue) WriteLine("Queueing: " + source);
    WriteLine("");
    WriteLine("Using Classpath: " + runtime.GetClassPath());
    WriteLine("");
  }
  WriteLine("Compiling " + std::to_string(queue.size()) + " file(s)");
}

// The engine gets the class path as an option, then the "+" options and the
// sources.
[[noreturn]] void CompileWithEngine(CompileArguments& arguments, const TSortedFileList& queue,
                                    JikesMainFunction jikes_main, TJavaRuntime& runtime) {
  StringList& options = arguments.CompilerOptions;
  options.insert(options.end(), {"-classpath", runtime.GetClassPath()});
  PrintJikesCredit();
  options.insert(options.end(), arguments.EngineOptions.begin(), arguments.EngineOptions.end());
  options.insert(options.end(), queue.begin(), queue.end());
  const TArgumentVector vector = BuildArgumentVector(options);
  ExitProgram(jikes_main(vector.Count(), vector.Data()));
}

// Runs the first compiler class the VM has. The JNI layer clears the error
// of a failed lookup before the next call.
bool RunJavaCompiler(TJavaRuntime& runtime, const StringList& options) {
  for (std::size_t i = 0;; ++i) {
    try {
      return runtime.RunMain(kJavaCompilerClasses[i], options);
    } catch (const EJavaClassNotFound&) {
      if (i + 1 == std::size(kJavaCompilerClasses)) throw;
    }
  }
}

// The compiler finds its classes on the class path the VM is created with,
// so it gets no class path option. A compiler that ends through
// System.exit ends the process with its status there.
void CompileWithJDK(CompileArguments& arguments, const TSortedFileList& queue,
                    TJavaRuntime& runtime) {
  runtime.VMOptions().SetMinHeapSize(kCompilerMinHeapSize);
  runtime.VMOptions().SetMaxHeapSize(kCompilerMaxHeapSize);
  runtime.SetExitHook(ExitProgram);
  runtime.ProcessVMOptions(arguments.VmOptions);
  StringList& options = arguments.CompilerOptions;
  options.insert(options.end(), queue.begin(), queue.end());
  const bool completed = RunJavaCompiler(runtime, options);
  runtime.WaitForVM();
  // The compiler threw out of main (the VM has printed why): the compile
  // failed.
  if (!completed) ExitProgram(1);
}

}  // namespace

void CompileSources(CompileArguments& arguments, const TSortedFileList& queue,
                    JikesMainFunction jikes_main, TJavaRuntime& runtime) {
  ReportQueue(queue, arguments.Verbose, runtime);
  if (jikes_main != nullptr && !arguments.NoJikes) {
    CompileWithEngine(arguments, queue, jikes_main, runtime);
  }
  CompileWithJDK(arguments, queue, runtime);
}

}  // namespace tovik
