#include "readjar/readjar.h"

#include <algorithm>
#include <span>

#include "platform/file_system.h"
#include "platform/text.h"
#include "readjar/zclasses.h"

namespace tovik {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::int64_t kEndRecordSize = 22;
constexpr std::size_t kCentralRecordSize = 46;
constexpr std::size_t kNameLengthOffset = 28;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::int64_t kMaxCommentLength = 65535;
constexpr std::int64_t kSearchWindow = 64;
// Consecutive windows overlap by four bytes, so a signature that straddles
// two of them is still seen.
constexpr std::int64_t kSearchStep = kSearchWindow - 4;
constexpr char kManifestName[] = "meta-inf/Manifest.mf";
constexpr std::string_view kMainClassAttribute = "Main-Class:";

std::uint16_t LoadU16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t LoadU32(const std::uint8_t* bytes) {
  return LoadU16(bytes) | static_cast<std::uint32_t>(LoadU16(bytes + 2)) << 16;
}

// Names, extra fields and comments end at their first zero byte, if any.
std::string_view UpToZero(std::string_view text) { return text.substr(0, text.find('\0')); }

// Reads little-endian fields from a block and fails closed: asking for more
// than the block holds raises instead of reading past it.
class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t Offset() const { return offset_; }
  std::size_t Remaining() const { return bytes_.size() - offset_; }
  std::uint16_t U16() { return LoadU16(Take(2)); }
  std::uint32_t U32() { return LoadU32(Take(4)); }
  std::string Text(std::size_t count) {
    return std::string(UpToZero({reinterpret_cast<const char*>(Take(count)), count}));
  }
  void Skip(std::size_t count) { Take(count); }

 private:
  const std::uint8_t* Take(std::size_t count) {
    if (count > Remaining()) throw EZipException("file format problem in zipfile");
    const std::uint8_t* first = bytes_.data() + offset_;
    offset_ += count;
    return first;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
};

// Checks the central-directory record at the cursor and moves past it.
void SkipCentralRecord(ByteCursor& in) {
  if (in.Remaining() < kCentralRecordSize) throw EZipException("file format problem in zipfile");
  if (in.U32() != kCentralSignature) throw EZipException("invalid entry header signature");
  in.Skip(24);  // versions, flags, method, time, date, CRC-32, sizes
  const std::size_t name_length = in.U16();
  const std::size_t extra_length = in.U16();
  const std::size_t comment_length = in.U16();
  in.Skip(12);  // disk, attributes, local header offset
  if (in.Remaining() < name_length + extra_length + comment_length) {
    throw EZipException("error in zip entry format");
  }
  in.Skip(name_length + extra_length + comment_length);
}

// Decodes a record that SkipCentralRecord has accepted.
TZipEntry DecodeCentralRecord(std::span<const std::uint8_t> record) {
  ByteCursor in(record);
  in.Skip(4);  // the signature
  TZipEntry entry;
  entry.VersionMadeBy = in.U16();
  entry.VersionNeeded = in.U16();
  entry.Flags = in.U16();
  entry.Method = in.U16();
  entry.ModTime = in.U16();
  entry.ModDate = in.U16();
  entry.Crc32 = in.U32();
  entry.CompressedSize = in.U32();
  entry.UncompressedSize = in.U32();
  const std::size_t name_length = in.U16();
  const std::size_t extra_length = in.U16();
  const std::size_t comment_length = in.U16();
  entry.DiskNumberStart = in.U16();
  entry.InternalAttributes = in.U16();
  entry.ExternalAttributes = in.U32();
  entry.LocalHeaderOffset = in.U32();
  entry.Name = in.Text(name_length);
  entry.Extra = in.Text(extra_length);
  entry.Comment = in.Text(comment_length);
  return entry;
}

const std::string& ExistingFile(const std::string& file_name) {
  if (!FileExists(file_name)) throw EFOpenError("cannot open " + file_name);
  return file_name;
}

}  // namespace

TZipFile::TZipFile(const std::string& file_name)
    : file_name_(file_name), archive_stream_(ExistingFile(file_name)) {
  const std::vector<std::uint8_t> end_record = ReadAt(FindEndRecord(), kEndRecordSize);
  ByteCursor in(end_record);
  in.Skip(4);  // the signature
  // This disk's number and the directory's disk, read as one.
  if (in.U32() != 0) throw EZipException("multiple disk archives not supported");
  const std::uint16_t entry_count = in.U16();
  in.Skip(2);  // the total over all disks
  const std::uint32_t directory_size = in.U32();
  const std::uint32_t directory_offset = in.U32();

  ReadDirectory(directory_offset, directory_size);
  ByteCursor in_directory({directory_.get(), directory_size_});
  records_.reserve(std::min<std::size_t>(entry_count, directory_size_ / kCentralRecordSize));
  for (std::uint16_t i = 0; i < entry_count; ++i) {
    records_.push_back(static_cast<std::uint32_t>(in_directory.Offset()));
    SkipCentralRecord(in_directory);
  }
}

// A directory said to reach past the end of the file is kept only as far as
// it exists, so that a record cut off there fails as cut off.
void TZipFile::ReadDirectory(std::int64_t offset, std::size_t size) {
  directory_size_ = AvailableAt(offset, size);
  directory_ = std::make_unique_for_overwrite<std::uint8_t[]>(directory_size_);
  archive_stream_.SetPosition(offset);
  archive_stream_.ReadBuffer(directory_.get(), directory_size_);
}

std::span<const std::uint8_t> TZipFile::Record(std::size_t index) const {
  if (index >= records_.size()) {
    throw EListError::OutOfBounds(static_cast<std::int64_t>(index));
  }
  return std::span(directory_.get(), directory_size_).subspan(records_[index]);
}

TZipEntry TZipFile::Entry(std::size_t index) const { return DecodeCentralRecord(Record(index)); }

std::string_view TZipFile::Name(std::size_t index) const {
  const std::span<const std::uint8_t> record = Record(index);
  const auto name = record.subspan(kCentralRecordSize, LoadU16(&record[kNameLengthOffset]));
  return UpToZero({reinterpret_cast<const char*>(name.data()), name.size()});
}

std::ptrdiff_t TZipFile::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (SameText(Name(i), name)) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

std::unique_ptr<MemoryStream> TZipFile::ExtractEntry(std::size_t index) {
  const TZipEntry entry = Entry(index);
  std::uint8_t header[kLocalHeaderSize];
  archive_stream_.SetPosition(entry.LocalHeaderOffset);
  archive_stream_.ReadBuffer(header, sizeof header);
  if (LoadU32(header) != kLocalSignature) throw EZipException("invalid local header signature");
  // The local name and extra lengths, which may differ from the central ones.
  const std::int64_t data_offset = std::int64_t{entry.LocalHeaderOffset} + kLocalHeaderSize +
                                   LoadU16(header + 26) + LoadU16(header + 28);

  if (entry.UncompressedSize == 0) return std::make_unique<MemoryStream>();
  // The method field is not consulted: equal sizes mean stored.
  if (entry.CompressedSize == entry.UncompressedSize) {
    RequireBytesAt(data_offset, entry.UncompressedSize);
    return std::make_unique<MemoryStream>(ReadAt(data_offset, entry.UncompressedSize));
  }
  // The entry holds raw deflate data; a zlib header in front of it lets the
  // zlib-format inflater take it. The missing checksum at its end is never
  // reached, since reading stops after UncompressedSize bytes.
  RequireBytesAt(data_offset, entry.CompressedSize);
  std::vector<std::uint8_t> compressed(2 + std::size_t{entry.CompressedSize});
  compressed[0] = 0x78;
  compressed[1] = 0x9C;
  archive_stream_.SetPosition(data_offset);
  archive_stream_.ReadBuffer(compressed.data() + 2, entry.CompressedSize);
  TDecompressionStream inflater(std::make_unique<MemoryStream>(std::move(compressed)));
  auto result = std::make_unique<MemoryStream>();
  result->CopyFrom(inflater, entry.UncompressedSize);
  result->SetPosition(0);
  return result;
}

std::unique_ptr<MemoryStream> TZipFile::ExtractByName(std::string_view name) {
  const std::ptrdiff_t index = IndexOf(name);
  return index < 0 ? nullptr : ExtractEntry(static_cast<std::size_t>(index));
}

// Scans backwards from the end in overlapping windows for the end record
// whose comment ends exactly at the end of the file.
std::int64_t TZipFile::FindEndRecord() {
  const std::int64_t size = archive_stream_.Size();
  const std::int64_t lower_bound = std::max<std::int64_t>(size - kMaxCommentLength, 0);
  for (std::int64_t start = size - kSearchWindow; start > lower_bound; start -= kSearchStep) {
    const std::vector<std::uint8_t> window = ReadAt(start, kSearchWindow);
    for (auto j = static_cast<std::int64_t>(window.size()) - 4; j >= 0; --j) {
      const std::int64_t record = start + j;
      if (LoadU32(&window[j]) != kEndSignature || record + kEndRecordSize > size) continue;
      const std::uint16_t comment_length = LoadU16(ReadAt(record + 20, 2).data());
      if (record + kEndRecordSize + comment_length == size) return record;
    }
  }
  throw EZipException(file_name_ + " does not appear to be a valid zip file.");
}

// How many of count bytes at offset exist in the file.
std::size_t TZipFile::AvailableAt(std::int64_t offset, std::size_t count) {
  const std::int64_t available = std::max<std::int64_t>(archive_stream_.Size() - offset, 0);
  return static_cast<std::size_t>(std::min<std::int64_t>(count, available));
}

// Up to count bytes at offset: only those that exist in the file.
std::vector<std::uint8_t> TZipFile::ReadAt(std::int64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(AvailableAt(offset, count));
  archive_stream_.SetPosition(offset);
  archive_stream_.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

// Checked before anything is allocated for bytes the file does not have.
void TZipFile::RequireBytesAt(std::int64_t offset, std::size_t count) {
  if (AvailableAt(offset, count) < count) throw EReadError("Stream read error");
}

std::string ReadManifestMainClass(TZipFile& zip) {
  const std::unique_ptr<MemoryStream> manifest = zip.ExtractByName(kManifestName);
  if (!manifest) return {};
  const std::string_view text =
      UpToZero({reinterpret_cast<const char*>(manifest->Bytes().data()), manifest->Bytes().size()});
  const auto attribute = text.find(kMainClassAttribute);
  if (attribute == std::string_view::npos) return {};
  std::string_view value = text.substr(attribute + kMainClassAttribute.size());
  return Trim(value.substr(0, value.find_first_of("\r\n")));
}

}  // namespace tovik
