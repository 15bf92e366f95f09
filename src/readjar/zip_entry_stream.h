// The bytes of one archive entry as a stream, read from the archive only as
// they are asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/stream.h"
#include "readjar/readjar.h"
#include "readjar/zclasses.h"

namespace tovik {

// A read-only window onto the bytes [start, start + length) of another
// stream, which must outlive it.
class TStreamSlice : public TStream {
 public:
  TStreamSlice(TStream& base, std::uint64_t start, std::uint64_t length)
      : base_(base), start_(start), length_(length) {}

  // Whether the base stream holds every byte of the window.
  bool Complete();

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  // Moves within the window; a position outside it raises EReadError.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

 private:
  TStream& base_;
  std::uint64_t start_;
  std::uint64_t length_;
  std::uint64_t position_ = 0;
};

// Stored data is copied and deflated data inflated as it is read. The entry
// delivers no more than its stated size, and once that is reached it checks
// that the data ends there and that its CRC-32 is the stated one. Every
// message begins with the context, which names the archive and the entry.
class TZipEntryStream : public TStream {
 public:
  // The entry's data starts at data_offset in archive, which must outlive
  // the stream. Raises EZipException for a method or an encryption it cannot
  // read, and EReadError when the archive ends before the stated data does.
  TZipEntryStream(TStream& archive, const TZipEntry& entry, std::uint64_t data_offset,
                  std::string context);

  // Raises EZipException when the data ends before or goes on after the
  // stated size or its CRC-32 differs, EDecompressionError when the deflate
  // data is corrupt, and EReadError when the compressed data is cut off.
  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  // Only tells the position: the entry is read once, from start to end.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(stated_size_); }

 private:
  template <typename Error>
  [[noreturn]] void Fail(const std::string& problem) const {
    throw Error(context_ + problem);
  }
  std::size_t ReadData(void* buffer, std::size_t count);
  void CheckEnd();

  std::string context_;
  std::uint64_t stated_size_;
  std::uint32_t stated_crc_;
  std::uint64_t delivered_ = 0;
  std::uint32_t crc_ = 0;
  TStreamSlice data_;
  // Only for deflated entries.
  std::unique_ptr<TDecompressionStream> inflater_;
};

}  // namespace tovik
