// Readable byte streams: the abstract stream and its file and memory kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tovik {

enum class TSeekOrigin { kBeginning, kCurrent, kEnd };

class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to count bytes and returns how many came: fewer only at the end.
  virtual std::size_t Read(void* buffer, std::size_t count) = 0;
  virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
  // Moves the position and returns the new one.
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

  std::int64_t Position() { return Seek(0, TSeekOrigin::kCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::kBeginning); }
  // Found by seeking to the end and back, so a stream that cannot seek there
  // cannot tell its size either.
  virtual std::int64_t Size();

  // Reads exactly count bytes, or raises EReadError "Stream read error".
  void ReadBuffer(void* buffer, std::size_t count);
  // Copies count bytes from source's position; count 0 copies all of source
  // from its beginning. Raises EReadError when source ends early.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

// A regular file opened read-only. Raises EFOpenError when it cannot be
// opened, and its kind ENotRegularFile at once, without waiting or reading,
// when the path names a FIFO, socket or device.
class TFileStream : public TStream {
 public:
  explicit TFileStream(const std::string& path);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return size_; }

 private:
  std::FILE* file_;
  std::int64_t size_ = 0;
};

// The whole content of the regular file. Raises EFOpenError (or
// ENotRegularFile) when it cannot be opened, EReadError when it cannot be
// read.
std::string ReadFileText(const std::string& path);

// Bytes held in memory; writes grow it.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace tovik
