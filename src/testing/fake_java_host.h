// A Java runtime for tests of the tools' flows: it records what the flow
// asks of it, and answers runs from a table instead of a VM.
#pragma once

#include <map>
#include <set>
#include <string>

#include "runtime/java_host.h"

namespace tovik {

class FakeJavaHost : public TJavaHost {
 public:
  // How a run of a class's main ends.
  // kLinkageError: main ends by throwing LinkageError, which the caller's
  // test may take for a refused class.
  enum class Run { kReturns, kThrows, kClassNotFound, kNoMain, kLinkageError };

  // Set up by the test.
  bool Installed = true;  // false: Choose raises EJavaRuntimeNotFound
  bool Microsoft = false;
  bool Modern = false;
  // The feature release of the installed runtime: Choose raises
  // EJavaRuntimeTooOld for a program that needs a newer one.
  int Release = 17;
  std::map<std::string, Run> Runs;  // by class name; others kReturns
  std::string LinkageError;         // what kLinkageError throws, as its toString() gives it

  // Recorded.
  std::set<std::string> Calls;  // names of the calls made, such as "Choose"
  int Choices = 0;              // calls of Choose
  TRuntimePreferences Preferences;
  StringList ClassPath;  // entries and roots in the order added
  StringList Options;
  StringList RanClasses;  // every class whose main was called
  StringList LastArgs;
  void (*ExitHook)(int) = nullptr;

  void Choose(const TRuntimePreferences& preferences) override;
  bool IsJava11() const override { return false; }
  bool IsHotspot() const override { return true; }
  bool IsMicrosoft() const override { return Microsoft; }
  bool IsModern() const override { return Modern; }
  std::string JavaHome() const override { return "/fake/java"; }
  int FeatureRelease() const override { return Modern ? Release : 0; }
  // No library: a fake runtime is never given a start-up archive.
  std::string LibraryPath() const override { return {}; }
  std::string GetClassPath() override;
  void AddClassRoot(const std::string& class_name, const std::string& file_name,
                    std::string& root) override;
  std::string AddSourceRoot(const std::string& source_file, std::string& root) override;
  void AddArchiveRoot(const std::string& root) override;
  void AddClassPath(const std::string& entry) override;
  void AddClassPathLists(const StringList& path_lists) override;
  void SplitClassPath(const StringList&, const StringList&) override {
    Calls.insert("SplitClassPath");
  }
  std::string StartClassPath() override { return GetClassPath(); }
  void ProcessVMOptions(const StringList& options) override;
  TVMOptions& VMOptions() override { return vm_options_; }
  void SetExitHook(void (*hook)(int code)) override { ExitHook = hook; }
  bool TakeJarAsJavaDoes(const std::string& jar_path) override {
    Calls.insert("TakeJarAsJavaDoes " + jar_path);
    return true;
  }
  bool RunMain(const std::string& class_name, const StringList& args,
               const TRefusedClassTest& refused = {}) override;
  void WaitForVM() override { Calls.insert("WaitForVM"); }

 private:
  TVMOptions vm_options_;
};

}  // namespace tovik
