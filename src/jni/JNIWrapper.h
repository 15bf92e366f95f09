// Java classes, objects, argument lists and methods by name, so that callers
// never write JNI descriptors by hand. Wrappers belong to the thread that
// created the VM and must be destroyed before the VM is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jni/java_env.h"
#include "jni/jni.h"

namespace tovik {

enum TMethodKind { mkStatic, mkVirtual, mkNonvirtual };

enum TJavaType {
  jtVoid,
  jtObject,
  jtBoolean,
  jtByte,
  jtChar,
  jtShort,
  jtInt,
  jtLong,
  jtFloat,
  jtDouble
};

class TJavaClass;
class TJavaParams;

// An object and the local reference it owns.
class TJavaObject {
 public:
  // Constructs an instance of the class with the constructor whose
  // parameters are those of params (none: the no-argument constructor).
  // Raises EJavaObjectInstantiation "No such constructor (...)V", or, when
  // the constructor threw (the exception is printed), "Could not create new
  // instance of " + the class's internal name.
  explicit TJavaObject(const TJavaClass& java_class, const TJavaParams* params = nullptr);
  virtual ~TJavaObject();
  TJavaObject(const TJavaObject&) = delete;
  TJavaObject& operator=(const TJavaObject&) = delete;

  jobject Ref() const { return ref_; }
  // The object's class; none for a class wrapper.
  const TJavaClass* JavaClass() const { return java_class_; }

 protected:
  TJavaObject() = default;

  jobject ref_ = nullptr;
  const TJavaClass* java_class_ = nullptr;
  JNIEnv* env_ = nullptr;
};

// A class found by name; Ref is the class reference.
class TJavaClass : public TJavaObject {
 public:
  // name dotted (java.awt.Frame) or slashed (java/awt/Frame). Raises
  // EJavaClassNotFound "class " + name + " not found.".
  explicit TJavaClass(std::string_view name);

  const std::string& InternalName() const { return internal_name_; }
  std::unique_ptr<TJavaObject> Instantiate(const TJavaParams* params = nullptr) const;
  // Whether this class can be assigned to other: the same class, a subclass
  // or an implementing class.
  bool IsSubclassOf(const TJavaClass& other) const;

 private:
  std::string internal_name_;
};

// The arguments of a call and their descriptors. The Java strings it creates
// are its own and are deleted with it; objects stay their wrappers'.
class TJavaParams {
 public:
  TJavaParams() = default;
  ~TJavaParams();
  TJavaParams(const TJavaParams&) = delete;
  TJavaParams& operator=(const TJavaParams&) = delete;

  void AddString(std::string_view text);
  // An object argument whose parameter is declared as declared_class.
  void AddObject(const TJavaObject& object, const TJavaClass& declared_class);

  // The argument descriptors, without parentheses.
  const std::string& Signature() const { return signature_; }
  // One slot per argument, as the JNI "A" call forms take them.
  const std::vector<jvalue>& ArgBlock() const { return arg_block_; }

 private:
  void AppendArg(jobject ref);

  std::vector<jobject> local_refs_;
  std::string signature_;
  std::vector<jvalue> arg_block_;
};

// A call's result: boolean and byte in ByteResult, char and short in
// WordResult, the other types in the matching member of WideResult (an
// object is a new local reference owned by the caller).
struct TJavaValue {
  std::uint8_t ByteResult = 0;
  std::uint16_t WordResult = 0;
  jvalue WideResult{};
};

// A method resolved once, callable any number of times.
class TJavaMethod {
 public:
  // result_class names the result's class; it is required when return_type
  // is jtObject.
  // Raises EJavaMethodNotFound "method " + name + descriptor + " not found.".
  TJavaMethod(const TJavaClass& java_class, std::string_view name, TMethodKind kind,
              TJavaType return_type, const TJavaParams* params = nullptr,
              const TJavaClass* result_class = nullptr);
  // An instance method without parameters or result.
  static TJavaMethod CreateNoArgs(const TJavaClass& java_class, std::string_view name);

  // Calls the method on target (none for a static method). Arguments beyond
  // those the descriptor names are ignored. A Java exception thrown by the
  // method is printed and cleared, and the result is then undefined.
  TJavaValue Call(const TJavaParams* params = nullptr, const TJavaObject* target = nullptr) const;

  const std::string& Signature() const { return signature_; }

 private:
  const TJavaClass* java_class_;
  std::string signature_;
  TMethodKind kind_;
  jmethodID method_id_ = nullptr;
  TJavaType return_type_;
};

}  // namespace tovik
