/*
 * Implements the generic stream helpers on top of the virtual Read, Write and Seek, plus a
 * read-only file stream and a growable memory stream. Size, ReadBuffer and CopyFrom work for any
 * subclass. TFileStream opens through native::OpenForReading and records its size once at open.
 * TMemoryStream keeps a byte vector and a position that may lie past its end.
 */
#include "platform/stream.h"

#include <algorithm>
#include <cstring>

#include "platform/exception.h"
#include "platform/native_file.h"

namespace tovik {

std::int64_t TStream::Size() {
  const std::int64_t position = Position();
  // Seeking to the end gives the size; the saved position is then restored.
  const std::int64_t size = Seek(0, TSeekOrigin::kEnd);
  SetPosition(position);
  return size;
}

void TStream::ReadBuffer(void* buffer, std::size_t count) {
  // A zero count skips Read entirely, so it succeeds even at the end of the stream.
  if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  // Count 0 ignores source's current position: it rewinds and copies source's whole size.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  constexpr std::int64_t kChunk = 64 * 1024;
  // The buffer holds min(count, 64 KiB); copying 5 bytes uses a 5-byte buffer.
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min(count, kChunk)));
  for (std::int64_t left = count; left > 0;) {
    const auto piece = static_cast<std::size_t>(std::min(left, kChunk));
    // ReadBuffer raises EReadError when source runs out before piece bytes.
    source.ReadBuffer(chunk.data(), piece);
    if (Write(chunk.data(), piece) != piece) throw EInOutError("Stream write error");
    left -= static_cast<std::int64_t>(piece);
  }
  return count;
}

namespace {

std::FILE* OpenOrRaise(const std::string& path) {
  const native::TReadableFile opened = native::OpenForReading(path);
  // Checked before the null handle, so a FIFO, socket or device raises ENotRegularFile and not a
  // generic open error.
  if (opened.not_regular) throw ENotRegularFile(path);
  if (opened.file == nullptr) {
    throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(opened.error));
  }
  return opened.file;
}

}  // namespace

TFileStream::TFileStream(const std::string& path) : file_(OpenOrRaise(path)) {
  // The size is measured once here, and Size returns this stored value afterwards.
  size_ = native::SeekFile(file_, 0, SEEK_END);
  native::SeekFile(file_, 0, SEEK_SET);
  // A failed seek, reported as a negative size, closes the handle before raising, because the
  // destructor will not run.
  if (size_ < 0) {
    std::fclose(file_);
    throw EFOpenError("Cannot open file \"" + path + "\". Not a regular file");
  }
}

TFileStream::~TFileStream() { std::fclose(file_); }

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  const std::size_t got = std::fread(buffer, 1, count, file_);
  // A short read without the error flag set means end of file, and the short count is returned.
  if (got < count && std::ferror(file_)) throw EInOutError("File read error");
  return got;
}

std::size_t TFileStream::Write(const void*, std::size_t) {
  throw EInOutError("Stream write error: file opened for reading");
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::kBeginning ? SEEK_SET
                     : origin == TSeekOrigin::kCurrent ? SEEK_CUR
                                                      : SEEK_END;
  const std::int64_t position = native::SeekFile(file_, offset, whence);
  if (position < 0) throw EInOutError("File seek error");
  return position;
}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
  // A position at or past the end leaves nothing available, so Read returns 0.
  const std::size_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
  const std::size_t got = std::min(count, available);
  if (got != 0) std::memcpy(buffer, bytes_.data() + position_, got);
  position_ += got;
  return got;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
  // Writing past the end resizes the vector, which zero-fills the gap. Writing 2 bytes at position
  // 6 of 4 gives 8 bytes, with bytes 4 and 5 zero.
  if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
  if (count != 0) std::memcpy(bytes_.data() + position_, buffer, count);
  position_ += count;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  // kEnd measures from Size(), the vector's length.
  const std::int64_t base = origin == TSeekOrigin::kBeginning ? 0
                            : origin == TSeekOrigin::kCurrent ? static_cast<std::int64_t>(position_)
                                                             : Size();
  const std::int64_t position = base + offset;
  // A negative position is refused; a position past the end is allowed and only affects later
  // reads and writes.
  if (position < 0) throw EInOutError("Stream seek error");
  position_ = static_cast<std::size_t>(position);
  return position;
}

std::string ReadFileText(const std::string& path) {
  TFileStream file(path);
  // The buffer is sized from the size recorded at open, and ReadBuffer then requires exactly that
  // many bytes.
  std::string text(static_cast<std::size_t>(file.Size()), '\0');
  file.ReadBuffer(text.data(), text.size());
  return text;
}

}  // namespace tovik
