#include "jni/java_env.h"

#include "jni/JUtils.h"
#include "jni/modified_utf8.h"

namespace tovik {

namespace {

thread_local JNIEnv* thread_env = nullptr;
// The runtime whose VM a JNI call creates, and how; the VM is the
// process's one.
const void* vm_creator_owner = nullptr;
std::function<void()> vm_creator;
jclass string_class = nullptr;

constexpr char kMainDescriptor[] = "([Ljava/lang/String;)V";

// Whether the pending exception is an instance of the class; it stays
// pending.
bool PendingExceptionIs(JNIEnv* env, const char* class_name) {
  const jthrowable pending = jni::ExceptionOccurred(env);
  if (pending == nullptr) return false;
  jni::ExceptionClear(env);
  const jclass type = jni::FindClass(env, class_name);
  const bool is_instance = type != nullptr && jni::IsInstanceOf(env, pending, type);
  if (type != nullptr) jni::DeleteLocalRef(env, type);
  jni::ExceptionClear(env);
  jni::Throw(env, pending);
  jni::DeleteLocalRef(env, pending);
  return is_instance;
}

// The pending throwable as its toString() gives it ("class: message"), and
// none pending after; empty when nothing was pending or it cannot be told.
std::string TakePendingDescription(JNIEnv* env) {
  const jthrowable pending = jni::ExceptionOccurred(env);
  if (pending == nullptr) return {};
  jni::ExceptionClear(env);
  std::string text;
  const jclass throwable = jni::FindClass(env, "java/lang/Throwable");
  const jmethodID to_string =
      throwable == nullptr ? nullptr
                           : jni::GetMethodID(env, throwable, "toString", "()Ljava/lang/String;");
  const auto description =
      to_string == nullptr
          ? nullptr
          : static_cast<jstring>(jni::CallObjectMethodA.Virtual(env, pending, to_string, nullptr));
  if (description != nullptr) {
    const char* chars = jni::GetStringUTFChars(env, description, nullptr);
    if (chars != nullptr) text = chars;
    if (chars != nullptr) jni::ReleaseStringUTFChars(env, description, chars);
    jni::DeleteLocalRef(env, description);
  }
  jni::ExceptionClear(env);
  if (throwable != nullptr) jni::DeleteLocalRef(env, throwable);
  jni::DeleteLocalRef(env, pending);
  return text;
}

// The pending throwable's toString() when it is a LinkageError, else empty;
// it stays pending.
std::string PendingLinkageError(JNIEnv* env) {
  if (!PendingExceptionIs(env, "java/lang/LinkageError")) return {};
  const jthrowable pending = jni::ExceptionOccurred(env);
  std::string text = TakePendingDescription(env);
  jni::Throw(env, pending);
  jni::DeleteLocalRef(env, pending);
  return text;
}

}  // namespace

void TJavaVM::DestroyVM() {
  if (vm_ == nullptr) return;
  jni::DestroyJavaVM(vm_);
  vm_ = nullptr;
}

void TJavaVM::SetEnv(JNIEnv* env) { thread_env = env; }

JNIEnv* TJavaVM::ThreadEnv() { return thread_env; }

void TJavaVM::SetVMCreator(const void* owner, std::function<void()> create_vm) {
  vm_creator_owner = owner;
  vm_creator = std::move(create_vm);
}

void TJavaVM::ForgetVMCreator(const void* owner) {
  if (owner != vm_creator_owner) return;
  vm_creator_owner = nullptr;
  vm_creator = nullptr;
}

bool TJavaVM::CallMain(const std::string& class_name, const StringList& args,
                       const TRefusedClassTest& refused) {
  JNIEnv* env = CurrentEnv();
  const jclass main_class = jni::FindClass(env, DotsToSlashes(class_name).c_str());
  if (main_class == nullptr) {
    // Finding the class initialises it: a static initializer that threw is
    // the program's own failure, not a missing class.
    const bool initializer_threw = PendingExceptionIs(env, "java/lang/ExceptionInInitializerError");
    if (initializer_threw) {
      ClearPendingException(env, true);
      return false;
    }
    throw EJavaClassNotFound("Could not find class " + class_name, TakePendingDescription(env));
  }
  const jmethodID main = jni::GetStaticMethodID(env, main_class, "main", kMainDescriptor);
  if (main == nullptr) {
    ClearPendingException(env, false);
    ReleaseRef(main_class);
    throw EJavaMethodNotFound("Could not find main method in class " + class_name);
  }
  jvalue array;
  array.l = NewStringArray(args);
  jni::CallVoidMethodA.Static(env, main_class, main, &array);
  ReleaseRef(array.l);
  ReleaseRef(main_class);
  if (refused) {
    if (const std::string error = PendingLinkageError(env); !error.empty() && refused(error)) {
      ClearPendingException(env, false);
      throw EJavaClassRefused(error);
    }
  }
  return !ClearPendingException(env, true);
}

void TJavaVM::ReleaseRef(jobject ref) {
  if (ref != nullptr) jni::DeleteLocalRef(CurrentEnv(), ref);
}

JNIEnv* CurrentEnv() {
  if (thread_env == nullptr && vm_creator) vm_creator();
  if (thread_env == nullptr) throw EJvmException("No penv pointer is available");
  return thread_env;
}

jstring NewJavaString(std::string_view text) {
  return jni::NewStringUTF(CurrentEnv(), ToModifiedUtf8(text).c_str());
}

jclass JavaStringClass() {
  if (string_class == nullptr) {
    JNIEnv* env = CurrentEnv();
    const jclass local = jni::FindClass(env, "java/lang/String");
    string_class = jni::NewGlobalRef(env, local);
    jni::DeleteLocalRef(env, local);
  }
  return string_class;
}

// Each element string is released once the array holds it, so that a long
// argument list does not use up the thread's local references.
jobjectArray NewStringArray(const StringList& texts) {
  JNIEnv* env = CurrentEnv();
  const jstring empty = NewJavaString("");
  const jobjectArray array =
      jni::NewObjectArray(env, static_cast<jsize>(texts.size()), JavaStringClass(), empty);
  TJavaVM::ReleaseRef(empty);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const jstring text = NewJavaString(texts[i]);
    jni::SetObjectArrayElement(env, array, static_cast<jsize>(i), text);
    TJavaVM::ReleaseRef(text);
  }
  return array;
}

bool ClearPendingException(JNIEnv* env, bool print) {
  const jthrowable pending = jni::ExceptionOccurred(env);
  if (pending == nullptr) return false;
  jni::DeleteLocalRef(env, pending);
  if (print) jni::ExceptionDescribe(env);
  jni::ExceptionClear(env);
  return true;
}

}  // namespace tovik
