// make_big_jar PATH: writes the benchmarks' jar of 100,000 entries.
#include <cstdio>
#include <exception>

#include "big_jar.h"
#include "testing/zip_builder.h"

// Exits 2 on wrong usage, 1 when building or writing the jar throws, else 0.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_big_jar PATH\n");
    return 2;
  }
  try {
    // Uses the default entry count, kBigJarEntries.
    tovik::WriteBytes(argv[1], tovik::MakeBigJar());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
