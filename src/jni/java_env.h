// The JNI environment of the running thread, the handle of the created VM,
// and the call of a class's main: the layer every Java call goes through.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "jni/jni.h"
#include "platform/exception.h"
#include "platform/text.h"

namespace tovik {

class EJvmException : public Exception {
  using Exception::Exception;
};
class EJavaClassNotFound : public EJvmException {
 public:
  using EJvmException::EJvmException;
  // reason: what the VM said ("java.lang.UnsupportedClassVersionError: ..."),
  // or empty.
  EJavaClassNotFound(std::string message, std::string reason)
      : EJvmException(std::move(message)), reason_(std::move(reason)) {}
  const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};
class EJavaMethodNotFound : public EJvmException {
  using EJvmException::EJvmException;
};
class EJavaObjectInstantiation : public EJvmException {
  using EJvmException::EJvmException;
};
// A class that main's code needed and the VM refused, as the caller's test
// of the error judged it; the message is the error as its toString() gives it.
class EJavaClassRefused : public EJvmException {
  using EJvmException::EJvmException;
};

// Tells from the toString() of a LinkageError that ended main whether it
// means that the program's own classes are damaged.
using TRefusedClassTest = std::function<bool(const std::string& linkage_error)>;

// The created VM. The runtime layer makes one per process and keeps it.
class TJavaVM {
 public:
  explicit TJavaVM(JavaVM* vm) : vm_(vm) {}
  TJavaVM(const TJavaVM&) = delete;
  TJavaVM& operator=(const TJavaVM&) = delete;

  // Destroys the VM; DestroyJavaVM returns once the program's last
  // non-daemon thread has ended. A second call does nothing.
  void DestroyVM();

  // The calling thread's environment: set on the thread that created the
  // VM, empty on every other thread (they are never attached).
  static void SetEnv(JNIEnv* env);
  static JNIEnv* ThreadEnv();

  // What CurrentEnv calls when the thread has no environment: the creation
  // of the VM by the runtime that owner is, which stores the environment
  // with SetEnv. The last runtime made is the one whose VM a JNI call makes.
  static void SetVMCreator(const void* owner, std::function<void()> create_vm);
  // Forgets the creator when owner set it.
  static void ForgetVMCreator(const void* owner);

  // Runs the static main(String[]) of the class (dotted or slashed name) with
  // the arguments, on the calling thread. Returns false when main, or the
  // class's static initializer, ended by throwing; the exception has then
  // been printed as an uncaught exception and cleared. Raises
  // EJavaClassNotFound or EJavaMethodNotFound; and EJavaClassRefused, with
  // nothing printed, when a LinkageError ended main and refused says so.
  // With instance_mains (a runtime that launches the main methods of Java
  // 25), a class without a static main(String[]) has its main selected and
  // called as that runtime's java does: static or instance, with or
  // without String[].
  static bool CallMain(const std::string& class_name, const StringList& args = {},
                       const TRefusedClassTest& refused = {}, bool instance_mains = false);

  // Deletes a local reference; a null reference is ignored.
  static void ReleaseRef(jobject ref);

 private:
  JavaVM* vm_;
};

// The calling thread's environment; the first call on the thread that runs
// the tool creates the VM. Raises EJvmException "No penv pointer is
// available" when the thread has none, and whatever creating the VM raises.
JNIEnv* CurrentEnv();

// A new local reference to a Java string holding the UTF-8 text.
jstring NewJavaString(std::string_view text);
// The class java/lang/String, as a global reference kept for the process.
jclass JavaStringClass();
// A new local reference to a String[] holding the texts in order.
jobjectArray NewStringArray(const StringList& texts);

// Clears the exception pending in env, printing it first as an uncaught
// exception when print is set. Returns whether one was pending.
bool ClearPendingException(JNIEnv* env, bool print);

}  // namespace tovik
