/*
 * Checks that the vector puts the running program's path first, keeps every argument in order,
 * including an empty one, and ends with a null pointer one past Count.
 */
#include "compile/jikes_engine.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"

namespace tovik {
namespace {

TEST(BuildArgumentVector, HoldsTheProgramPathTheArgumentsAndANullEnd) {
  const TArgumentVector vector = BuildArgumentVector({"-classpath", "a", "", "Foo.java"});
  ASSERT_EQ(vector.Count(), 5);
  const StringList expected = {ProgramPath(), "-classpath", "a", "", "Foo.java"};
  for (int i = 0; i < vector.Count(); ++i) EXPECT_EQ(vector.Data()[i], expected[i]) << i;
  EXPECT_EQ(vector.Data()[5], nullptr);
}

}  // namespace
}  // namespace tovik
