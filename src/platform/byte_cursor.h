// Reads numbers and blocks from bytes held in memory, for the binary file
// readers. It fails closed: a read that would pass the end raises the
// reader's own error and consumes nothing, so a count or length taken from
// the input can never make a reader touch bytes that are not there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tovik {

// Error is the reader's exception class; it is raised with the reader's
// message, so each reader keeps one text for input that ends too early.
template <typename Error>
class TByteCursor {
 public:
  TByteCursor(std::span<const std::uint8_t> bytes, const char* overrun_message)
      : bytes_(bytes), overrun_message_(overrun_message) {}

  std::size_t Offset() const { return offset_; }
  std::size_t Remaining() const { return bytes_.size() - offset_; }

  std::uint8_t U8() { return Take(1)[0]; }
  std::uint16_t U16LE() { return static_cast<std::uint16_t>(LittleEndian(Take(2))); }
  std::uint32_t U32LE() { return static_cast<std::uint32_t>(LittleEndian(Take(4))); }
  std::uint64_t U64LE() { return LittleEndian(Take(8)); }
  std::uint16_t U16BE() { return static_cast<std::uint16_t>(BigEndian(Take(2))); }
  std::uint32_t U32BE() { return static_cast<std::uint32_t>(BigEndian(Take(4))); }
  std::uint64_t U64BE() { return BigEndian(Take(8)); }

  // The next count bytes, which stay owned by the caller's block.
  std::span<const std::uint8_t> Take(std::size_t count) {
    if (count > Remaining()) throw Error(overrun_message_);
    const std::span<const std::uint8_t> taken = bytes_.subspan(offset_, count);
    offset_ += count;
    return taken;
  }
  std::string_view Text(std::size_t count) {
    const std::span<const std::uint8_t> taken = Take(count);
    return {reinterpret_cast<const char*>(taken.data()), taken.size()};
  }
  void Skip(std::size_t count) { Take(count); }
  // A cursor over the next count bytes alone, with the same error; this one
  // moves past them.
  TByteCursor Sub(std::size_t count) { return TByteCursor(Take(count), overrun_message_); }

 private:
  static std::uint64_t LittleEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) value = value << 8 | *byte;
    return value;
  }
  static std::uint64_t BigEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    for (std::uint8_t byte : bytes) value = value << 8 | byte;
    return value;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
  const char* overrun_message_;
};

}  // namespace tovik
