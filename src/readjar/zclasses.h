// A read-only stream that inflates zlib-format data taken from another stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <zlib.h>

#include "platform/exception.h"
#include "platform/stream.h"

namespace tovik {

class EZlibError : public Exception {
  using Exception::Exception;
};

class EDecompressionError : public EZlibError {
  using EZlibError::EZlibError;
};

// Passes a zlib result through, raising EDecompressionError "dcheck error"
// when it is negative.
int DCheck(int code);

// What the compressed bytes are: a zlib stream (2-byte header, Adler-32
// trailer) or raw deflate data, as a zip entry holds it.
enum class TInflateFormat { kZlib, kRawDeflate };

// Its position is the number of bytes inflated so far; it can only move
// forward, or back to 0, and cannot tell its size.
class TDecompressionStream : public TStream {
 public:
  // Inflates from source's current position on; source must outlive the
  // stream.
  explicit TDecompressionStream(TStream& source, TInflateFormat format = TInflateFormat::kZlib);
  // Inflates the memory stream from its current position and frees it with
  // itself.
  explicit TDecompressionStream(std::unique_ptr<TMemoryStream> source);
  ~TDecompressionStream() override;
  TDecompressionStream(const TDecompressionStream&) = delete;
  TDecompressionStream& operator=(const TDecompressionStream&) = delete;

  // Delivers fewer bytes than asked only at the end of the compressed data
  // or of source.
  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  // Rewinds to 0 (which assumes the compressed data starts at source's
  // position 0) or skips forward; anything else is an invalid operation.
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

  // Whether the compressed data has come to its end marker, as opposed to
  // source running out before it.
  bool Ended() const { return ended_; }
  // zlib's account of the last failure, or empty.
  std::string ErrorText() const { return zlib_.msg ? zlib_.msg : ""; }

 private:
  void Rewind();
  void Skip(std::int64_t count);

  std::unique_ptr<TMemoryStream> owned_source_;
  TStream& source_;
  // Where the next compressed bytes are in source_, so that others may move
  // source_ between reads.
  std::int64_t source_position_;
  z_stream zlib_{};
  std::int64_t position_ = 0;
  bool ended_ = false;
  std::unique_ptr<Bytef[]> input_buffer_;
};

}  // namespace tovik
