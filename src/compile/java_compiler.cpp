/*
 * Runs a compiler class's static compile(String[]) in the current VM through JNI. A missing class
 * or method clears the pending exception and throws, and the argument array and class references
 * are released before the status returns.
 */
#include "compile/java_compiler.h"

#include "jni/JUtils.h"
#include "jni/java_env.h"

namespace tovik {

namespace {

constexpr char kCompileDescriptor[] = "([Ljava/lang/String;)I";

}  // namespace

int CallJavacCompile(const std::string& class_name, const StringList& arguments) {
  JNIEnv* env = CurrentEnv();
  // JNI's FindClass takes slashed names, so a dotted name is converted first.
  const jclass compiler = jni::FindClass(env, DotsToSlashes(class_name).c_str());
  if (compiler == nullptr) {
    ClearPendingException(env, false);
    throw EJavaClassNotFound("Could not find class " + class_name);
  }
  const jmethodID compile = jni::GetStaticMethodID(env, compiler, "compile", kCompileDescriptor);
  if (compile == nullptr) {
    ClearPendingException(env, false);
    TJavaVM::ReleaseRef(compiler);
    throw EJavaMethodNotFound("Could not find method compile in class " + class_name);
  }
  jvalue array;
  array.l = NewStringArray(arguments);
  const jint status = jni::CallIntMethodA.Static(env, compiler, compile, &array);
  const bool threw = ClearPendingException(env, true);
  TJavaVM::ReleaseRef(array.l);
  TJavaVM::ReleaseRef(compiler);
  // An exception escaping compile yields 1, whatever status the call returned.
  return threw ? 1 : status;
}

}  // namespace tovik
