/*
 * Implements TJavaHost by forwarding each call to the process's default TJavaRuntime, through one
 * host kept as a function-local static. Choose hands the preferences to
 * TJavaRuntime::SetPreferences and then takes the pointer GetDefault returns. Every other method
 * except AddArchiveRoot dereferences runtime_, so Choose must run before any of them.
 */
#include "runtime/JavaHost.h"

#include "runtime/ClassPath.h"

namespace tovik {

namespace {

class TProcessJavaHost : public TJavaHost {
 public:
  void Choose(const TRuntimePreferences& preferences) override {
    TJavaRuntime::SetPreferences(preferences);
    runtime_ = &TJavaRuntime::GetDefault();
  }

  bool IsJava11() const override { return runtime_->IsJava11(); }
  bool IsHotspot() const override { return runtime_->IsHotspot(); }
  bool IsMicrosoft() const override { return runtime_->IsMicrosoft(); }
  bool IsModern() const override { return runtime_->IsModern(); }
  std::string JavaHome() const override { return runtime_->JavaHome(); }
  std::string GetClassPath() override { return runtime_->GetClassPath(); }

  void AddClassRoot(const std::string& class_name, const std::string& file_name,
                    std::string& root) override {
    runtime_->AddClassRoot(class_name, file_name, root);
  }
  void AddSourceRoot(const std::string& source_file, std::string& root) override {
    runtime_->AddSourceRoot(source_file, root);
  }
  // Static on TJavaRuntime, so this works while runtime_ is still null, before any Choose.
  void AddArchiveRoot(const std::string& root) override { TJavaRuntime::AddArchiveRoot(root); }
  void AddClassPath(const std::string& entry) override { runtime_->AddClassPath(entry); }
  void ProcessVMOptions(const StringList& options) override { runtime_->ProcessVMOptions(options); }
  TVMOptions& VMOptions() override { return runtime_->VMOptions(); }
  void SetExitHook(void (*hook)(int code)) override { runtime_->SetExitHook(hook); }

  bool RunMain(const std::string& class_name, const StringList& args) override {
    return runtime_->RunMain(class_name, args);
  }
  void WaitForVM() override { runtime_->WaitForVM(); }

 private:
  // Not owned; null until the first Choose and reassigned by every later one.
  TJavaRuntime* runtime_ = nullptr;
};

}  // namespace

TJavaHost& ProcessJavaHost() {
  // Built on the first call; each later call returns the same host.
  static TProcessJavaHost host;
  return host;
}

}  // namespace tovik
