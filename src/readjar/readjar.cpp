#include "readjar/readjar.h"

#include <algorithm>
#include <limits>
#include <span>

#include "platform/byte_cursor.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "readjar/zip_entry_stream.h"

namespace tovik {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr std::uint32_t kZip64EndSignature = 0x06064B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kCentralRecordSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kMaxCommentLength = 65535;
// The smallest archive that holds an entry has 98 bytes (a local header, a
// central record and the end record); anything of 64 bytes or fewer is not
// taken for an archive.
constexpr std::uint64_t kLargestRefusedSize = 64;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
// What a record holds in a field whose value is in a zip64 record or field.
constexpr std::uint16_t kZip64Marker16 = 0xFFFF;
constexpr std::uint32_t kZip64Marker32 = 0xFFFFFFFF;
constexpr char kFormatProblem[] = "file format problem in zipfile";
constexpr char kShortZip64Extra[] =
    "zip64 extra field is too short for the values its record marks";
constexpr char kReadError[] = "Stream read error";

using ZipCursor = TByteCursor<EZipException>;

ZipCursor Cursor(std::span<const std::uint8_t> bytes) { return ZipCursor(bytes, kFormatProblem); }

// Names, extra fields and comments end at their first zero byte, if any.
std::string_view UpToZero(std::string_view text) { return text.substr(0, text.find('\0')); }

// Checks the central-directory record at the cursor and moves past it.
void SkipCentralRecord(ZipCursor& in) {
  if (in.Remaining() < kCentralRecordSize) throw EZipException(kFormatProblem);
  if (in.U32LE() != kCentralSignature) throw EZipException("invalid entry header signature");
  in.Skip(24);  // versions, flags, method, time, date, CRC-32, sizes
  const std::size_t name_length = in.U16LE();
  const std::size_t extra_length = in.U16LE();
  const std::size_t comment_length = in.U16LE();
  in.Skip(12);  // disk, attributes, local header offset
  if (in.Remaining() < name_length + extra_length + comment_length) {
    throw EZipException("error in zip entry format");
  }
  in.Skip(name_length + extra_length + comment_length);
}

// A field too small for its value holds the marker, and the zip64 extra
// field holds the value instead: for those fields only, in this order.
void ApplyZip64Extra(std::span<const std::uint8_t> extra, TZipEntry& entry) {
  ZipCursor in = Cursor(extra);
  while (in.Remaining() >= 4) {
    const std::uint16_t id = in.U16LE();
    const std::uint16_t size = in.U16LE();
    // Past a block that overruns the field nothing can be told apart.
    if (size > in.Remaining()) return;
    ZipCursor block(in.Take(size), kShortZip64Extra);
    if (id != kZip64ExtraId) continue;
    if (entry.UncompressedSize == kZip64Marker32) entry.UncompressedSize = block.U64LE();
    if (entry.CompressedSize == kZip64Marker32) entry.CompressedSize = block.U64LE();
    if (entry.LocalHeaderOffset == kZip64Marker32) entry.LocalHeaderOffset = block.U64LE();
    if (entry.DiskNumberStart == kZip64Marker16) entry.DiskNumberStart = block.U32LE();
    return;
  }
}

// Whether the cursor stands at a central-directory record's signature.
bool AtCentralRecord(ZipCursor in) {
  return in.Remaining() >= 4 && in.U32LE() == kCentralSignature;
}

// Decodes a record that SkipCentralRecord has accepted.
TZipEntry DecodeCentralRecord(std::span<const std::uint8_t> record) {
  ZipCursor in = Cursor(record);
  in.Skip(4);  // the signature
  TZipEntry entry;
  entry.VersionMadeBy = in.U16LE();
  entry.VersionNeeded = in.U16LE();
  entry.Flags = in.U16LE();
  entry.Method = in.U16LE();
  entry.ModTime = in.U16LE();
  entry.ModDate = in.U16LE();
  entry.Crc32 = in.U32LE();
  entry.CompressedSize = in.U32LE();
  entry.UncompressedSize = in.U32LE();
  const std::size_t name_length = in.U16LE();
  const std::size_t extra_length = in.U16LE();
  const std::size_t comment_length = in.U16LE();
  entry.DiskNumberStart = in.U16LE();
  entry.InternalAttributes = in.U16LE();
  entry.ExternalAttributes = in.U32LE();
  entry.LocalHeaderOffset = in.U32LE();
  entry.Name = UpToZero(in.Text(name_length));
  const std::span<const std::uint8_t> extra = in.Take(extra_length);
  ApplyZip64Extra(extra, entry);
  entry.Extra = UpToZero({reinterpret_cast<const char*>(extra.data()), extra.size()});
  entry.Comment = UpToZero(in.Text(comment_length));
  return entry;
}

const std::string& ExistingFile(const std::string& file_name) {
  if (!FileExists(file_name)) throw EFOpenError("cannot open " + file_name);
  return file_name;
}

}  // namespace

TZipFile::TZipFile(const std::string& file_name)
    : file_name_(file_name), archive_stream_(ExistingFile(file_name)) {
  const std::uint64_t end_record = FindEndRecord();
  try {
    ListEntries(LocateDirectory(end_record));
  } catch (const EZipException& error) {
    throw EZipException(file_name_ + ": " + error.Message());
  }
}

void TZipFile::ListEntries(const TDirectoryLocation& directory) {
  archive_start_ = LengthInFront(directory);
  ReadDirectory(directory.offset + archive_start_, directory.size);
  ZipCursor in = Cursor(Directory());
  records_.reserve(
      std::min<std::uint64_t>(directory.entry_count, directory_size_ / kCentralRecordSize));
  while (records_.size() < directory.entry_count ||
         (!directory.exact_count && AtCentralRecord(in))) {
    records_.push_back(in.Offset());
    SkipCentralRecord(in);
  }
}

// The end record's comment must end exactly at the end of the file; the
// record is looked for backwards from there, over every length a comment
// can have.
std::uint64_t TZipFile::FindEndRecord() {
  const auto size = static_cast<std::uint64_t>(archive_stream_.Size());
  if (size > kLargestRefusedSize) {
    const std::uint64_t first =
        size - std::min<std::uint64_t>(size, kEndRecordSize + kMaxCommentLength);
    const std::vector<std::uint8_t> tail = ReadAt(first, static_cast<std::size_t>(size - first));
    for (std::size_t at = tail.size() - kEndRecordSize + 1; at-- > 0;) {
      ZipCursor in = Cursor(std::span(tail).subspan(at));
      if (in.U32LE() != kEndSignature) continue;
      in.Skip(16);
      if (at + kEndRecordSize + in.U16LE() == tail.size()) return first + at;
    }
  }
  throw EZipException(file_name_ + " does not appear to be a valid zip file.");
}

// From the end record, or from the zip64 end record when a locator stands
// just before it: the zip64 record holds the values that the end record's
// fields are too small for.
TZipFile::TDirectoryLocation TZipFile::LocateDirectory(std::uint64_t end_record) {
  if (end_record >= kZip64LocatorSize) {
    const std::uint64_t locator = end_record - kZip64LocatorSize;
    if (Cursor(ReadAt(locator, 4)).U32LE() == kZip64LocatorSignature) return ReadZip64End(locator);
  }
  const std::vector<std::uint8_t> record = ReadAt(end_record, kEndRecordSize);
  ZipCursor in = Cursor(record);
  in.Skip(4);  // the signature
  // This disk's number and the directory's disk, read as one.
  if (in.U32LE() != 0) throw EZipException("multiple disk archives not supported");
  TDirectoryLocation directory;
  directory.entry_count = in.U16LE();
  directory.exact_count = false;
  in.Skip(2);  // the total over all disks
  directory.size = in.U32LE();
  directory.offset = in.U32LE();
  directory.end = end_record;
  return directory;
}

TZipFile::TDirectoryLocation TZipFile::ReadZip64End(std::uint64_t locator) {
  const std::vector<std::uint8_t> locator_bytes = ReadAt(locator, kZip64LocatorSize);
  ZipCursor in_locator = Cursor(locator_bytes);
  in_locator.Skip(4);  // the signature
  const std::uint32_t record_disk = in_locator.U32LE();
  const std::uint64_t offset = in_locator.U64LE();
  const std::uint32_t disk_count = in_locator.U32LE();
  if (record_disk != 0 || disk_count > 1) {
    throw EZipException("multiple disk archives not supported");
  }
  // The zip64 end record stands before its locator, where the locator says:
  // an archive with data in front of it, which that offset does not count,
  // is refused, as the JDK's reader refuses it.
  if (offset > locator || locator - offset < kZip64EndSize) throw EZipException(kFormatProblem);
  const std::vector<std::uint8_t> record = ReadAt(offset, kZip64EndSize);
  ZipCursor in = Cursor(record);
  if (in.U32LE() != kZip64EndSignature) throw EZipException(kFormatProblem);
  in.Skip(12);  // the record's size, the versions
  // This disk's number and the directory's disk.
  if (in.U64LE() != 0) throw EZipException("multiple disk archives not supported");
  TDirectoryLocation directory;
  directory.entry_count = in.U64LE();
  directory.exact_count = true;
  in.Skip(8);  // the total over all disks
  directory.size = in.U64LE();
  directory.offset = in.U64LE();
  directory.end = offset;
  return directory;
}

// The offsets that the records state do not count data in front of the
// archive (a launch script before an executable jar), and `java -jar` reads
// such an archive: the directory really starts its size before the record
// that follows it. When it is said to start earlier, and a directory record
// stands where it really starts, the difference is the length of that data;
// otherwise everything is read where the records say.
std::uint64_t TZipFile::LengthInFront(const TDirectoryLocation& directory) {
  if (directory.size == 0 || directory.size > directory.end) return 0;
  const std::uint64_t start = directory.end - directory.size;
  if (start <= directory.offset) return 0;
  const std::vector<std::uint8_t> signature = ReadAt(start, 4);
  return AtCentralRecord(Cursor(signature)) ? start - directory.offset : 0;
}

// A directory said to reach past the end of the file is kept only as far as
// it exists, so that a record cut off there fails as cut off. The block is
// not cleared before the read fills it: with many entries it is megabytes.
void TZipFile::ReadDirectory(std::uint64_t offset, std::uint64_t size) {
  directory_size_ = static_cast<std::size_t>(AvailableAt(offset, size));
  directory_ = std::make_unique_for_overwrite<std::uint8_t[]>(directory_size_);
  // An offset past the end may not even be a position the file can take.
  if (directory_size_ == 0) return;
  archive_stream_.SetPosition(static_cast<std::int64_t>(offset));
  archive_stream_.ReadBuffer(directory_.get(), directory_size_);
}

std::span<const std::uint8_t> TZipFile::Record(std::size_t index) const {
  if (index >= records_.size()) {
    throw EListError::OutOfBounds(static_cast<std::int64_t>(index));
  }
  return Directory().subspan(records_[index]);
}

// The record was checked when the archive was opened, all but its zip64
// extra field, which is read only now.
TZipEntry TZipFile::Entry(std::size_t index) const {
  const std::span<const std::uint8_t> record = Record(index);
  try {
    return DecodeCentralRecord(record);
  } catch (const EZipException& error) {
    throw EZipException(file_name_ + ": entry " + std::string(Name(index)) + ": " +
                        error.Message());
  }
}

std::string_view TZipFile::Name(std::size_t index) const {
  ZipCursor in = Cursor(Record(index));
  in.Skip(28);  // up to the name's length
  const std::size_t name_length = in.U16LE();
  in.Skip(kCentralRecordSize - 30);
  return UpToZero(in.Text(name_length));
}

std::ptrdiff_t TZipFile::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (SameText(Name(i), name)) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

std::unique_ptr<TStream> TZipFile::OpenEntry(std::size_t index) { return OpenEntry(Entry(index)); }

std::unique_ptr<TStream> TZipFile::OpenEntry(const TZipEntry& entry) {
  // An offset so large that the sum would wrap is past the end of any file.
  constexpr std::uint64_t kBeyondAnyFile = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t local_header = entry.LocalHeaderOffset > kBeyondAnyFile - archive_start_
                                         ? kBeyondAnyFile
                                         : archive_start_ + entry.LocalHeaderOffset;
  const std::vector<std::uint8_t> header = ReadAt(local_header, kLocalHeaderSize);
  if (header.size() < kLocalHeaderSize) throw EReadError(Context(entry) + kReadError);
  ZipCursor in = Cursor(header);
  if (in.U32LE() != kLocalSignature) {
    throw EZipException(Context(entry) + "invalid local header signature");
  }
  in.Skip(22);  // versions, flags, method, time, date, CRC-32, sizes: the record's count
  // The local name and extra lengths, which may differ from the central ones.
  const std::uint64_t name_length = in.U16LE();
  const std::uint64_t extra_length = in.U16LE();
  return std::make_unique<TZipEntryStream>(
      archive_stream_, entry, local_header + kLocalHeaderSize + name_length + extra_length,
      Context(entry));
}

std::unique_ptr<TStream> TZipFile::OpenClassSizedEntry(std::size_t index) {
  const TZipEntry entry = Entry(index);
  if (entry.UncompressedSize > kLargestClassSize) {
    throw EZipException(Context(entry) + std::to_string(entry.UncompressedSize) +
                        " bytes, larger than any class a Java VM accepts");
  }
  return OpenEntry(entry);
}

std::unique_ptr<TMemoryStream> TZipFile::ExtractEntry(std::size_t index) {
  const std::unique_ptr<TStream> in = OpenClassSizedEntry(index);
  auto result = std::make_unique<TMemoryStream>();
  if (const std::int64_t size = in->Size(); size != 0) result->CopyFrom(*in, size);
  result->SetPosition(0);
  return result;
}

std::unique_ptr<TMemoryStream> TZipFile::ExtractByName(std::string_view name) {
  const std::ptrdiff_t index = IndexOf(name);
  return index < 0 ? nullptr : ExtractEntry(static_cast<std::size_t>(index));
}

std::string TZipFile::Context(const TZipEntry& entry) const {
  return file_name_ + ": entry " + entry.Name + ": ";
}

// How many of count bytes at offset exist in the file.
std::uint64_t TZipFile::AvailableAt(std::uint64_t offset, std::uint64_t count) {
  const auto size = static_cast<std::uint64_t>(archive_stream_.Size());
  return offset >= size ? 0 : std::min(count, size - offset);
}

// Up to count bytes at offset: only those that exist in the file.
std::vector<std::uint8_t> TZipFile::ReadAt(std::uint64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(AvailableAt(offset, count)));
  if (bytes.empty()) return bytes;
  archive_stream_.SetPosition(static_cast<std::int64_t>(offset));
  archive_stream_.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

}  // namespace tovik
