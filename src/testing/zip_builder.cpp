/*
 * Lays out zip archives byte by byte. MakeEntry computes the CRC-32 of the content and, if asked,
 * raw-deflates it; Add queues entries in order. Build writes each entry's local header and data
 * while collecting its central directory record in a second buffer, then appends that directory
 * and the end records. Every number goes through LittleEndianWriter, which appends the low byte
 * first and returns itself so calls chain. Entries are written as given, so an altered Entry
 * yields records that disagree with the data.
 */
#include "testing/zip_builder.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace tovik {

namespace {

struct LittleEndianWriter {
  // Keeps only the low 16 bits of value; U32 and U64 are built from it, low half first, so
  // 0x12345678 becomes the bytes 78 56 34 12.
  LittleEndianWriter& U16(std::uint32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    return *this;
  }
  LittleEndianWriter& U32(std::uint32_t value) { return U16(value).U16(value >> 16); }
  LittleEndianWriter& U64(std::uint64_t value) {
    return U32(static_cast<std::uint32_t>(value)).U32(static_cast<std::uint32_t>(value >> 32));
  }
  LittleEndianWriter& Raw(std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  std::vector<std::uint8_t> bytes;
};

constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kDosTime = 0x6000;  // 12:00:00
constexpr std::uint16_t kDosDate = 0x5A21;  // 2025-01-01
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint32_t kMarker32 = 0xFFFFFFFF;

}  // namespace

std::string RawDeflate(std::string_view data) {
  z_stream zlib{};
  // Negative window bits ask zlib for raw deflate, with no header or trailer.
  if (deflateInit2(&zlib, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // deflateBound sizes the buffer for the worst case, so the single Z_FINISH call can complete; if
  // it does not, the result is not Z_STREAM_END and the function throws.
  std::string out(deflateBound(&zlib, static_cast<uLong>(data.size())), '\0');
  zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zlib.avail_in = static_cast<uInt>(data.size());
  zlib.next_out = reinterpret_cast<Bytef*>(out.data());
  zlib.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&zlib, Z_FINISH);
  out.resize(zlib.total_out);
  // The stream is released before the result is checked, so the throw below does not leak it.
  deflateEnd(&zlib);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

ZipBuilder::Entry ZipBuilder::MakeEntry(std::string name, std::string_view content, Method method) {
  // The CRC is of the content before compression, as is the uncompressed size.
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
  const bool deflated = method == Method::kDeflated;
  return {std::move(name), static_cast<std::uint16_t>(deflated ? Z_DEFLATED : 0), 0, crc,
          content.size(),  deflated ? RawDeflate(content) : std::string(content)};
}

ZipBuilder& ZipBuilder::Add(std::string name, std::string_view content, Method method) {
  return Add(MakeEntry(std::move(name), content, method));
}

ZipBuilder& ZipBuilder::Add(Entry entry) {
  entries_.push_back(std::move(entry));
  return *this;
}

std::vector<std::uint8_t> ZipBuilder::Build(std::string_view comment, Zip64 zip64) const {
  const bool all_zip64 = zip64 == Zip64::kAlways;
  // Values that stand in a zip64 extra field are marked in the record.
  const auto field = [&](std::uint64_t value) {
    // With kAlways, every size and offset field holds all ones and the real value goes in the
    // extra field; otherwise the value is cut to 32 bits.
    return all_zip64 ? kMarker32 : static_cast<std::uint32_t>(value);
  };
  LittleEndianWriter out;
  LittleEndianWriter directory;
  for (const Entry& entry : entries_) {
    const auto name_length = static_cast<std::uint32_t>(entry.name.size());
    // The local header's offset is taken before that header is written; the directory goes to its
    // own buffer and is appended after all the data.
    const std::uint64_t offset = out.bytes.size();
    directory.U32(0x02014B50).U16(kVersion).U16(kVersion).U16(entry.flags).U16(entry.method);
    directory.U16(kDosTime).U16(kDosDate).U32(entry.crc).U32(field(entry.data.size()));
    // The extra field is 28 bytes: a 4-byte header and three 64-bit values, namely the
    // uncompressed size, the compressed size and the offset.
    directory.U32(field(entry.uncompressed_size)).U16(name_length).U16(all_zip64 ? 28 : 0);
    directory.U16(0).U16(0).U16(0).U32(0).U32(field(offset)).Raw(entry.name);
    if (all_zip64) {
      directory.U16(kZip64ExtraId).U16(24).U64(entry.uncompressed_size).U64(entry.data.size());
      directory.U64(offset);
    }
    out.U32(0x04034B50).U16(kVersion).U16(entry.flags).U16(entry.method).U16(kDosTime);
    out.U16(kDosDate).U32(entry.crc).U32(field(entry.data.size()));
    // Here it is 20 bytes: the header and two 64-bit sizes, as a local header carries no offset.
    out.U32(field(entry.uncompressed_size)).U16(name_length).U16(all_zip64 ? 20 : 0);
    out.Raw(entry.name);
    if (all_zip64)
      out.U16(kZip64ExtraId).U16(16).U64(entry.uncompressed_size).U64(entry.data.size());
    out.Raw(entry.data);
  }
  // Taken before the directory is appended, so it is the directory's start.
  const std::uint64_t directory_offset = out.bytes.size();
  const std::uint64_t count = entries_.size();
  out.bytes.insert(out.bytes.end(), directory.bytes.begin(), directory.bytes.end());
  // kWhenNeeded adds the zip64 end records only for a count above 65535; kNever never adds them.
  const bool zip64_end = all_zip64 || (count > 0xFFFF && zip64 == Zip64::kWhenNeeded);
  if (zip64_end) {
    const std::uint64_t zip64_end_offset = out.bytes.size();
    // 44 is the size of the record after its signature and size field: 2+2+4+4+8+8+8+8.
    out.U32(0x06064B50).U64(44).U16(45).U16(45).U32(0).U32(0).U64(count).U64(count);
    out.U64(directory.bytes.size()).U64(directory_offset);
    // The locator points back at the zip64 end record just written.
    out.U32(0x07064B50).U32(0).U64(zip64_end_offset).U32(1);
  }
  // Under kNever the count wraps: 70000 entries are written as 70000 - 65536 = 4464; counts up to
  // 65535 are written as they are.
  const std::uint32_t count16 = zip64_end ? 0xFFFF : static_cast<std::uint16_t>(count);
  out.U32(0x06054B50).U16(0).U16(0).U16(count16).U16(count16).U32(field(directory.bytes.size()));
  // U16 cuts the comment length to 16 bits in the same way.
  out.U32(field(directory_offset)).U16(static_cast<std::uint32_t>(comment.size())).Raw(comment);
  return out.bytes;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Checked after the write, so a file that could not be opened or written throws.
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace tovik
