// The Java runtime as the tools' flows use it: choosing it, preparing the
// class path and the options of its VM, and running a program there. An
// interface, so that the flows can be tested without a VM.
#pragma once

#include <memory>
#include <string>

#include "platform/text.h"
#include "runtime/JavaRuntime.h"
#include "runtime/vm_options.h"

namespace tovik {

class TJavaHost {
 public:
  virtual ~TJavaHost() = default;

  // Chooses the runtime the preferences ask for; until its VM is created a
  // later call chooses again. Raises EJavaRuntimeNotFound, and
  // EJavaRuntimeCreation once the VM of the runtime chosen before exists.
  // Everything below needs a chosen runtime.
  virtual void Choose(const TRuntimePreferences& preferences) = 0;

  virtual bool IsJava11() const = 0;
  virtual bool IsHotspot() const = 0;
  virtual bool IsMicrosoft() const = 0;
  virtual bool IsModern() const = 0;
  virtual std::string JavaHome() const = 0;
  // The feature release (17, 25 ...) of a runtime of today, else 0.
  virtual int FeatureRelease() const = 0;
  // The VM library the runtime is started from.
  virtual std::string LibraryPath() const = 0;
  virtual std::string GetClassPath() = 0;

  // The class path and the options take effect only before the VM is created
  // (by the first run).
  virtual void AddClassRoot(const std::string& class_name, const std::string& file_name,
                            std::string& root) = 0;
  // Returns the class name the source's package line and file name give.
  virtual std::string AddSourceRoot(const std::string& source_file, std::string& root) = 0;
  virtual void AddArchiveRoot(const std::string& root) = 0;
  virtual void AddClassPath(const std::string& entry) = 0;
  // The path lists of the command line's class path options, in their order.
  virtual void AddClassPathLists(const StringList& path_lists) = 0;
  // As TJavaRuntime::SplitClassPath.
  virtual void SplitClassPath(const StringList& start, const StringList& deferred) = 0;
  virtual std::string StartClassPath() = 0;
  virtual void ProcessVMOptions(const StringList& options) = 0;
  virtual TVMOptions& VMOptions() = 0;
  virtual void SetExitHook(void (*hook)(int code)) = 0;

  // Applies what the archive's manifest asks of the VM as java -jar does,
  // creating the VM; false when the runtime refused the archive (it has said
  // why).
  virtual bool TakeJarAsJavaDoes(const std::string& jar_path) = 0;
  // Calls the class's main: false when main ended by throwing. Raises
  // EJavaClassNotFound and EJavaMethodNotFound, and EJavaClassRefused as
  // TJavaVM::CallMain does.
  virtual bool RunMain(const std::string& class_name, const StringList& args,
                       const TRefusedClassTest& refused = {}) = 0;
  // Returns once the program's last non-daemon thread has ended.
  virtual void WaitForVM() = 0;

  // RunMain, then WaitForVM: the whole program.
  bool RunProgramToEnd(const std::string& class_name, const StringList& args,
                       const TRefusedClassTest& refused = {}) {
    const bool completed = RunMain(class_name, args, refused);
    WaitForVM();
    return completed;
  }
};

// The runtime a tool's process runs its Java on. What the runtime has to
// tell the user goes to the warning sink.
class TProcessJavaHost : public TJavaHost {
 public:
  explicit TProcessJavaHost(TWarningSink warn) : warn_(std::move(warn)) {}
  ~TProcessJavaHost() override;
  TProcessJavaHost(const TProcessJavaHost&) = delete;
  TProcessJavaHost& operator=(const TProcessJavaHost&) = delete;

  // The runtime chosen, or null before the first Choose.
  const TJavaRuntime* Chosen() const { return runtime_.get(); }

  void Choose(const TRuntimePreferences& preferences) override;
  bool IsJava11() const override { return runtime_->IsJava11(); }
  bool IsHotspot() const override { return runtime_->IsHotspot(); }
  bool IsMicrosoft() const override { return runtime_->IsMicrosoft(); }
  bool IsModern() const override { return runtime_->IsModern(); }
  std::string JavaHome() const override { return runtime_->JavaHome(); }
  int FeatureRelease() const override {
    return runtime_->IsModern() ? runtime_->FeatureRelease() : 0;
  }
  std::string LibraryPath() const override { return runtime_->LibraryPath(); }
  std::string GetClassPath() override { return runtime_->GetClassPath(); }
  void AddClassRoot(const std::string& class_name, const std::string& file_name,
                    std::string& root) override {
    runtime_->AddClassRoot(class_name, file_name, root);
  }
  std::string AddSourceRoot(const std::string& source_file, std::string& root) override {
    return runtime_->AddSourceRoot(source_file, root);
  }
  void AddArchiveRoot(const std::string& root) override { runtime_->AddArchiveRoot(root); }
  void AddClassPath(const std::string& entry) override { runtime_->AddClassPath(entry); }
  void AddClassPathLists(const StringList& path_lists) override;
  void SplitClassPath(const StringList& start, const StringList& deferred) override {
    runtime_->SplitClassPath(start, deferred);
  }
  std::string StartClassPath() override { return runtime_->StartClassPath(); }
  void ProcessVMOptions(const StringList& options) override { runtime_->ProcessVMOptions(options); }
  TVMOptions& VMOptions() override { return runtime_->VMOptions(); }
  void SetExitHook(void (*hook)(int code)) override { runtime_->SetExitHook(hook); }
  bool TakeJarAsJavaDoes(const std::string& jar_path) override;
  bool RunMain(const std::string& class_name, const StringList& args,
               const TRefusedClassTest& refused = {}) override {
    return runtime_->RunMain(class_name, args, refused);
  }
  void WaitForVM() override { runtime_->WaitForVM(); }

 private:
  TWarningSink warn_;
  std::unique_ptr<TJavaRuntime> runtime_;
};

}  // namespace tovik
