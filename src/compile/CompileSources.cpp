#include "compile/CompileSources.h"

#include "compile/CompileTexts.h"
#include "jni/JavaEnv.h"
#include "launch/TovikGlobals.h"
#include "platform/console.h"

namespace tovik {

namespace {

// The JDK compiler's classes, the older first: current JDKs hold only the
// second.
constexpr const char* kJavaCompilerClasses[] = {"sun.tools.javac.Main", "com.sun.tools.javac.Main"};

void ReportQueue(const TSortedFileList& queue, bool verbose, TJavaHost& java) {
  if (verbose) {
    for (const auto& source : queue) WriteLine(Queueing(source));
    WriteLines({"", UsingClassPath(java.GetClassPath()), ""});
  }
  WriteLine(Compiling(queue.size()));
}

// The engine gets the class path as an option, then the "+" options and the
// sources.
int CompileWithEngine(CompileArguments& arguments, const TSortedFileList& queue,
                      JikesMainFunction jikes_main, TJavaHost& java) {
  StringList& options = arguments.CompilerOptions;
  options.insert(options.end(), {"-classpath", java.GetClassPath()});
  PrintJikesCredit();
  options.insert(options.end(), arguments.EngineOptions.begin(), arguments.EngineOptions.end());
  options.insert(options.end(), queue.begin(), queue.end());
  const TArgumentVector vector = BuildArgumentVector(options);
  return jikes_main(vector.Count(), vector.Data());
}

// Runs the first compiler class the VM has. The JNI layer clears the error
// of a failed lookup before the next call.
bool RunJavaCompiler(TJavaHost& java, const StringList& options) {
  for (std::size_t i = 0;; ++i) {
    try {
      return java.RunMain(kJavaCompilerClasses[i], options);
    } catch (const EJavaClassNotFound&) {
      if (i + 1 == std::size(kJavaCompilerClasses)) throw;
    }
  }
}

// The compiler finds its classes on the class path the VM is created with,
// so it gets no class path option. A compiler that threw out of main (the
// VM has printed why) failed the compile; one whose main returned ends the
// run as the program's own end does, without the pause.
int CompileWithJDK(CompileArguments& arguments, const TSortedFileList& queue, TJavaHost& java) {
  java.VMOptions().SetMinHeapSize(kCompilerMinHeapSize);
  java.VMOptions().SetMaxHeapSize(kCompilerMaxHeapSize);
  java.SetExitHook(ExitProgram);
  java.ProcessVMOptions(arguments.VmOptions);
  StringList& options = arguments.CompilerOptions;
  options.insert(options.end(), queue.begin(), queue.end());
  const bool completed = RunJavaCompiler(java, options);
  java.WaitForVM();
  if (!completed) return 1;
  SetPauseOnExit(false);
  return 0;
}

}  // namespace

int CompileSources(CompileArguments& arguments, const TSortedFileList& queue,
                   JikesMainFunction jikes_main, TJavaHost& java) {
  ReportQueue(queue, arguments.Verbose, java);
  if (jikes_main != nullptr && !arguments.NoJikes) {
    return CompileWithEngine(arguments, queue, jikes_main, java);
  }
  return CompileWithJDK(arguments, queue, java);
}

}  // namespace tovik
