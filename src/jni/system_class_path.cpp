/*
 * Extends the system class loader's search through JNI. It finds the runtime's application class
 * loader class and its append method, then fetches the system loader and accepts it only when it
 * is an instance of that class. It then appends each entry in order and sets java.class.path
 * through System.setProperty. Each lookup runs only when the previous one gave non-null, so a
 * failure anywhere reaches the same null check. Exceptions left pending are cleared without being
 * printed.
 */
#include "jni/system_class_path.h"

#include "jni/java_env.h"

namespace tovik {

namespace {

constexpr char kAppLoaderClass[] = "jdk/internal/loader/ClassLoaders$AppClassLoader";

// The system class loader and the method that appends to its search; null
// when the loader is not the runtime's own.
jobject SystemLoader(JNIEnv* env, jclass app_loader) {
  // A failed FindClass or GetStaticMethodID leaves an exception pending; the caller clears it
  // before throwing.
  const jclass class_loader = jni::FindClass(env, "java/lang/ClassLoader");
  const jmethodID get = class_loader == nullptr
                            ? nullptr
                            : jni::GetStaticMethodID(env, class_loader, "getSystemClassLoader",
                                                     "()Ljava/lang/ClassLoader;");
  const jobject loader =
      get == nullptr ? nullptr : jni::CallObjectMethodA.Static(env, class_loader, get, nullptr);
  TJavaVM::ReleaseRef(class_loader);
  // A system loader of any other class is refused, because the append method was looked up on
  // app_loader. Its reference is released before null is returned.
  if (loader != nullptr && jni::IsInstanceOf(env, loader, app_loader) == JNI_FALSE) {
    TJavaVM::ReleaseRef(loader);
    return nullptr;
  }
  return loader;
}

void SetClassPathProperty(JNIEnv* env, const std::string& class_path) {
  const jclass system = jni::FindClass(env, "java/lang/System");
  const jmethodID set =
      system == nullptr
          ? nullptr
          : jni::GetStaticMethodID(env, system, "setProperty",
                                   "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
  if (set == nullptr) return;
  jvalue args[2];
  args[0].l = NewJavaString("java.class.path");
  args[1].l = NewJavaString(class_path);
  // setProperty returns the previous value as a local reference, which is released at once.
  TJavaVM::ReleaseRef(jni::CallObjectMethodA.Static(env, system, set, args));
  TJavaVM::ReleaseRef(args[0].l);
  TJavaVM::ReleaseRef(args[1].l);
  TJavaVM::ReleaseRef(system);
}

}  // namespace

void AppendToSystemClassPath(const StringList& entries, const std::string& class_path) {
  JNIEnv* env = CurrentEnv();
  const jclass app_loader = jni::FindClass(env, kAppLoaderClass);
  const jmethodID append =
      app_loader == nullptr
          ? nullptr
          : jni::GetMethodID(env, app_loader, "appendToClassPathForInstrumentation",
                             "(Ljava/lang/String;)V");
  // app_loader can be released right after this, because only the method ID and the loader
  // reference are used from here on.
  const jobject loader = append == nullptr ? nullptr : SystemLoader(env, app_loader);
  TJavaVM::ReleaseRef(app_loader);
  if (loader == nullptr) {
    // Clears the failed lookup's exception without printing it, so the next JNI call does not
    // start with one pending.
    ClearPendingException(env, false);
    throw EJvmException("The system class loader cannot search " + Join(entries, ", "));
  }
  for (const std::string& entry : entries) {
    jvalue path;
    path.l = NewJavaString(entry);
    // Each entry goes after those the loader already searches, in the order given.
    jni::CallVoidMethodA.Virtual(env, loader, append, &path);
    TJavaVM::ReleaseRef(path.l);
  }
  TJavaVM::ReleaseRef(loader);
  SetClassPathProperty(env, class_path);
  // Discards, without printing, whatever the appends or setProperty left pending.
  ClearPendingException(env, false);
}

}  // namespace tovik
