/*
 * Builds the benchmark jar in memory: filler class entries, one real class file with main, then a
 * deflated manifest naming it.
 */
#include "big_jar.h"

#include <string>

#include "testing/class_file_builder.h"
#include "testing/zip_builder.h"

namespace tovik {

std::vector<std::uint8_t> MakeBigJar(std::size_t entry_count) {
  ZipBuilder builder;
  // Leaves one slot for the main class; i + 1 avoids wrapping when entry_count is 0.
  for (std::size_t i = 0; i + 1 < entry_count; ++i) {
    const std::string number = std::to_string(i);
    // Class 12345 goes in package p12.
    builder.Add("com/acme/p" + std::to_string(i / 1000) + "/Class" + number + ".class",
                "\xCA\xFE\xBA\xBE class " + number);
  }
  const std::vector<std::uint8_t> main_class =
      MinimalClassFile("com/acme/p99/Class99999", /*with_main=*/true);
  builder.Add(kBigJarMainEntry, std::string(main_class.begin(), main_class.end()));
  builder.Add("META-INF/MANIFEST.MF",
              std::string("Manifest-Version: 1.0\r\nMain-Class: ") + kBigJarMainClass +
                  "\r\nCreated-By: tovik benchmarks\r\n\r\n",
              ZipBuilder::Method::kDeflated);
  return builder.Build();
}

}  // namespace tovik
