// The VM options the tools pass on from their command lines, and the two
// start-up forms they become: the JNI 1.1 record and the Java 2 option
// strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "jni/jni.h"
#include "platform/text.h"
#include "runtime/class_path.h"

namespace tovik {

// What the tools that run a VM for a moment (tovikc's compile, tovikp's
// interpreter) give a runtime of today before the user's options: the VM's
// quick compiler alone, which starts and runs them sooner (measured: a
// one-file compile and "-c pass" take 0.6x to 0.8x the CPU time). The
// user's own TieredStopAtLevel, coming later, takes its place.
inline constexpr char kShortRunVMOption[] = "-XX:TieredStopAtLevel=1";

// A size such as "64m", "512k" or "100000" (already lower case) in bytes.
// Text that is not a number, and a size that does not fit 32 bits, give 0.
std::int32_t ParseMemorySize(std::string_view text);

class TVMOptions {
 public:
  // The feature release (9, 17, 25 ...) of a runtime the original tools
  // never knew, whose VM gets every option in its own form; 0, the default,
  // for the runtimes they knew.
  void SetModernRelease(int feature) { modern_release_ = feature; }
  bool IsModern() const { return modern_release_ > 0; }

  void SetVerbose(bool value) { verbose_ = value; }
  void SetVerboseGC(bool value) { verbose_gc_ = value; }
  void SetDisableAsyncGC(bool value) { disable_async_gc_ = value; }
  void SetEnableClassGC(bool value) { enable_class_gc_ = value; }
  // 0 verifies nothing, 1 only remotely loaded classes, 2 all classes.
  void SetVerifyMode(std::int32_t mode) { verify_mode_ = mode; }
  // The sizes are in bytes; a size that is not positive is ignored.
  void SetMinHeapSize(std::int32_t bytes);
  void SetMaxHeapSize(std::int32_t bytes);
  void SetNativeStackSize(std::int32_t bytes);
  void SetJavaStackSize(std::int32_t bytes);
  // A system property, name=value.
  void AddProperty(const std::string& name_value) { properties_.push_back(name_value); }

  // Applies one option as the user wrote it ("-verbose", "-mx64m",
  // "-Dname=value", "-cp list" ...); a class path option adds to
  // class_path. Options it does not know are ignored. On a modern runtime
  // the runtime's own forms ("-Xmx64m", "-ea", "--add-opens=...") are kept
  // for the VM, and the result is a warning for the user when the option
  // has no effect there; otherwise it is empty.
  std::string Process(const std::string& option, TClassPath& class_path);

  const StringList& Properties() const { return properties_; }

  // The Java 2 option strings, in the order the VM is given them.
  StringList Java2Options(const std::string& class_path) const;
  // Whether the VM is to ignore options it does not know: only the
  // runtimes the original tools knew, which were given none they reject.
  bool IgnoreUnrecognized() const { return !IsModern(); }
  // Puts the settings into a JNI 1.1 record that holds the VM's defaults.
  // properties is the null-terminated array of Properties() or null; exit
  // is the exit hook, or null to keep the VM's.
  void FillJava11Args(JDK1_1InitArgs& args, char* class_path, char** properties,
                      void(JNICALL* exit)(jint)) const;

 private:
  bool verbose_ = false;
  bool verbose_gc_ = false;
  bool disable_async_gc_ = false;
  bool enable_class_gc_ = true;
  std::int32_t verify_mode_ = 1;
  std::int32_t min_heap_size_ = 0;
  std::int32_t max_heap_size_ = 0;
  std::int32_t native_stack_size_ = 0;
  std::int32_t java_stack_size_ = 0;
  StringList properties_;

  // Modern runtimes only.
  std::string ModernForm(const std::string& option, const std::string& low);
  StringList ModernJava2Options(const std::string& class_path) const;
  int modern_release_ = 0;
  bool jit_off_ = false;
  std::string min_heap_text_;  // sizes in the unit the user wrote them
  std::string max_heap_text_;
  std::string stack_text_;
  StringList runtime_forms_;  // options in the runtime's own form, in order
};

// Whether a "--" option of today's VMs takes a value, given as the next
// argument on a command line ("--add-opens java.base/java.lang=ALL-UNNAMED")
// or after '='; the VM is given the '=' form.
bool RuntimeOptionTakesValue(const std::string& option);

// Whether the option is in a form today's VMs take as it stands: -X...,
// -ea/-da/-esa/-dsa and their long and ":pkg" forms, -javaagent:,
// -agentlib:, -agentpath:, -verbose:..., and every "--" option.
bool IsRuntimeForm(const std::string& option);

}  // namespace tovik
