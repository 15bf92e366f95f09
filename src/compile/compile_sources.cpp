#include "compile/compile_sources.h"

#include <functional>

#include "common/exit.h"
#include "compile/class_tree.h"
#include "compile/compile_texts.h"
#include "jni/JUtils.h"
#include "jni/java_env.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "runtime/vm_options.h"

namespace tovik {

namespace {

// The JDK compiler's classes, the older first: current JDKs hold only the
// second.
constexpr char kOldJavaCompiler[] = "sun.tools.javac.Main";
constexpr char kJavaCompiler[] = "com.sun.tools.javac.Main";

void ReportQueue(const TSortedFileList& queue, bool verbose, TJavaHost& java) {
  if (verbose) {
    for (const auto& source : queue) WriteLine(Queueing(source));
    WriteLines({"", UsingClassPath(java.GetClassPath()), ""});
  }
  WriteLine(Compiling(queue.size()));
}

void ReportDependents(const TApiChanges& changes, const TSortedFileList& dependents, bool verbose) {
  if (verbose) {
    for (const auto& name : changes.Changed) WriteLine(ApiChanged(SlashesToDots(name)));
    for (const auto& source : dependents) WriteLine(Queueing(source));
  }
  WriteLine(CompilingDependents(dependents.size()));
}

StringList WithSources(StringList options, const TSortedFileList& sources) {
  options.insert(options.end(), sources.begin(), sources.end());
  return options;
}

// One compile of some sources; returns the compiler's status.
using TCompileRound = std::function<int(const TSortedFileList& sources)>;

// The engine gets the class path as an option, then the "+" options and the
// sources.
TCompileRound EngineRound(const TCompileArguments& arguments, JikesMainFunction jikes_main,
                          TJavaHost& java) {
  StringList options = arguments.CompilerOptions;
  options.insert(options.end(), {"-classpath", java.GetClassPath()});
  options.insert(options.end(), arguments.EngineOptions.begin(), arguments.EngineOptions.end());
  PrintJikesCredit();
  return [options, jikes_main](const TSortedFileList& sources) {
    const TArgumentVector vector = BuildArgumentVector(WithSources(options, sources));
    return jikes_main(vector.Count(), vector.Data());
  };
}

// The JDK compiler in the VM: the old compiler's main where the VM has it
// (it ends the VM, or returns), else the current compiler's compile, which
// returns its status so that the VM can compile again. The compiler finds
// its classes on the class path the VM is created with, so it gets no
// class path option.
class TJdkRoute {
 public:
  TJdkRoute(const TCompileArguments& arguments, JavacCompileFunction javac, TJavaHost& java)
      : options_(arguments.CompilerOptions), javac_(javac), java_(java) {
    // The original runtimes get the heap they were given; a runtime of
    // today its own default, which today's sources and trees need.
    if (!java.IsModern()) {
      java.VMOptions().SetMinHeapSize(kCompilerMinHeapSize);
      java.VMOptions().SetMaxHeapSize(kCompilerMaxHeapSize);
    } else {
      java.ProcessVMOptions({kShortRunVMOption});
    }
    java.SetExitHook(ExitProgram);
    java.ProcessVMOptions(arguments.VmOptions);
  }

  int Compile(const TSortedFileList& sources) {
    const StringList arguments = WithSources(options_, sources);
    if (kind_ == TKind::kUnknown || kind_ == TKind::kOldMain) {
      try {
        const bool completed = java_.RunMain(kOldJavaCompiler, arguments);
        kind_ = TKind::kOldMain;
        return completed ? 0 : 1;
      } catch (const EJavaClassNotFound&) {
        if (kind_ == TKind::kOldMain) throw;
      }
    }
    if (kind_ == TKind::kUnknown || kind_ == TKind::kCompile) {
      try {
        const int status = javac_(kJavaCompiler, arguments);
        kind_ = TKind::kCompile;
        return status;
      } catch (const EJavaMethodNotFound&) {
        // A compiler class without the returning entry: its main.
      }
    }
    kind_ = TKind::kMain;
    return java_.RunMain(kJavaCompiler, arguments) ? 0 : 1;
  }

  // Waits for the VM. A compiler whose main returned ends the run as the
  // program's own end does, without the pause; one that threw out of main
  // (the VM has printed why) failed the compile. The returning entry ends
  // the run as the compiler's own exit from a Java 2 VM did: with its
  // status, without the pause.
  TExitStatus Finish(int status, bool pause) {
    java_.WaitForVM();
    return {.code = status, .pause = pause && kind_ != TKind::kCompile && status != 0};
  }

 private:
  enum class TKind { kUnknown, kOldMain, kCompile, kMain };

  StringList options_;
  JavacCompileFunction javac_;
  TJavaHost& java_;
  TKind kind_ = TKind::kUnknown;
};

// The sources that are still there; each one that is gone is left out with
// a warning: the compiler would fail the whole run on it.
TSortedFileList StillThere(const TSortedFileList& sources) {
  TSortedFileList present;
  for (const auto& source : sources) {
    if (FileExists(source)) {
      present.insert(source);
    } else {
      WriteErrorLine(SourceVanished(source));
    }
  }
  return present;
}

// Compiles the queue, then, round after round, what the previous round's
// changes of API concern, each compared with what the users were compiled
// against. Only a run that succeeded in every round is recorded, with the
// deleted sources forgotten; returns the last status.
int CompileRounds(const TSortedFileList& queue, const StringList& deleted, TClassTree& classes,
                  TBuildState& state, bool verbose, const TCompileRound& compile) {
  TPreviousApis previous = state.PreviousApis();
  TSortedFileList compiled;
  TSortedFileList sources = queue;
  for (int round = 1;; ++round) {
    sources = StillThere(sources);
    if (sources.empty()) break;
    for (const auto& source : sources) state.StampOf(source);
    if (!state.NotePending(sources)) WriteErrorLine(kRecordNotWritten);
    // The class files are read before the compiler overwrites them.
    const TClassSnapshot before = classes.Snapshot(sources);
    const int status = compile(sources);
    if (status != 0) {
      // Sources compiled because of a change stay out of date until they
      // compile: their class files still agree with the old API.
      if (round > 1) classes.DeleteUnrewritten(before);
      return status;
    }
    compiled.insert(sources.begin(), sources.end());
    if (round == kMaxCompileRounds) break;
    const TApiChanges changes = classes.Compare(before, previous);
    if (changes.Empty()) break;
    TSortedFileList dependents = classes.Dependents(changes);
    for (const auto& source : sources) dependents.erase(source);
    if (dependents.empty()) break;
    ReportDependents(changes, dependents, verbose);
    sources = std::move(dependents);
  }
  if (!state.RecordSuccess(compiled, deleted, classes)) WriteErrorLine(kRecordNotWritten);
  return 0;
}

}  // namespace

TSortedFileList RemoveDeletedSources(const StringList& deleted, TClassTree& classes,
                                     TBuildState& state) {
  if (deleted.empty()) return {};
  const std::set<std::string> names = state.RemoveClassFiles(deleted);
  // A constant of a deleted class lives on in its users without a
  // reference: they are found by their text.
  TSortedFileList users = classes.Dependents({.Changed = names, .Constants = names});
  for (const auto& source : deleted) users.erase(source);
  return users;
}

TExitStatus CompileSources(TCompileArguments& arguments, const TSortedFileList& queue,
                           const StringList& deleted, TClassTree& classes, TBuildState& state,
                           const TCompilers& compilers, TJavaHost& java) {
  ReportQueue(queue, arguments.Verbose, java);
  if (compilers.Jikes != nullptr && !arguments.NoJikes) {
    const int status = CompileRounds(queue, deleted, classes, state, arguments.Verbose,
                                     EngineRound(arguments, compilers.Jikes, java));
    return {.code = status, .pause = arguments.Pause};
  }
  TJdkRoute route(arguments, compilers.Javac, java);
  const int status =
      CompileRounds(queue, deleted, classes, state, arguments.Verbose,
                    [&route](const TSortedFileList& sources) { return route.Compile(sources); });
  return route.Finish(status, arguments.Pause);
}

}  // namespace tovik
