// The runtimes the end-to-end tables run on: the machine's JDK 17 and, where
// installed, a JDK 25. A test that takes them as parameters skips the ones
// that are not there.
#pragma once

namespace tovik::test_support {

struct Jdk {
  const char* name;  // for the test's name
  const char* home;
  int release;
};

inline constexpr Jdk kJdks[] = {{"Jdk17", "/usr/lib/jvm/java-17-openjdk-amd64", 17},
                                {"Jdk25", "/usr/lib/jvm/temurin-25-jdk-amd64", 25}};

}  // namespace tovik::test_support
