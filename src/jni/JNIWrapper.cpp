/*
 * Builds JNI descriptors from a parameter list and a return type, resolves constructors and
 * methods once by those descriptors, and makes calls through the JNI "A" forms with the parameter
 * list's jvalue block. Each Add on TJavaParams appends one argument slot and one descriptor in
 * step, and TJavaObject and TJavaMethod wrap that descriptor text in parentheses before adding a
 * return descriptor. A failed lookup clears the pending Java exception without printing it, then
 * raises a C++ exception. After a call, any exception it left pending is printed and cleared.
 */
#include "jni/JNIWrapper.h"

#include "jni/JUtils.h"

namespace tovik {

namespace {

// Descriptors by TJavaType code; jtObject is spelt from its class.
constexpr const char* kTypeDescriptors[] = {"V", "", "Z", "B", "C", "S", "I", "J", "F", "D"};

// Gives the JNI object form, so "java/awt/Component" becomes "Ljava/awt/Component;".
std::string ObjectDescriptor(const TJavaClass& java_class) {
  return "L" + java_class.InternalName() + ";";
}

// Null params give "()", the no-argument form; one String argument gives "(Ljava/lang/String;)".
std::string ParameterDescriptors(const TJavaParams* params) {
  return "(" + (params != nullptr ? params->Signature() : std::string()) + ")";
}

// Null params pass a null argument pointer rather than an empty block.
const jvalue* Arguments(const TJavaParams* params) {
  return params != nullptr ? params->ArgBlock().data() : nullptr;
}

// What one call needs, whichever form it takes.
struct TCallSite {
  // Bundles every input of the three call forms so CallAs can choose one; target is unused for a
  // static call and java_class is unused for a virtual one.
  JNIEnv* env;
  TMethodKind kind;
  jobject target;
  jclass java_class;
  jmethodID method;
  const jvalue* args;
};

template <typename R, int Index>
R CallAs(const jni::TCallForms<R, Index>& forms, const TCallSite& site) {
  // forms holds the static, virtual and nonvirtual entries for one return type R. A kind outside
  // the three cases also reaches the nonvirtual form after the switch. That form names java_class,
  // so the class's own method runs even when the target's class overrides it.
  switch (site.kind) {
    case mkStatic:
      return forms.Static(site.env, site.java_class, site.method, site.args);
    case mkVirtual:
      return forms.Virtual(site.env, site.target, site.method, site.args);
    case mkNonvirtual:
      break;
  }
  return forms.Nonvirtual(site.env, site.target, site.java_class, site.method, site.args);
}

}  // namespace

TJavaObject::TJavaObject(const TJavaClass& java_class, const TJavaParams* params)
    : java_class_(&java_class), env_(CurrentEnv()) {
  // Constructors are looked up as "<init>" returning void, e.g. "(Ljava/lang/String;)V".
  const std::string descriptor = ParameterDescriptors(params) + "V";
  const jmethodID constructor =
      jni::GetMethodID(env_, java_class.Ref(), "<init>", descriptor.c_str());
  if (constructor == nullptr) {
    // A missing constructor is cleared silently; only a constructor that threw gets its exception
    // printed, below.
    ClearPendingException(env_, false);
    throw EJavaObjectInstantiation("No such constructor " + descriptor);
  }
  ref_ = jni::NewObjectA(env_, java_class.Ref(), constructor, Arguments(params));
  // NewObjectA gives null when the constructor threw.
  if (ref_ == nullptr) {
    ClearPendingException(env_, true);
    throw EJavaObjectInstantiation("Could not create new instance of " + java_class.InternalName());
  }
}

// A class wrapper's class reference is released here too, since TJavaClass has no destructor of
// its own; ReleaseRef skips null.
TJavaObject::~TJavaObject() { TJavaVM::ReleaseRef(ref_); }

// The internal name is slashed, but the error message keeps the name as given. java_class_ stays
// null for a class wrapper.
TJavaClass::TJavaClass(std::string_view name) : internal_name_(DotsToSlashes(name)) {
  env_ = CurrentEnv();
  ref_ = jni::FindClass(env_, internal_name_.c_str());
  if (ref_ == nullptr) {
    ClearPendingException(env_, false);
    throw EJavaClassNotFound("class " + std::string(name) + " not found.");
  }
}

// Lookup and construction failures propagate from the TJavaObject constructor.
std::unique_ptr<TJavaObject> TJavaClass::Instantiate(const TJavaParams* params) const {
  return std::make_unique<TJavaObject>(*this, params);
}

bool TJavaClass::IsSubclassOf(const TJavaClass& other) const {
  // Asks whether this class's objects can be assigned to other, not the reverse.
  return jni::IsAssignableFrom(env_, ref_, other.ref_) == JNI_TRUE;
}

TJavaParams::~TJavaParams() {
  // Only strings made by AddString are deleted; references added by AddObject stay owned by their
  // wrappers.
  for (const jobject ref : local_refs_) TJavaVM::ReleaseRef(ref);
}

void TJavaParams::AddString(std::string_view text) {
  // The string lands both in local_refs_, which owns it, and in the argument block.
  const jstring string = NewJavaString(text);
  local_refs_.push_back(string);
  AppendArg(string);
  signature_ += "Ljava/lang/String;";
}

void TJavaParams::AddObject(const TJavaObject& object, const TJavaClass& declared_class) {
  AppendArg(object.Ref());
  // The descriptor comes from declared_class rather than the object's own class, so it must name
  // the parameter type the method declares.
  signature_ += ObjectDescriptor(declared_class);
}

void TJavaParams::AppendArg(jobject ref) {
  jvalue slot;
  slot.l = ref;
  arg_block_.push_back(slot);
}

// The signature is assembled here: jtInt indexes kTypeDescriptors to give "()I", and jtObject with
// result_class String gives "()Ljava/lang/String;". result_class is read only for jtObject.
TJavaMethod::TJavaMethod(const TJavaClass& java_class, std::string_view name, TMethodKind kind,
                         TJavaType return_type, const TJavaParams* params,
                         const TJavaClass* result_class)
    : java_class_(&java_class),
      signature_(ParameterDescriptors(params) + (return_type == jtObject
                                                     ? ObjectDescriptor(*result_class)
                                                     : kTypeDescriptors[return_type])),
      kind_(kind),
      return_type_(return_type) {
  JNIEnv* env = CurrentEnv();
  const std::string method_name(name);
  // Static methods need the static lookup; virtual and nonvirtual calls share the instance lookup.
  method_id_ =
      kind == mkStatic
          ? jni::GetStaticMethodID(env, java_class.Ref(), method_name.c_str(), signature_.c_str())
          : jni::GetMethodID(env, java_class.Ref(), method_name.c_str(), signature_.c_str());
  if (method_id_ == nullptr) {
    ClearPendingException(env, false);
    throw EJavaMethodNotFound("method " + method_name + signature_ + " not found.");
  }
}

// The descriptor is always "()V".
TJavaMethod TJavaMethod::CreateNoArgs(const TJavaClass& java_class, std::string_view name) {
  return TJavaMethod(java_class, name, mkVirtual, jtVoid);
}

TJavaValue TJavaMethod::Call(const TJavaParams* params, const TJavaObject* target) const {
  const TCallSite site{CurrentEnv(),       kind_,      target != nullptr ? target->Ref() : nullptr,
                       java_class_->Ref(), method_id_, Arguments(params)};
  TJavaValue result;
  // Byte and short are cast to unsigned storage, which keeps the bit pattern: a byte of -7 is
  // stored as 249 and must be cast back to jbyte.
  switch (return_type_) {
    case jtVoid:
      CallAs(jni::CallVoidMethodA, site);
      break;
    case jtObject:
      result.WideResult.l = CallAs(jni::CallObjectMethodA, site);
      break;
    case jtBoolean:
      result.ByteResult = CallAs(jni::CallBooleanMethodA, site);
      break;
    case jtByte:
      result.ByteResult = static_cast<std::uint8_t>(CallAs(jni::CallByteMethodA, site));
      break;
    case jtChar:
      result.WordResult = CallAs(jni::CallCharMethodA, site);
      break;
    case jtShort:
      result.WordResult = static_cast<std::uint16_t>(CallAs(jni::CallShortMethodA, site));
      break;
    case jtInt:
      result.WideResult.i = CallAs(jni::CallIntMethodA, site);
      break;
    case jtLong:
      result.WideResult.j = CallAs(jni::CallLongMethodA, site);
      break;
    case jtFloat:
      result.WideResult.f = CallAs(jni::CallFloatMethodA, site);
      break;
    case jtDouble:
      result.WideResult.d = CallAs(jni::CallDoubleMethodA, site);
      break;
  }
  // The exception is printed and cleared, and the result is returned anyway.
  ClearPendingException(site.env, true);
  return result;
}

}  // namespace tovik
