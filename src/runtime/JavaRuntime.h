// The process's Java runtime: which kind the user prefers, where it is
// installed, its class path, the options its VM is created with, and the VM.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "jni/JavaEnv.h"
#include "jni/jni.h"
#include "platform/exception.h"
#include "platform/module.h"
#include "platform/text.h"
#include "runtime/ClassPath.h"
#include "runtime/RuntimeSearch.h"
#include "runtime/VMOptions.h"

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

// What a tool's command line asks of the runtime, handed to the runtime
// layer in one step (TJavaRuntime::SetPreferences) before the runtime is
// chosen.
struct TRuntimePreferences {
  bool PreferJava11 = false;
  bool PreferMicrosoft = false;
  bool UseClassicVM = false;   // never switch to the Hotspot VM
  bool RequireJDK = false;     // only installations that hold the JDK's compiler
  std::string ExtraClassPath;  // a path list added when the class path is built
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

class TJavaRuntime {
 public:
  // Finds an installation of the kind; it becomes the process's runtime and
  // takes the process's class path, built from its home on first use.
  // Raises EJavaRuntimeCreation when a runtime exists already, and
  // EJavaRuntimeNotFound when the kind is not installed.
  explicit TJavaRuntime(TRuntimeKind kind);
  ~TJavaRuntime();
  TJavaRuntime(const TJavaRuntime&) = delete;
  TJavaRuntime& operator=(const TJavaRuntime&) = delete;

  // The process's runtime, created on the first call from the kinds in
  // preference order, and kept until the process ends. Raises the
  // EJavaRuntimeNotFound of the last kind tried, or EJavaRuntimeTooOld when
  // the runtimes of today that a kind found were all too old.
  static TJavaRuntime& GetDefault();
  // The process's runtime once one is chosen, else null.
  static const TJavaRuntime* Chosen();

  // The user's wishes, read when the runtime is chosen. All are false until
  // a tool's command line sets them; RequireJDK cannot be undone.
  static void SetPreferJava11(bool value);
  static void SetPreferMicrosoft(bool value);
  // True: never switch to the Hotspot VM.
  static void SetUseClassicVM(bool value);
  static void RequireJDK();
  // All of the above at once, the extra class path and the minimum release.
  static void SetPreferences(const TRuntimePreferences& preferences);

  static bool Java11First();
  static bool MicrosoftFirst();
  static bool ClassicOnly();
  static bool JDKRequired();

  // Forgets the process's runtime (when it has started no VM), the
  // preferences and the class path, so that a test can begin again.
  static void ResetForTesting();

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
  void AddSourceRoot(const std::string& source_file, std::string& root);
  void AddClassPath(const std::string& entry);
  static void SetExtraClassPath(const std::string& path_list);
  static void AddArchiveRoot(const std::string& root);

  // Options take effect only when given before the VM is created.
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
  // TJavaVM::CallMain: false when main ended by throwing.
  bool RunMain(const std::string& class_name, const StringList& args = {});
  // Returns once the Java program has finished: its last non-daemon thread
  // has ended. Never returns for the Microsoft VM. At once when there is no
  // VM.
  void WaitForVM();

 private:
  void LoadVMLibrary();
  jint CreateJava11VM(JavaVM** vm, void** env);
  jint CreateJava2VM(JavaVM** vm, void** env);

  TRuntimeLocation location_;
  TClassPath* class_path_;
  TVMOptions options_;
  void (*exit_hook_)(int) = nullptr;

  ModuleHandle library_ = nullptr;
  InvocationFunctions invocation_;
  std::unique_ptr<TJavaVM> vm_;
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
