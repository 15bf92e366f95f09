// Reads zip and jar archives far enough to start a class from one: the entry
// list from the central directory (zip64 included), and the bytes of one
// entry (stored or deflated, checked against its record).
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
  // The zip64 extra field's values where the record holds its marker.
  std::uint64_t CompressedSize = 0;
  std::uint64_t UncompressedSize = 0;
  std::uint32_t DiskNumberStart = 0;
  std::uint16_t InternalAttributes = 0;
  std::uint32_t ExternalAttributes = 0;
  std::uint64_t LocalHeaderOffset = 0;
  std::string Name;
  std::string Extra;
  std::string Comment;
};

// The largest entry ExtractEntry holds in memory. A class is defined from a
// Java byte array, which has at most 2^31 - 1 bytes, so no VM accepts a
// larger class.
inline constexpr std::uint64_t kLargestClassSize = 0x7FFFFFFF;

// A single-disk archive, kept open for the object's whole life. The central
// directory is read and checked once; an entry's record is decoded when it
// is asked for. The archive may stand after other data in the file (a
// launch script, a self-extractor's program), as `java -jar` accepts it;
// not when it has zip64 end records, which the JDK refuses then as well.
class TZipFile {
 public:
  // Lists every entry in central-directory order, duplicates kept. Without
  // a zip64 end record the entries are the records that the directory
  // holds, as the end record's 16-bit count wraps in archives of more
  // entries that old writers made; it may not state more than there are.
  // Raises EFOpenError "cannot open " + file_name when there is no such
  // file, and EZipException, whose message begins with the file name, for
  // an archive it cannot read.
  explicit TZipFile(const std::string& file_name);

  const std::string& FileName() const { return file_name_; }

  std::size_t Count() const { return records_.size(); }
  // Entry i (0-based), its offset as the record states it; anything else
  // raises EListError. A zip64 extra field too short for the values its
  // record marks raises EZipException naming the archive and the entry.
  TZipEntry Entry(std::size_t index) const;
  std::string_view Name(std::size_t index) const;
  // The first entry, in directory order, whose name equals name ignoring
  // case; -1 when there is none.
  std::ptrdiff_t IndexOf(std::string_view name) const;

  // The entry's bytes as a stream that reads them from the archive as they
  // are asked for, and checks them against the record at their end (see
  // TZipEntryStream). It must not outlive the archive. Raises EZipException
  // for a bad local header, a method or an encryption the reader lacks, and
  // EReadError when the archive is shorter than the entry.
  std::unique_ptr<TStream> OpenEntry(std::size_t index);
  // OpenEntry of an entry that may be a class: one larger than
  // kLargestClassSize is refused, naming the archive and the entry, before
  // anything is read.
  std::unique_ptr<TStream> OpenClassSizedEntry(std::size_t index);
  // The entry's bytes in memory, positioned at 0. An entry larger than
  // kLargestClassSize is refused before anything is read. Raises
  // EZipException, EDecompressionError or EReadError, each naming the
  // archive and the entry; the archive stays usable.
  std::unique_ptr<TMemoryStream> ExtractEntry(std::size_t index);
  // ExtractEntry of IndexOf(name), or null when there is no such entry.
  std::unique_ptr<TMemoryStream> ExtractByName(std::string_view name);

 private:
  struct TDirectoryLocation {
    // Exact from a zip64 end record; else the least there may be.
    std::uint64_t entry_count;
    bool exact_count;
    std::uint64_t size;
    // As the end record states it, from the archive's start.
    std::uint64_t offset;
    // Where the record that follows the directory starts in the file.
    std::uint64_t end;
  };

  std::uint64_t FindEndRecord();
  void ListEntries(const TDirectoryLocation& directory);
  TDirectoryLocation LocateDirectory(std::uint64_t end_record);
  TDirectoryLocation ReadZip64End(std::uint64_t locator);
  std::uint64_t LengthInFront(const TDirectoryLocation& directory);
  void ReadDirectory(std::uint64_t offset, std::uint64_t size);
  std::span<const std::uint8_t> Record(std::size_t index) const;
  std::unique_ptr<TStream> OpenEntry(const TZipEntry& entry);
  std::string Context(const TZipEntry& entry) const;
  std::uint64_t AvailableAt(std::uint64_t offset, std::uint64_t count);
  std::vector<std::uint8_t> ReadAt(std::uint64_t offset, std::size_t count);

  std::string file_name_;
  TFileStream archive_stream_;
  // The length of the data in front of the archive, which the offsets its
  // records state do not count.
  std::uint64_t archive_start_ = 0;
  std::span<const std::uint8_t> Directory() const { return {directory_.get(), directory_size_}; }

  // The bytes of the central directory that exist in the file.
  std::unique_ptr<std::uint8_t[]> directory_;
  std::size_t directory_size_ = 0;
  // Where each entry's record starts in directory_.
  std::vector<std::size_t> records_;
};

}  // namespace tovik
