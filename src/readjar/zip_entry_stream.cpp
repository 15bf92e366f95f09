/*
 * Delivers the uncompressed bytes of one zip entry as a stream, checking them against the entry's
 * record as they are read. TStreamSlice confines reads to the entry's compressed bytes in the
 * archive and sets the archive's position before each read. For deflated entries, a raw-deflate
 * TDecompressionStream reads from that slice. TZipEntryStream stops at the stated uncompressed
 * size and keeps a running CRC-32; on reaching that size it checks that deflate data ends there
 * and that the CRC matches.
 */
#include "readjar/zip_entry_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace tovik {

namespace {

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kEncryptedFlag = 0x0001;
constexpr char kReadError[] = "Stream read error";

// The methods the zip format names, so that a refusal says which one it is.
std::string_view MethodName(std::uint16_t method) {
  switch (method) {
    case 1:
      return "shrunk";
    case 2:
    case 3:
    case 4:
    case 5:
      return "reduced";
    case 6:
      return "imploded";
    case 9:
      return "Deflate64";
    case 10:
      return "PKWARE DCL imploded";
    case 12:
      return "bzip2";
    case 14:
      return "LZMA";
    case 16:
      return "IBM z/OS CMPSC";
    case 18:
      return "IBM TERSE";
    case 19:
      return "IBM LZ77";
    case 20:
    case 93:
      return "Zstandard";
    case 94:
      return "MP3";
    case 95:
      return "XZ";
    case 96:
      return "JPEG";
    case 97:
      return "WavPack";
    case 98:
      return "PPMd";
    case 99:
      return "AES encrypted";
    default:
      return "unknown";
  }
}

std::string Hex(std::uint32_t value) {
  char text[11];
  // The prefix, eight hex digits and the terminator fill the eleven chars exactly.
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

}  // namespace

bool TStreamSlice::Complete() {
  const auto size = static_cast<std::uint64_t>(base_.Size());
  // length_ is checked first and then subtracted from size, so start_ + length_ is never computed
  // and cannot overflow.
  return length_ <= size && start_ <= size - length_;
}

std::size_t TStreamSlice::Read(void* buffer, std::size_t count) {
  // Seek keeps position_ within length_, and reads add at most what remains, so this subtraction
  // cannot underflow.
  const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, length_ - position_));
  if (wanted == 0) return 0;
  // Sets the base position before every read, so other code moving the base between reads does not
  // matter.
  base_.SetPosition(static_cast<std::int64_t>(start_ + position_));
  const std::size_t got = base_.Read(buffer, wanted);
  position_ += got;
  return got;
}

std::size_t TStreamSlice::Write(const void*, std::size_t) { throw EReadError(kReadError); }

std::int64_t TStreamSlice::Seek(std::int64_t offset, TSeekOrigin origin) {
  const std::int64_t base = origin == TSeekOrigin::kBeginning ? 0
                            : origin == TSeekOrigin::kCurrent ? static_cast<std::int64_t>(position_)
                                                             : static_cast<std::int64_t>(length_);
  const std::int64_t target = base + offset;
  // Any target from 0 to length_ is accepted; with length_ 10, Seek(-3, kEnd) moves to 7.
  if (target < 0 || static_cast<std::uint64_t>(target) > length_) throw EReadError(kReadError);
  position_ = static_cast<std::uint64_t>(target);
  return target;
}

TZipEntryStream::TZipEntryStream(TStream& archive, const TZipEntry& entry, std::uint64_t data_offset,
                                 std::string context)
    : context_(std::move(context)),
      stated_size_(entry.UncompressedSize),
      stated_crc_(entry.Crc32),
      data_(archive, data_offset, entry.CompressedSize) {
  if (entry.Flags & kEncryptedFlag) Fail<EZipException>("encrypted entries are not supported");
  if (entry.Method == kStored) {
    if (entry.CompressedSize != entry.UncompressedSize) {
      Fail<EZipException>("error in zip entry format");
    }
  } else if (entry.Method == kDeflated) {
    inflater_ = std::make_unique<TDecompressionStream>(data_, TInflateFormat::kRawDeflate);
  } else {
    Fail<EZipException>("compression method " + std::to_string(entry.Method) + " (" +
                        std::string(MethodName(entry.Method)) + ") is not supported");
  }
  // Checked last, so an entry with an unsupported method or a bad stored size is reported as such
  // even if its data also runs past the archive.
  if (!data_.Complete()) Fail<EReadError>(kReadError);
}

std::size_t TZipEntryStream::Read(void* buffer, std::size_t count) {
  // Reads never go past the stated size. Once it is reached they return 0, so CheckEnd runs once;
  // an entry stated as empty never reaches CheckEnd at all.
  const auto wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(count, stated_size_ - delivered_));
  if (wanted == 0) return 0;
  const std::size_t got = ReadData(buffer, wanted);
  // Both sources deliver less than asked only where their data ends.
  if (got < wanted) {
    // A short read without the deflate end marker means the archive bytes ran out. With the
    // marker, the entry inflated short, for example 90 bytes of a stated 100.
    if (!inflater_ || !inflater_->Ended()) Fail<EReadError>(kReadError);
    Fail<EZipException>("inflates to " + std::to_string(delivered_ + got) + " bytes, not the " +
                        std::to_string(stated_size_) + " its record states");
  }
  // The CRC is updated only with bytes actually handed out, in order.
  crc_ = static_cast<std::uint32_t>(crc32_z(crc_, static_cast<const Bytef*>(buffer), got));
  delivered_ += got;
  if (delivered_ == stated_size_) CheckEnd();
  return got;
}

std::size_t TZipEntryStream::Write(const void*, std::size_t) { throw EReadError(kReadError); }

std::int64_t TZipEntryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  // Only a query for the current position is allowed, and it returns the number of bytes
  // delivered.
  if (offset != 0 || origin != TSeekOrigin::kCurrent) throw EReadError(kReadError);
  return static_cast<std::int64_t>(delivered_);
}

std::size_t TZipEntryStream::ReadData(void* buffer, std::size_t count) {
  if (!inflater_) return data_.Read(buffer, count);
  try {
    return inflater_->Read(buffer, count);
  } catch (const EDecompressionError&) {
    const std::string reason = inflater_->ErrorText();
    Fail<EDecompressionError>("deflate data is corrupt" +
                              (reason.empty() ? "" : " (" + reason + ")"));
  }
}

// The stated size has been delivered: deflate data must end here, and the
// bytes must be the ones the record's CRC-32 was taken of.
void TZipEntryStream::CheckEnd() {
  if (inflater_) {
    std::uint8_t beyond;
    // One more byte from the inflater shows whether the deflate data goes on past the stated size.
    if (ReadData(&beyond, 1) != 0) {
      Fail<EZipException>("inflates to more than the " + std::to_string(stated_size_) +
                          " bytes its record states");
    }
    // No extra byte but no end marker either means the compressed bytes ran out before the deflate
    // data ended.
    if (!inflater_->Ended()) Fail<EReadError>(kReadError);
  }
  if (crc_ != stated_crc_) {
    Fail<EZipException>("CRC-32 of the data is " + Hex(crc_) + ", its record states " +
                        Hex(stated_crc_));
  }
}

}  // namespace tovik
