#include "big_jar.h"

#include <string>

#include "testing/zip_builder.h"

namespace tovik {

std::vector<std::uint8_t> MakeBigJar(std::size_t entry_count) {
  ZipBuilder builder;
  for (std::size_t i = 0; i < entry_count; ++i) {
    const std::string number = std::to_string(i);
    builder.Add("com/acme/p" + std::to_string(i / 1000) + "/Class" + number + ".class",
                "\xCA\xFE\xBA\xBE class " + number);
  }
  builder.Add("META-INF/MANIFEST.MF",
              std::string("Manifest-Version: 1.0\r\nMain-Class: ") + kBigJarMainClass +
                  "\r\nCreated-By: tovik benchmarks\r\n\r\n",
              ZipBuilder::Method::kDeflated);
  return builder.Build();
}

}  // namespace tovik
