// A jar of many small entries, to measure how the archive reader scales with
// the size of the central directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovik {

// More than 65,535 entries: the count stands in a zip64 end record.
inline constexpr std::size_t kBigJarEntries = 100000;
inline constexpr char kBigJarMainClass[] = "com.acme.p99.Class99999";
inline constexpr char kBigJarMainEntry[] = "com/acme/p99/Class99999.class";

// entry_count small stored class entries, the last of them the main class
// (a real class file), then a deflated manifest naming kBigJarMainClass. The
// manifest comes last, so finding it scans every name.
std::vector<std::uint8_t> MakeBigJar(std::size_t entry_count = kBigJarEntries);

}  // namespace tovik
