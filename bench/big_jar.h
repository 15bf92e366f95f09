// A jar of many small entries, to measure how the archive reader scales with
// the size of the central directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovik {

inline constexpr std::size_t kBigJarEntries = 50000;
inline constexpr char kBigJarMainClass[] = "com.acme.p49.Class49999";

// entry_count small stored class entries, then a deflated manifest naming
// kBigJarMainClass. The manifest comes last, so finding it scans every name.
std::vector<std::uint8_t> MakeBigJar(std::size_t entry_count = kBigJarEntries);

}  // namespace tovik
