#include "runtime/JavaRuntime.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

// The preferences are process-wide, so their whole life is one test.
TEST(RuntimePreferencesTest, StartFalseFollowTheLastSetterAndRequireJDKSticks) {
  EXPECT_FALSE(TJavaRuntime::Java11First());
  EXPECT_FALSE(TJavaRuntime::MicrosoftFirst());
  EXPECT_FALSE(TJavaRuntime::ClassicOnly());
  EXPECT_FALSE(TJavaRuntime::JDKRequired());

  TJavaRuntime::SetPreferJava11(true);
  TJavaRuntime::SetPreferJava11(false);
  EXPECT_FALSE(TJavaRuntime::Java11First());
  TJavaRuntime::SetPreferMicrosoft(true);
  EXPECT_TRUE(TJavaRuntime::MicrosoftFirst());
  TJavaRuntime::SetUseClassicVM(true);
  EXPECT_TRUE(TJavaRuntime::ClassicOnly());
  TJavaRuntime::RequireJDK();
  TJavaRuntime::RequireJDK();
  EXPECT_TRUE(TJavaRuntime::JDKRequired());
}

}  // namespace
}  // namespace tovik
