// Reads zip and jar archives far enough to start a class from one: the entry
// list from the central directory, the bytes of one entry (stored or
// deflated), and the Main-Class attribute of the manifest.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exception.h"
#include "platform/stream.h"

namespace tovik {

// Every format error of an archive.
class EZipException : public Exception {
  using Exception::Exception;
};

// One central-directory record. Names keep their '/' separators and case.
struct TZipEntry {
  std::uint16_t VersionMadeBy = 0;
  std::uint16_t VersionNeeded = 0;
  std::uint16_t Flags = 0;
  std::uint16_t Method = 0;
  std::uint16_t ModTime = 0;
  std::uint16_t ModDate = 0;
  std::uint32_t Crc32 = 0;
  std::uint32_t CompressedSize = 0;
  std::uint32_t UncompressedSize = 0;
  std::uint16_t DiskNumberStart = 0;
  std::uint16_t InternalAttributes = 0;
  std::uint32_t ExternalAttributes = 0;
  std::uint32_t LocalHeaderOffset = 0;
  std::string Name;
  std::string Extra;
  std::string Comment;
};

// A single-disk archive with 32-bit sizes and offsets, kept open for the
// object's whole life. The central directory is read and checked once; an
// entry's record is decoded when it is asked for.
class TZipFile {
 public:
  // Lists every entry in central-directory order, duplicates kept. Raises
  // EFOpenError "cannot open " + file_name when there is no such file, and
  // EZipException for an archive it cannot read.
  explicit TZipFile(const std::string& file_name);

  std::size_t Count() const { return records_.size(); }
  // Entry i (0-based); anything else raises EListError.
  TZipEntry Entry(std::size_t index) const;
  std::string_view Name(std::size_t index) const;
  // The first entry, in directory order, whose name equals name ignoring
  // case; -1 when there is none.
  std::ptrdiff_t IndexOf(std::string_view name) const;

  // The entry's bytes, positioned at 0. Raises EZipException,
  // EDecompressionError, or EReadError when the data is shorter than the
  // sizes say; the archive stays usable.
  std::unique_ptr<MemoryStream> ExtractEntry(std::size_t index);
  // ExtractEntry of IndexOf(name), or null when there is no such entry.
  std::unique_ptr<MemoryStream> ExtractByName(std::string_view name);

 private:
  std::int64_t FindEndRecord();
  void ReadDirectory(std::int64_t offset, std::size_t size);
  std::span<const std::uint8_t> Record(std::size_t index) const;
  std::size_t AvailableAt(std::int64_t offset, std::size_t count);
  std::vector<std::uint8_t> ReadAt(std::int64_t offset, std::size_t count);
  void RequireBytesAt(std::int64_t offset, std::size_t count);

  std::string file_name_;
  FileStream archive_stream_;
  // The bytes of the central directory that exist in the file.
  std::unique_ptr<std::uint8_t[]> directory_;
  std::size_t directory_size_ = 0;
  // Where each entry's record starts in directory_.
  std::vector<std::uint32_t> records_;
};

// The dotted class name of the manifest's Main-Class attribute, or empty when
// there is no manifest or no such attribute.
std::string ReadManifestMainClass(TZipFile& zip);

}  // namespace tovik
