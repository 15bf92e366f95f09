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

  ZipBuilder& Add(std::string name, std::string_view content, Method method = Method::kStored);
  // The archive: local headers and data, the central directory, and the end
  // record with the comment.
  std::vector<std::uint8_t> Build(std::string_view comment = {}) const;

 private:
  struct Entry {
    std::string name;
    std::uint16_t method;
    std::uint32_t crc;
    std::uint32_t uncompressed_size;
    std::string data;
  };
  std::vector<Entry> entries_;
};

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace tovik
