// Writes small zip archives in memory, for the tests and benchmarks of the
// archive reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

// Raw deflate data, as a zip entry holds it (no zlib header or checksum).
std::string RawDeflate(std::string_view data);

class ZipBuilder {
 public:
  enum class Method { kStored, kDeflated };
  // Whether sizes and offsets go into zip64 records and extra fields: only
  // the entry count, when it does not fit in 16 bits, or all of them; or
  // none, the count wrapping in its 16-bit field as old writers let it.
  enum class Zip64 { kWhenNeeded, kAlways, kNever };

  // An entry as its records state it; data is what is stored.
  struct Entry {
    std::string name;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint64_t uncompressed_size = 0;
    std::string data;
  };
  // The entry that Add(name, content, method) adds, to be altered.
  static Entry MakeEntry(std::string name, std::string_view content,
                         Method method = Method::kStored);

  ZipBuilder& Add(std::string name, std::string_view content, Method method = Method::kStored);
  ZipBuilder& Add(Entry entry);
  // The archive: local headers and data, the central directory, the zip64
  // end record and its locator when needed, and the end record with the
  // comment.
  std::vector<std::uint8_t> Build(std::string_view comment = {},
                                  Zip64 zip64 = Zip64::kWhenNeeded) const;

 private:
  std::vector<Entry> entries_;
};

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace tovik
