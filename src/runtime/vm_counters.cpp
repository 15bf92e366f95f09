#include "runtime/vm_counters.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/byte_cursor.h"
#include "platform/path.h"

namespace tovik {

namespace {

constexpr std::uint32_t kMagic = 0xcafec0c0;  // always in big-endian order
constexpr std::uint8_t kLittleEndian = 1;
constexpr std::uint8_t kLongType = 'J';
constexpr char kDirPrefix[] = "hsperfdata_";

struct EPerfData : std::runtime_error {
  using std::runtime_error::runtime_error;
};
using TCursor = TByteCursor<EPerfData>;

// Reads the block's numbers in the byte order its header gives.
class TPerfReader {
 public:
  explicit TPerfReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  void SetLittleEndian(bool little) { little_ = little; }
  TCursor At(std::size_t offset) const {
    TCursor cursor(bytes_, "the performance data ends too early");
    cursor.Skip(offset);
    return cursor;
  }
  std::uint32_t U32(TCursor& cursor) const { return little_ ? cursor.U32LE() : cursor.U32BE(); }
  std::int64_t I64(TCursor& cursor) const {
    return static_cast<std::int64_t>(little_ ? cursor.U64LE() : cursor.U64BE());
  }
  // The text that starts at offset and ends with a zero byte.
  std::string_view Name(std::size_t offset) const {
    TCursor cursor = At(offset);
    std::size_t length = 0;
    while (cursor.U8() != 0) ++length;
    return At(offset).Text(length);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  bool little_ = false;
};

// The header: magic, byte order, versions, accessible flag, bytes used,
// overflow, time of the last change, offset of the first entry, entries.
// Each entry: its length, the offsets of its name and data from its start,
// its vector length (0 for a single value) and type.
std::optional<std::int64_t> FindCounter(TPerfReader& reader, std::string_view name) {
  TCursor header = reader.At(0);
  if (header.U32BE() != kMagic) return std::nullopt;
  reader.SetLittleEndian(header.U8() == kLittleEndian);
  header.Skip(3 + 4 + 4 + 8);
  std::size_t entry = reader.U32(header);
  const std::uint32_t entries = reader.U32(header);
  for (std::uint32_t index = 0; index < entries; ++index) {
    TCursor fields = reader.At(entry);
    const std::uint32_t length = reader.U32(fields);
    const std::uint32_t name_offset = reader.U32(fields);
    const std::uint32_t vector_length = reader.U32(fields);
    const std::uint8_t type = fields.U8();
    fields.Skip(3);
    const std::uint32_t data_offset = reader.U32(fields);
    if (length == 0) return std::nullopt;
    if (vector_length == 0 && type == kLongType && reader.Name(entry + name_offset) == name) {
      TCursor value = reader.At(entry + data_offset);
      return reader.I64(value);
    }
    entry += length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> PerfDataCounter(std::string_view data, std::string_view name) {
  TPerfReader reader(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
  try {
    return FindCounter(reader, name);
  } catch (const EPerfData&) {
    return std::nullopt;
  }
}

// The VM maps its own file alone; it removes the file as it ends, and keeps
// the memory.
std::optional<std::int64_t> VMCounter(const std::vector<TMappedFile>& mapped,
                                      std::string_view name) {
  const auto file = std::find_if(mapped.begin(), mapped.end(), [](const TMappedFile& mapping) {
    return ExtractFileName(ExtractFileDir(mapping.path)).starts_with(kDirPrefix);
  });
  return file == mapped.end() ? std::nullopt : PerfDataCounter(file->memory, name);
}

}  // namespace tovik
