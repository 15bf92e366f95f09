// A Java runtime as a value: which kind the user prefers, where it is
// installed, its class path, the options its VM is created with, and the VM.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jni/java_env.h"
#include "jni/jni.h"
#include "platform/exception.h"
#include "platform/module.h"
#include "platform/text.h"
#include "runtime/class_path.h"
#include "runtime/runtime_search.h"
#include "runtime/vm_options.h"

namespace tovik {

// No runtime of the kind asked for is installed.
class EJavaRuntimeNotFound : public Exception {
 public:
  explicit EJavaRuntimeNotFound(std::string message, StringList passed_over = {})
      : Exception(std::move(message)), passed_over_(std::move(passed_over)) {}
  // The VM libraries passed over as built for another machine.
  const StringList& PassedOver() const { return passed_over_; }

 private:
  StringList passed_over_;
};

// Runtimes of today are installed, but none recent enough for the program.
class EJavaRuntimeTooOld : public EJavaRuntimeNotFound {
 public:
  EJavaRuntimeTooOld(int needed_release, std::vector<TRuntimeLocation> installed);
  int NeededRelease() const { return needed_release_; }
  // "Java 17 in /usr/lib/jvm/java-17, ..."; JAVA_HOME's runtime is named so.
  std::string InstalledText() const;

 private:
  int needed_release_;
  std::vector<TRuntimeLocation> installed_;
};

// A second runtime, or a VM library that cannot be loaded or started.
class EJavaRuntimeCreation : public Exception {
  using Exception::Exception;
};

// What a tool's command line asks of the runtime. A runtime is chosen by
// it and keeps it.
struct TRuntimePreferences {
  bool PreferJava11 = false;
  bool PreferMicrosoft = false;
  bool UseClassicVM = false;        // never switch to the Hotspot VM
  bool RequireJDK = false;          // only installations that hold the JDK's compiler
  std::string ExtraClassPath = {};  // a path list added when the class path is built
  // The oldest Java feature release that can run the program (0: any); see
  // TSearchPreferences::min_release.
  int MinimumRelease = 0;

  bool operator==(const TRuntimePreferences&) const = default;
};

// The runtime-version flags of every tool, given as a lower-cased key with
// '-' first: "-1", "-11" and "-1.1" put Java 1.1 first; "-2", "-12" and
// "-1.2" put Java 2 first and drop a wish for the Microsoft VM. False when
// the key is no such flag.
bool ApplyRuntimeVersionFlag(const std::string& key, TRuntimePreferences& preferences);

// One located Java runtime with the class path and the options its VM is
// to be created with, and, once created, the VM. A process can create only
// one VM: the runtime that creates it must live until the process ends.
class TJavaRuntime {
 public:
  // Finds an installation of the kind as the preferences ask, and builds
  // its class path from its home. Raises EJavaRuntimeNotFound when the kind
  // is not installed, EJavaRuntimeTooOld when its runtimes of today are all
  // older than the preferences' minimum release.
  TJavaRuntime(TRuntimeKind kind, TRuntimePreferences preferences, TWarningSink warn = {});
  ~TJavaRuntime();
  TJavaRuntime(const TJavaRuntime&) = delete;
  TJavaRuntime& operator=(const TJavaRuntime&) = delete;

  // The runtime of the first kind installed, in the order the preferences
  // give. Raises the EJavaRuntimeNotFound of the last kind tried, naming the
  // libraries every kind passed over, or EJavaRuntimeTooOld when the
  // runtimes of today that a kind found were all too old.
  static std::unique_ptr<TJavaRuntime> Choose(const TRuntimePreferences& preferences,
                                              const TWarningSink& warn = {});

  const TRuntimePreferences& Preferences() const { return preferences_; }
  bool IsJava11() const { return location_.IsJava11; }
  bool IsHotspot() const { return location_.IsHotspot; }
  bool IsMicrosoft() const { return location_.IsMicrosoft; }
  bool IsModern() const { return location_.IsModern; }
  const std::string& JavaHome() const { return location_.JavaHome; }
  const std::string& LibraryPath() const { return location_.LibraryPath; }
  int FeatureRelease() const { return location_.FeatureRelease; }

  // The joined class path; with RequireJDK on Java 2 the JDK's tools.jar
  // that the registry names comes first.
  std::string GetClassPath();
  void AddClassRoot(const std::string& class_name, const std::string& file_name, std::string& root);
  // Returns the class name the source's package line and file name give.
  std::string AddSourceRoot(const std::string& source_file, std::string& root);
  void AddArchiveRoot(const std::string& root);
  void AddClassPath(const std::string& entry);
  // A path list, ahead of everything added before.
  void AddClassPathList(const std::string& path_list);
  // Starts the VM with the start entries as its class path, and adds the
  // deferred ones, the last ones searched, to the system class loader's search
  // once it runs: an archive of the classes loaded at start then never
  // depends on them. The class path the program sees is the whole one.
  void SplitClassPath(StringList start, StringList deferred) {
    start_ = std::move(start);
    deferred_ = std::move(deferred);
  }
  // The class path the VM starts with.
  std::string StartClassPath();

  // Options take effect only when given before the VM is created. An option
  // without effect on this runtime is said to the warning sink.
  void ProcessVMOption(const std::string& option);
  void ProcessVMOptions(const StringList& options);
  TVMOptions& VMOptions() { return options_; }
  // What a JNI 1.1 VM or a runtime of today calls for System.exit(code);
  // the Java 2 VMs of old end the process themselves.
  void SetExitHook(void (*hook)(int code)) { exit_hook_ = hook; }

  // The VM, created on the first call with the options and class path
  // gathered so far. Raises EJavaRuntimeCreation "Could not load DLL ...",
  // "Dynamic Link Library ... is not valid." or "Could not create JVM".
  TJavaVM& GetJavaVM();
  bool HasVM() const { return vm_ != nullptr; }
  // TJavaVM::CallMain: false when main ended by throwing.
  bool RunMain(const std::string& class_name, const StringList& args = {},
               const TRefusedClassTest& refused = {});
  // Returns once the Java program has finished: its last non-daemon thread
  // has ended. Never returns for the Microsoft VM. At once when there is no
  // VM.
  void WaitForVM();

 private:
  void LoadVMLibrary();
  jint CreateJava11VM(JavaVM** vm, void** env);
  jint CreateJava2VM(JavaVM** vm, void** env);

  TRuntimePreferences preferences_;
  TWarningSink warn_;
  TRuntimeLocation location_;
  TClassPath class_path_;
  std::optional<StringList> start_;  // the class path the VM starts with, when split
  StringList deferred_;              // entries of the class path added once the VM runs
  TVMOptions options_;
  void (*exit_hook_)(int) = nullptr;

  ModuleHandle library_ = nullptr;
  InvocationFunctions invocation_;
  std::unique_ptr<TJavaVM> vm_;
  bool preview_ = false;  // --enable-preview was given: the preview main methods of 21 to 24
  // What the VM was started with, kept for its life: a JNI 1.1 VM may hold
  // on to the record and its strings.
  JDK1_1InitArgs java11_args_{};
  std::string vm_class_path_;
  StringList vm_properties_;
  std::unique_ptr<char*[]> vm_property_array_;
  StringList java2_option_texts_;
  std::vector<JavaVMOption> java2_options_;
};

}  // namespace tovik
