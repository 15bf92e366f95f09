/*
 * Inflates zlib or raw deflate data pulled from a borrowed or owned source stream in 64 KiB
 * blocks, and exposes the inflated bytes as a forward-only stream. Read refills zlib's input from
 * source_ at the remembered source_position_, so other users may move the source between calls,
 * and it counts inflated bytes in position_. Seek works through Rewind, which resets zlib and
 * starts again at source position 0, or through Skip, which reads and discards. Every negative
 * zlib result passes through DCheck and becomes EDecompressionError.
 */
#include "readjar/zclasses.h"

#include <algorithm>
#include <climits>

namespace tovik {

namespace {

constexpr std::size_t kInputBufferSize = 64 * 1024;
constexpr std::size_t kSkipPieceSize = 4096;
constexpr char kDCheckError[] = "dcheck error";

[[noreturn]] void InvalidOperation() { throw EDecompressionError("Invalid stream operation"); }

}  // namespace

// zlib signals failure with negative codes; positive results such as Z_STREAM_END or Z_NEED_DICT
// pass through for the caller to judge.
int DCheck(int code) {
  if (code < 0) throw EDecompressionError(kDCheckError);
  return code;
}

TDecompressionStream::TDecompressionStream(TStream& source, TInflateFormat format)
    : source_(source),
      source_position_(source.Position()),
      input_buffer_(std::make_unique_for_overwrite<Bytef[]>(kInputBufferSize)) {
  // A negative window size is zlib's way of asking for raw deflate data.
  DCheck(inflateInit2(&zlib_, format == TInflateFormat::kRawDeflate ? -MAX_WBITS : MAX_WBITS));
}

TDecompressionStream::TDecompressionStream(std::unique_ptr<TMemoryStream> source)
    : TDecompressionStream(*source) {
  owned_source_ = std::move(source);
}

TDecompressionStream::~TDecompressionStream() { inflateEnd(&zlib_); }

std::size_t TDecompressionStream::Read(void* buffer, std::size_t count) {
  // Another user of source_ may have moved it since the last refill, and reading from anywhere
  // else would feed zlib the wrong bytes.
  if (source_.Position() != source_position_) source_.SetPosition(source_position_);
  auto* out = static_cast<Bytef*>(buffer);
  std::size_t produced = 0;
  // Once the compressed data has ended, whatever follows it in source_ is
  // not inflated.
  while (produced < count && !ended_) {
    if (zlib_.avail_in == 0) {
      const std::size_t got = source_.Read(input_buffer_.get(), kInputBufferSize);
      if (got == 0) break;
      zlib_.next_in = input_buffer_.get();
      zlib_.avail_in = static_cast<uInt>(got);
      source_position_ += static_cast<std::int64_t>(got);
    }
    // avail_out is a uInt, so a request larger than UINT_MAX is served over several inflate calls.
    const auto room = static_cast<uInt>(std::min<std::size_t>(count - produced, UINT_MAX));
    zlib_.next_out = out + produced;
    zlib_.avail_out = room;
    const int result = DCheck(inflate(&zlib_, Z_NO_FLUSH));
    const std::size_t piece = room - zlib_.avail_out;
    produced += piece;
    position_ += static_cast<std::int64_t>(piece);
    // No dictionary is ever given, so inflate could make no further progress.
    if (result == Z_NEED_DICT) throw EDecompressionError(kDCheckError);
    ended_ = result == Z_STREAM_END;
  }
  return produced;
}

std::size_t TDecompressionStream::Write(const void*, std::size_t) { InvalidOperation(); }

std::int64_t TDecompressionStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  if (origin == TSeekOrigin::kBeginning && offset == 0) {
    Rewind();
  } else if (origin == TSeekOrigin::kBeginning && offset > position_) {
    Skip(offset - position_);
  } else if (origin == TSeekOrigin::kCurrent && offset >= 0) {
    Skip(offset);
  } else {
    // A negative offset, or an offset from the beginning at or before a nonzero position, lands
    // here; at position 100, Seek(100, kBeginning) is refused.
    InvalidOperation();
  }
  return position_;
}

void TDecompressionStream::Rewind() {
  DCheck(inflateReset(&zlib_));
  // Drops input that is already buffered, so the next Read refills from source position 0.
  zlib_.avail_in = 0;
  source_.SetPosition(0);
  source_position_ = 0;
  position_ = 0;
  ended_ = false;
}

void TDecompressionStream::Skip(std::int64_t count) {
  Bytef scratch[kSkipPieceSize];
  while (count > 0) {
    const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(count, kSkipPieceSize));
    // ReadBuffer wants the whole piece, so skipping past the end of the data raises an error,
    // which the tests expect to be EReadError.
    ReadBuffer(scratch, piece);
    count -= static_cast<std::int64_t>(piece);
  }
}

}  // namespace tovik
