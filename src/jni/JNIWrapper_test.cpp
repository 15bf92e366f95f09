/*
 * Tests the wrappers in two ways. RecordingEnvTest installs a hand-built JNI function table that
 * logs lookups, deletions and clears and leaves an exception pending on failure, so descriptors
 * and reference ownership are checked without a VM. JavaWrapperTest runs against the machine's
 * Java with the test classes Values, MoreValues and TestApplet. Each fixture's SetUp must run
 * before any wrapper is made, because wrappers fetch their env through CurrentEnv when they are
 * constructed.
 */
#include "jni/JNIWrapper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "platform/path.h"
#include "runtime/JavaRuntime.h"
#include "testing/java_test_classes.h"

namespace tovik {
namespace {

// An environment of the test's own that records what the wrappers ask of
// it: strings and classes are their texts, and a failed lookup leaves an
// exception pending, as a VM's does.
class RecordingEnvTest : public testing::Test {
 protected:
  // The original thread env is saved for TearDown. The static log and texts are reset because the
  // stubs are static and outlive each test.
  void SetUp() override {
    saved_env_ = TJavaVM::ThreadEnv();
    jni::SetEntry(table_, jni::FindClass, FindClass);
    jni::SetEntry(table_, jni::NewStringUTF, NewStringUTF);
    jni::SetEntry(table_, jni::DeleteLocalRef, DeleteLocalRef);
    jni::SetEntry(table_, jni::GetMethodID, GetMethodID);
    // Static lookups share the instance stub, so both log the same way.
    jni::SetEntry(table_, jni::GetStaticMethodID, GetMethodID);
    jni::SetEntry(table_, jni::ExceptionOccurred, ExceptionOccurred);
    jni::SetEntry(table_, jni::ExceptionClear, ExceptionClear);
    TJavaVM::SetEnv(&env_);
    calls.clear();
    texts.clear();
    pending = false;
  }
  void TearDown() override { TJavaVM::SetEnv(saved_env_); }

  // Each fake reference is the address of a heap string held in texts. unique_ptr keeps that
  // address stable as the vector grows, until the next SetUp clears it.
  static jobject Text(std::string text) {
    texts.push_back(std::make_unique<std::string>(std::move(text)));
    return reinterpret_cast<jobject>(texts.back().get());
  }
  // Only valid for references made by Text.
  static const std::string& Text(jobject ref) { return *reinterpret_cast<std::string*>(ref); }

  static jclass JNICALL FindClass(JNIEnv*, const char* name) {
    // Names starting "no/" fail and leave an exception pending; "no.such.Class" reaches here as
    // "no/such/Class".
    pending = std::string_view(name).starts_with("no/");
    return pending ? nullptr : Text(name);
  }
  static jstring JNICALL NewStringUTF(JNIEnv*, const char* text) { return Text(text); }
  static void JNICALL DeleteLocalRef(JNIEnv*, jobject ref) {
    // Deletions of pending_throwable's address, which ExceptionOccurred hands out, are not logged,
    // so the log shows only deleted texts.
    if (ref != reinterpret_cast<jobject>(&pending_throwable))
      calls.push_back("delete " + Text(ref));
  }
  static jmethodID JNICALL GetMethodID(JNIEnv*, jclass, const char* name, const char* descriptor) {
    // Logs name plus descriptor, e.g. "lookup missing()V"; only "missing" fails, and any other
    // name gets a non-null id.
    calls.push_back(std::string("lookup ") + name + descriptor);
    pending = std::string_view(name) == "missing";
    return pending ? nullptr : reinterpret_cast<jmethodID>(&pending_throwable);
  }
  static jthrowable JNICALL ExceptionOccurred(JNIEnv*) {
    return pending ? reinterpret_cast<jthrowable>(&pending_throwable) : nullptr;
  }
  static void JNICALL ExceptionClear(JNIEnv*) {
    calls.push_back("clear");
    pending = false;
  }

  // The state is static because the stubs are plain functions with no fixture pointer.
  static inline StringList calls;
  static inline std::vector<std::unique_ptr<std::string>> texts;
  static inline bool pending = false;
  static inline int pending_throwable = 0;

  // The table is zero-filled, so any entry not set in SetUp is null.
  void* table_[jni::kEnvTableSize] = {};
  JNIEnv env_{table_};
  JNIEnv* saved_env_ = nullptr;
};

TEST_F(RecordingEnvTest, ParametersHoldSlotsAndDescriptorsAndDeleteOnlyTheirOwnStrings) {
  const TJavaClass component("java.awt.Component");
  {
    TJavaParams params;
    params.AddString("one");
    params.AddObject(component, component);
    params.AddString("two");
    EXPECT_EQ(params.Signature(), "Ljava/lang/String;Ljava/awt/Component;Ljava/lang/String;");
    ASSERT_EQ(params.ArgBlock().size(), 3u);
    EXPECT_EQ(Text(params.ArgBlock()[0].l), "one");
    EXPECT_EQ(params.ArgBlock()[1].l, component.Ref());
    EXPECT_EQ(Text(params.ArgBlock()[2].l), "two");

    // The return descriptor comes from result_class, appended after the parameters.
    const TJavaMethod add(component, "add", mkVirtual, jtObject, &params, &component);
    EXPECT_EQ(add.Signature(),
              "(Ljava/lang/String;Ljava/awt/Component;Ljava/lang/String;)Ljava/awt/Component;");
    // Clearing here drops the lookup entry, so only the deletes made when params is destroyed
    // remain.
    calls.clear();
  }
  // component's reference, though added as an argument, is not deleted.
  EXPECT_EQ(calls, (StringList{"delete one", "delete two"}));
}

TEST_F(RecordingEnvTest, AFailedLookupClearsThePendingExceptionBeforeRaising) {
  const TJavaClass component("java/awt/Component");
  // Returns the raised message, or "nothing raised" if the lookup succeeded.
  const auto message_of = [](auto lookup) -> std::string {
    try {
      lookup();
    } catch (const EJvmException& e) {
      return e.Message();
    }
    return "nothing raised";
  };
  EXPECT_EQ(message_of([] { TJavaClass("no.such.Class"); }), "class no.such.Class not found.");
  EXPECT_FALSE(pending);
  calls.clear();
  EXPECT_EQ(message_of([&] { TJavaMethod::CreateNoArgs(component, "missing"); }),
            "method missing()V not found.");
  // The failed lookup comes before the clear, and no describe is logged because a lookup failure
  // is not printed.
  EXPECT_EQ(calls, (StringList{"lookup missing()V", "clear"}));
}

// Classes, objects and calls on the machine's own Java (one VM per process).
class JavaWrapperTest : public testing::Test {
 protected:
  void SetUp() override {
    // Tests are skipped when the native path style is Windows.
    if (kNativeStyle == TPathStyle::kWindows) GTEST_SKIP() << kNoJavaUnderWine;
    UseJavaTestClasses();
  }
};

TEST_F(JavaWrapperTest, ClassesAreFoundByDottedOrSlashedNames) {
  const TJavaClass dotted("java.awt.Frame");
  const TJavaClass slashed("java/awt/Frame");
  EXPECT_EQ(dotted.InternalName(), "java/awt/Frame");
  EXPECT_EQ(slashed.InternalName(), dotted.InternalName());
  try {
    TJavaClass misspelt("java.awt.Fraem");
    FAIL() << "a misspelt class was found";
  } catch (const EJavaClassNotFound& e) {
    EXPECT_EQ(e.Message(), "class java.awt.Fraem not found.");
  }
}

TEST_F(JavaWrapperTest, IsSubclassOfAsksWhetherAClassCanBeAssignedToAnother) {
  const TJavaClass applet("java.applet.Applet");
  const TJavaClass frame("java.awt.Frame");
  const TJavaClass component("java.awt.Component");
  EXPECT_TRUE(TJavaClass("TestApplet").IsSubclassOf(applet));
  EXPECT_TRUE(applet.IsSubclassOf(applet));
  EXPECT_TRUE(frame.IsSubclassOf(component));
  EXPECT_FALSE(frame.IsSubclassOf(applet));
  EXPECT_FALSE(component.IsSubclassOf(frame));
}

// An object result is a new local reference owned by the caller, so it is released after its text
// is read.
std::string TextOf(const TJavaClass& values, const TJavaObject& object) {
  const TJavaClass string("java.lang.String");
  const TJavaValue text =
      TJavaMethod(values, "text", mkVirtual, jtObject, nullptr, &string).Call(nullptr, &object);
  const std::string result = JavaText(text.WideResult.l);
  TJavaVM::ReleaseRef(text.WideResult.l);
  return result;
}

// No params select the no-argument constructor (""); one String gives "a"; a String then a Values
// gives "b+a".
TEST_F(JavaWrapperTest, ObjectsAreBuiltWithTheConstructorTheParametersName) {
  const TJavaClass values("Values");
  EXPECT_EQ(TextOf(values, *values.Instantiate()), "");
  TJavaParams one;
  one.AddString("a");
  const TJavaObject a(values, &one);
  EXPECT_EQ(TextOf(values, a), "a");
  TJavaParams two;
  two.AddString("b");
  two.AddObject(a, values);
  EXPECT_EQ(TextOf(values, TJavaObject(values, &two)), "b+a");
}

TEST_F(JavaWrapperTest, ConstructorFailuresSayWhy) {
  const TJavaClass values("Values");
  TJavaParams strings;
  strings.AddString("a");
  strings.AddString("b");
  TJavaParams object;
  // The descriptor uses java.lang.Object as the declared type; the temporary class wrapper is
  // needed only while AddObject builds that text.
  object.AddObject(values, TJavaClass("java.lang.Object"));
  const std::pair<const TJavaParams*, std::string> cases[] = {
      {&strings, "No such constructor (Ljava/lang/String;Ljava/lang/String;)V"},
      {&object, "Could not create new instance of Values"}};  // the constructor threw
  for (const auto& [params, message] : cases) {
    // stderr is captured because a constructor that throws has its exception printed.
    testing::internal::CaptureStderr();
    try {
      TJavaObject instance(values, params);
      ADD_FAILURE() << message;
    } catch (const EJavaObjectInstantiation& e) {
      EXPECT_EQ(e.Message(), message);
    }
    testing::internal::GetCapturedStderr();
  }
  // A new call succeeding shows both failures left no exception pending.
  EXPECT_EQ(TextOf(values, *values.Instantiate()), "");  // nothing was left pending
}

// The result as text: numbers as C++ prints them, strings as their text.
std::string Show(TJavaType type, const TJavaValue& value) {
  std::ostringstream text;
  switch (type) {
    case jtBoolean:
      text << (value.ByteResult != 0 ? "true" : "false");
      break;
    case jtByte:
      // Going through int stops the stream printing the byte as a character.
      text << int{static_cast<jbyte>(value.ByteResult)};
      break;
    case jtChar:
      text << value.WordResult;
      break;
    case jtShort:
      text << static_cast<jshort>(value.WordResult);
      break;
    case jtInt:
      text << value.WideResult.i;
      break;
    case jtLong:
      text << value.WideResult.j;
      break;
    case jtFloat:
      text << value.WideResult.f;
      break;
    case jtDouble:
      text << value.WideResult.d;
      break;
    case jtObject:
      text << JavaText(value.WideResult.l);
      TJavaVM::ReleaseRef(value.WideResult.l);
      break;
    case jtVoid:
      break;
  }
  return text.str();
}

struct ResultCase {
  TJavaType type;
  const char* name;  // the methods are s<name> and v<name>
  const char* by_static;
  const char* by_virtual;     // MoreValues's override
  const char* by_nonvirtual;  // Values's own, on a MoreValues object
};

// Each type is called three ways: s<name> statically, v<name> virtually on a MoreValues object,
// which yields the override's result, and v<name> nonvirtually, which yields Values's own.
TEST_F(JavaWrapperTest, EveryResultTypeComesBackFromEveryKindOfCall) {
  const ResultCase cases[] = {
      {jtVoid, "Void", "static", "more", "base"},
      {jtObject, "Object", "static", "more", "base"},
      {jtBoolean, "Boolean", "true", "false", "true"},
      {jtByte, "Byte", "-7", "9", "-128"},
      {jtChar, "Char", "233", "65", "65535"},
      {jtShort, "Short", "-12345", "-1", "32767"},
      {jtInt, "Int", "-123456789", "42", "2147483647"},
      {jtLong, "Long", "1234567890123", "7", "-9000000000"},
      {jtFloat, "Float", "1.5", "3", "-0.25"},
      {jtDouble, "Double", "-2.5e+100", "6", "0.1"},
  };
  const TJavaClass values("Values");
  const TJavaClass string("java.lang.String");
  const auto more = TJavaClass("MoreValues").Instantiate();
  const TJavaMethod last_void(values, "lastVoid", mkStatic, jtObject, nullptr, &string);
  // A void method shows what it did: the text it left in Values.lastVoid.
  const auto call = [&](const ResultCase& c, const char* prefix, TMethodKind kind) {
    // String is passed as result_class in every case, but it is read only for jtObject.
    const TJavaMethod method(values, prefix + std::string(c.name), kind, c.type, nullptr, &string);
    const TJavaValue result = method.Call(nullptr, kind == mkStatic ? nullptr : more.get());
    // A void call's effect is read back through Values.lastVoid.
    return c.type == jtVoid ? Show(jtObject, last_void.Call()) : Show(c.type, result);
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(c, "s", mkStatic), c.by_static) << c.name;
    EXPECT_EQ(call(c, "v", mkVirtual), c.by_virtual) << c.name;
    EXPECT_EQ(call(c, "v", mkNonvirtual), c.by_nonvirtual) << c.name;
  }
}

TEST_F(JavaWrapperTest, StaticCallsTakeParametersAndIgnoreExtraOnes) {
  const TJavaClass values("Values");
  const TJavaClass string("java.lang.String");
  TJavaParams params;
  params.AddString("ab");
  const TJavaMethod twice(values, "twice", mkStatic, jtObject, &params, &string);
  // The one String slot is read by twice: "ab" gives "abab".
  EXPECT_EQ(Show(jtObject, twice.Call(&params)), "abab");
  const TJavaMethod no_params(values, "sObject", mkStatic, jtObject, nullptr, &string);
  // sObject's descriptor names no parameters, so the extra slot is ignored.
  EXPECT_EQ(Show(jtObject, no_params.Call(&params)), "static");
}

TEST_F(JavaWrapperTest, AnExceptionThrownByACallIsPrintedAndCleared) {
  const TJavaClass values("Values");
  const auto object = values.Instantiate();
  testing::internal::CaptureStderr();
  // Call prints and clears the exception, so the TextOf call below still succeeds.
  TJavaMethod::CreateNoArgs(values, "fail").Call(nullptr, object.get());
  EXPECT_THAT(testing::internal::GetCapturedStderr(),
              testing::HasSubstr("java.lang.UnsupportedOperationException: thrown by fail"));
  EXPECT_EQ(TextOf(values, *object), "");
  try {
    TJavaMethod::CreateNoArgs(values, "nothing");
    FAIL() << "a missing method was found";
  } catch (const EJavaMethodNotFound& e) {
    EXPECT_EQ(e.Message(), "method nothing()V not found.");
  }
}

}  // namespace
}  // namespace tovik
