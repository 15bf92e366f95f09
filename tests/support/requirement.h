// Tests that need a tool of the machine (a virtual display, a mount
// namespace, Jython): where it is missing they are skipped on a developer's
// machine but fail in CI, whose scripts install everything the tests need.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#define TOVIK_REQUIRE(condition, what)                                       \
  if (!(condition)) {                                                        \
    if (std::getenv("CI") != nullptr) FAIL() << "missing in CI: " << (what); \
    GTEST_SKIP() << "missing here: " << (what);                              \
  }
