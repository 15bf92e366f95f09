// The process's Java runtime as the tools' flows use it: choosing it,
// preparing the class path and the options of its VM, and running a program
// there. An interface, so that the flows can be tested without a VM.
#pragma once

#include <string>

#include "platform/text.h"
#include "runtime/JavaRuntime.h"
#include "runtime/VMOptions.h"

namespace tovik {

class TJavaHost {
 public:
  virtual ~TJavaHost() = default;

  // Hands the preferences to the runtime layer and chooses the process's
  // runtime. Raises EJavaRuntimeNotFound. Everything below but
  // AddArchiveRoot needs a chosen runtime.
  virtual void Choose(const TRuntimePreferences& preferences) = 0;

  virtual bool IsJava11() const = 0;
  virtual bool IsHotspot() const = 0;
  virtual bool IsMicrosoft() const = 0;
  virtual bool IsModern() const = 0;
  virtual std::string JavaHome() const = 0;
  virtual std::string GetClassPath() = 0;

  // The class path and the options take effect only before the VM is created
  // (by the first run).
  virtual void AddClassRoot(const std::string& class_name, const std::string& file_name,
                            std::string& root) = 0;
  virtual void AddSourceRoot(const std::string& source_file, std::string& root) = 0;
  // Also before a runtime is chosen: the root waits for the class path.
  virtual void AddArchiveRoot(const std::string& root) = 0;
  virtual void AddClassPath(const std::string& entry) = 0;
  virtual void ProcessVMOptions(const StringList& options) = 0;
  virtual TVMOptions& VMOptions() = 0;
  virtual void SetExitHook(void (*hook)(int code)) = 0;

  // Calls the class's main: false when main ended by throwing. Raises
  // EJavaClassNotFound and EJavaMethodNotFound.
  virtual bool RunMain(const std::string& class_name, const StringList& args) = 0;
  // Returns once the program's last non-daemon thread has ended.
  virtual void WaitForVM() = 0;

  // RunMain, then WaitForVM: the whole program.
  bool RunProgramToEnd(const std::string& class_name, const StringList& args) {
    const bool completed = RunMain(class_name, args);
    WaitForVM();
    return completed;
  }
};

// The process's own runtime (TJavaRuntime::GetDefault).
TJavaHost& ProcessJavaHost();

}  // namespace tovik
