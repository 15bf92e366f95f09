/*
 * Builds zip archives in memory. Add takes each entry's CRC-32 over the uncompressed content and
 * keeps either the content itself or its raw deflate form. Build writes each entry's local header
 * and data into one buffer and its central directory record into a second, recording in that
 * record where the local header began. The directory is then appended, and the end record gives
 * its size and offset. Times, dates and versions are fixed, so the same entries always yield the
 * same bytes.
 */
#include "readjar/zip_builder.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace tovik {

namespace {

// Appends integers least significant byte first. U32 is two U16 calls, low half first, and each
// call returns the writer so fields chain in file order.
struct LittleEndianWriter {
  LittleEndianWriter& U16(std::uint32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    return *this;
  }
  LittleEndianWriter& U32(std::uint32_t value) { return U16(value).U16(value >> 16); }
  LittleEndianWriter& Raw(std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes.size()); }

  std::vector<std::uint8_t> bytes;
};

constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kDosTime = 0x6000;  // 12:00:00
constexpr std::uint16_t kDosDate = 0x5A21;  // 2025-01-01

}  // namespace

std::string RawDeflate(std::string_view data) {
  z_stream zlib{};
  // A negative window size makes deflate emit raw data with no zlib header or trailer.
  if (deflateInit2(&zlib, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // deflateBound leaves enough room for a single Z_FINISH call to complete the stream.
  std::string out(deflateBound(&zlib, static_cast<uLong>(data.size())), '\0');
  zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zlib.avail_in = static_cast<uInt>(data.size());
  zlib.next_out = reinterpret_cast<Bytef*>(out.data());
  zlib.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&zlib, Z_FINISH);
  out.resize(zlib.total_out);
  deflateEnd(&zlib);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

ZipBuilder& ZipBuilder::Add(std::string name, std::string_view content, Method method) {
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
  const bool deflated = method == Method::kDeflated;
  // The method field is Z_DEFLATED, zlib's deflate method number, or 0 for stored content.
  entries_.push_back({std::move(name), static_cast<std::uint16_t>(deflated ? Z_DEFLATED : 0), crc,
                      static_cast<std::uint32_t>(content.size()),
                      deflated ? RawDeflate(content) : std::string(content)});
  return *this;
}

std::vector<std::uint8_t> ZipBuilder::Build(std::string_view comment) const {
  LittleEndianWriter out;
  LittleEndianWriter directory;
  for (const Entry& entry : entries_) {
    const auto name_length = static_cast<std::uint32_t>(entry.name.size());
    const auto data_size = static_cast<std::uint32_t>(entry.data.size());
    directory.U32(0x02014B50).U16(kVersion).U16(kVersion).U16(0).U16(entry.method);
    directory.U16(kDosTime).U16(kDosDate).U32(entry.crc).U32(data_size);
    directory.U32(entry.uncompressed_size).U16(name_length).U16(0).U16(0).U16(0).U16(0).U32(0);
    // The local header's offset is the output size before that header is written.
    directory.U32(out.Size()).Raw(entry.name);
    out.U32(0x04034B50).U16(kVersion).U16(0).U16(entry.method).U16(kDosTime).U16(kDosDate);
    out.U32(entry.crc).U32(data_size).U32(entry.uncompressed_size).U16(name_length).U16(0);
    out.Raw(entry.name).Raw(entry.data);
  }
  const std::uint32_t directory_offset = out.Size();
  const auto count = static_cast<std::uint32_t>(entries_.size());
  out.bytes.insert(out.bytes.end(), directory.bytes.begin(), directory.bytes.end());
  out.U32(0x06054B50).U16(0).U16(0).U16(count).U16(count).U32(directory.Size());
  // The directory offset was taken before the directory was appended, so it points at the
  // directory's first record.
  out.U32(directory_offset).U16(static_cast<std::uint32_t>(comment.size())).Raw(comment);
  return out.bytes;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Checking the stream state after the write catches a file that failed to open as well as a
  // failed write.
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace tovik
