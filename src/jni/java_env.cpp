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

// Whether the class has a main method that only the launchers of Java 25
// call: an instance main(String[]), or a main() of either kind.
bool HasOtherMain(JNIEnv* env, jclass main_class) {
  const bool found = jni::GetMethodID(env, main_class, "main", kMainDescriptor) != nullptr ||
                     jni::GetStaticMethodID(env, main_class, "main", "()V") != nullptr ||
                     jni::GetMethodID(env, main_class, "main", "()V") != nullptr;
  jni::ExceptionClear(env);
  return found;
}

// The main method the runtime's own launcher helper selects for the class,
// and whether it is static; the helper ends the VM with java's message when
// there is none it can launch. Null when the runtime has no such helper.
jmethodID SelectMain(JNIEnv* env, jclass main_class, bool& is_static) {
  const jclass helper = jni::FindClass(env, "sun/launcher/LauncherHelper");
  const jmethodID validate =
      helper == nullptr
          ? nullptr
          : jni::GetStaticMethodID(env, helper, "validateMainMethod", "(Ljava/lang/Class;)V");
  const jfieldID static_field =
      validate == nullptr ? nullptr : jni::GetStaticFieldID(env, helper, "isStaticMain", "Z");
  const jfieldID no_arg_field =
      static_field == nullptr ? nullptr : jni::GetStaticFieldID(env, helper, "noArgMain", "Z");
  if (no_arg_field == nullptr) {
    jni::ExceptionClear(env);
    return nullptr;
  }
  jvalue argument;
  argument.l = main_class;
  jni::CallVoidMethodA.Static(env, helper, validate, &argument);
  if (ClearPendingException(env, true)) return nullptr;
  is_static = jni::GetStaticBooleanField(env, helper, static_field) != 0;
  const char* descriptor =
      jni::GetStaticBooleanField(env, helper, no_arg_field) != 0 ? "()V" : kMainDescriptor;
  jni::DeleteLocalRef(env, helper);
  return is_static ? jni::GetStaticMethodID(env, main_class, "main", descriptor)
                   : jni::GetMethodID(env, main_class, "main", descriptor);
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
                       const TRefusedClassTest& refused, bool instance_mains) {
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
  jmethodID main = jni::GetStaticMethodID(env, main_class, "main", kMainDescriptor);
  bool is_static = true;
  if (main == nullptr) {
    ClearPendingException(env, false);
    if (instance_mains && HasOtherMain(env, main_class)) {
      main = SelectMain(env, main_class, is_static);
    }
  }
  if (main == nullptr) {
    ClearPendingException(env, false);
    ReleaseRef(main_class);
    throw EJavaMethodNotFound("Could not find main method in class " + class_name);
  }
  jvalue array;
  array.l = NewStringArray(args);
  if (is_static) {
    jni::CallVoidMethodA.Static(env, main_class, main, &array);
  } else {
    // An instance main runs on an object made by the no-argument constructor.
    const jmethodID constructor = jni::GetMethodID(env, main_class, "<init>", "()V");
    const jobject instance =
        constructor == nullptr ? nullptr : jni::NewObjectA(env, main_class, constructor, nullptr);
    if (instance != nullptr) jni::CallVoidMethodA.Virtual(env, instance, main, &array);
    if (instance != nullptr) jni::DeleteLocalRef(env, instance);
  }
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
