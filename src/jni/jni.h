// The Java Native Interface as the VMs publish it: its types, the start-up
// records of JNI 1.1 and 1.2, the invocation entry points, and the entries of
// the environment's and the VM's function tables that the tools use, each at
// its published table index.
#pragma once

#include <bit>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

// The calling convention of every JNI function and callback.
#ifdef _WIN32
#define JNICALL __stdcall
#else
#define JNICALL
#endif

namespace tovik {

using jint = std::int32_t;
using jlong = std::int64_t;
using jbyte = std::int8_t;
using jboolean = std::uint8_t;
using jchar = std::uint16_t;
using jshort = std::int16_t;
using jfloat = float;
using jdouble = double;
using jsize = jint;

struct JObjectData;
using jobject = JObjectData*;
using jclass = jobject;
using jstring = jobject;
using jobjectArray = jobject;
using jthrowable = jobject;

struct JMethodData;
using jmethodID = JMethodData*;
struct JFieldData;
using jfieldID = JFieldData*;

union jvalue {
  jboolean z;
  jbyte b;
  jchar c;
  jshort s;
  jint i;
  jlong j;
  jfloat f;
  jdouble d;
  jobject l;
};

inline constexpr jint JNI_OK = 0;
inline constexpr jint JNI_ERR = -1;
inline constexpr jint JNI_VERSION_1_1 = 0x00010001;
inline constexpr jint JNI_VERSION_1_2 = 0x00010002;
inline constexpr jboolean JNI_FALSE = 0;
inline constexpr jboolean JNI_TRUE = 1;

// An environment (per thread) and a VM are each a pointer to a pointer to
// their function table.
struct JNIEnv {
  void* const* functions;
};
struct JavaVM {
  void* const* functions;
};

// JNI 1.2 start-up arguments.
struct JavaVMOption {
  char* optionString;
  void* extraInfo;
};
struct JavaVMInitArgs {
  jint version;
  jint nOptions;
  JavaVMOption* options;
  jboolean ignoreUnrecognized;
};

// JNI 1.1 start-up record, filled with the VM's defaults by
// JNI_GetDefaultJavaVMInitArgs.
struct JDK1_1InitArgs {
  jint version;
  char** properties;
  jint checkSource;
  jint nativeStackSize;
  jint javaStackSize;
  jint minHeapSize;
  jint maxHeapSize;
  jint verifyMode;
  char* classpath;
  jint(JNICALL* vfprintf)(std::FILE* stream, const char* format, va_list args);
  void(JNICALL* exit)(jint code);
  void(JNICALL* abort)();
  jint enableClassGC;
  jint enableVerboseGC;
  jint disableAsyncGC;
  jint verbose;
  jboolean debugging;
  jint debugPort;
};

// The VM library's exports, and the one table of them the runtime fills.
using CreateJavaVMFunction = jint(JNICALL*)(JavaVM** vm, void** env, void* args);
using GetDefaultJavaVMInitArgsFunction = jint(JNICALL*)(void* args);
using GetCreatedJavaVMsFunction = jint(JNICALL*)(JavaVM** vms, jsize size, jsize* count);

struct InvocationFunctions {
  CreateJavaVMFunction CreateJavaVM = nullptr;
  GetDefaultJavaVMInitArgsFunction GetDefaultJavaVMInitArgs = nullptr;
  GetCreatedJavaVMsFunction GetCreatedJavaVMs = nullptr;
};

namespace jni {

// One entry of a function table: the table's owner (environment or VM) is
// the first argument of every call.
template <typename Owner, int Index, typename Signature>
struct Function;

template <typename Owner, int Index, typename R, typename... Args>
struct Function<Owner, Index, R(Args...)> {
  using Pointer = R(JNICALL*)(Owner*, Args...);
  static constexpr int kIndex = Index;

  R operator()(Owner* owner, Args... args) const {
    return std::bit_cast<Pointer>(owner->functions[Index])(owner, args...);
  }
};

// Puts an implementation into a table, as a VM (or a test's stand-in) does.
template <typename Owner, int Index, typename Signature>
void SetEntry(void** table, Function<Owner, Index, Signature>,
              typename Function<Owner, Index, Signature>::Pointer implementation) {
  table[Index] = std::bit_cast<void*>(implementation);
}

template <int Index, typename Signature>
using EnvFunction = Function<JNIEnv, Index, Signature>;

// Entries 0 to 3 of the environment's table are reserved.
inline constexpr EnvFunction<6, jclass(const char*)> FindClass{};
inline constexpr EnvFunction<11, jboolean(jclass, jclass)> IsAssignableFrom{};
inline constexpr EnvFunction<13, jint(jthrowable)> Throw{};
inline constexpr EnvFunction<15, jthrowable()> ExceptionOccurred{};
inline constexpr EnvFunction<16, void()> ExceptionDescribe{};
inline constexpr EnvFunction<17, void()> ExceptionClear{};
inline constexpr EnvFunction<21, jobject(jobject)> NewGlobalRef{};
inline constexpr EnvFunction<23, void(jobject)> DeleteLocalRef{};
inline constexpr EnvFunction<30, jobject(jclass, jmethodID, const jvalue*)> NewObjectA{};
inline constexpr EnvFunction<32, jboolean(jobject, jclass)> IsInstanceOf{};
inline constexpr EnvFunction<33, jmethodID(jclass, const char*, const char*)> GetMethodID{};
inline constexpr EnvFunction<113, jmethodID(jclass, const char*, const char*)> GetStaticMethodID{};
inline constexpr EnvFunction<144, jfieldID(jclass, const char*, const char*)> GetStaticFieldID{};
inline constexpr EnvFunction<146, jboolean(jclass, jfieldID)> GetStaticBooleanField{};
inline constexpr EnvFunction<167, jstring(const char*)> NewStringUTF{};
inline constexpr EnvFunction<169, const char*(jstring, jboolean*)> GetStringUTFChars{};
inline constexpr EnvFunction<170, void(jstring, const char*)> ReleaseStringUTFChars{};
inline constexpr EnvFunction<172, jobjectArray(jsize, jclass, jobject)> NewObjectArray{};
inline constexpr EnvFunction<174, void(jobjectArray, jsize, jobject)> SetObjectArrayElement{};

// The array ("A") call forms of one result type. In the table the
// nonvirtual form follows the virtual one by 30 entries, the static form by
// 80, and the result types follow each other every third entry.
template <typename R, int VirtualIndex>
struct TCallForms {
  EnvFunction<VirtualIndex, R(jobject, jmethodID, const jvalue*)> Virtual;
  EnvFunction<VirtualIndex + 30, R(jobject, jclass, jmethodID, const jvalue*)> Nonvirtual;
  EnvFunction<VirtualIndex + 80, R(jclass, jmethodID, const jvalue*)> Static;
};

inline constexpr TCallForms<jobject, 36> CallObjectMethodA{};
inline constexpr TCallForms<jboolean, 39> CallBooleanMethodA{};
inline constexpr TCallForms<jbyte, 42> CallByteMethodA{};
inline constexpr TCallForms<jchar, 45> CallCharMethodA{};
inline constexpr TCallForms<jshort, 48> CallShortMethodA{};
inline constexpr TCallForms<jint, 51> CallIntMethodA{};
inline constexpr TCallForms<jlong, 54> CallLongMethodA{};
inline constexpr TCallForms<jfloat, 57> CallFloatMethodA{};
inline constexpr TCallForms<jdouble, 60> CallDoubleMethodA{};
inline constexpr TCallForms<void, 63> CallVoidMethodA{};

// Entries 0 to 2 of the VM's table are reserved.
inline constexpr Function<JavaVM, 3, jint()> DestroyJavaVM{};

// Sizes of the two tables up to the last entry above.
inline constexpr int kEnvTableSize = 175;
inline constexpr int kVMTableSize = 4;

}  // namespace jni
}  // namespace tovik
