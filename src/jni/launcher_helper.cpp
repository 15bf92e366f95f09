#include "jni/launcher_helper.h"

#include "jni/java_env.h"

namespace tovik {

namespace {

constexpr char kHelperClass[] = "sun/launcher/LauncherHelper";
// The helper's mode for a jar, as java passes it.
constexpr jint kJarMode = 2;

// Clears what the failed call left pending; true when something was.
bool ClearPending(JNIEnv* env) {
  if (jni::ExceptionOccurred(env) == nullptr) return false;
  jni::ExceptionClear(env);
  return true;
}

}  // namespace

bool TakeJarAsJavaDoes(const std::string& jar_path) {
  JNIEnv* env = CurrentEnv();
  const jclass helper = jni::FindClass(env, kHelperClass);
  const jmethodID check_and_load =
      helper == nullptr ? nullptr
                        : jni::GetStaticMethodID(env, helper, "checkAndLoadMain",
                                                 "(ZILjava/lang/String;)Ljava/lang/Class;");
  if (check_and_load == nullptr) {
    ClearPending(env);
    TJavaVM::ReleaseRef(helper);
    throw EJvmException("This runtime has no launcher helper to apply the manifest of " + jar_path);
  }
  jvalue args[3];
  args[0].z = JNI_TRUE;  // its messages on standard error
  args[1].i = kJarMode;
  args[2].l = NewJavaString(jar_path);
  const jobject main_class = jni::CallObjectMethodA.Static(env, helper, check_and_load, args);
  const bool refused = ClearPending(env);
  TJavaVM::ReleaseRef(main_class);
  TJavaVM::ReleaseRef(args[2].l);
  TJavaVM::ReleaseRef(helper);
  return !refused;
}

}  // namespace tovik
