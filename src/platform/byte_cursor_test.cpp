/*
 * Checks TByteCursor on a nine-byte block: both byte orders, reads that would pass the end, and
 * sub-cursors bounded by their block. Each check builds a fresh cursor, because every read moves
 * the offset.
 */
#include "platform/byte_cursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/exception.h"

namespace tovik {
namespace {

class ETestFormat : public Exception {
  using Exception::Exception;
};

using Cursor = TByteCursor<ETestFormat>;

// With nine bytes, an eight-byte read fits from offset 0 but not from offset 2, where seven
// remain.
const std::vector<std::uint8_t> kBytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};

TEST(ByteCursorTest, ReadsBothByteOrders) {
  Cursor in(kBytes, "short");
  EXPECT_EQ(in.U8(), 0x01);
  // Bytes 02 03 read low byte first give 0x0302; the next two, 04 05, read high byte first give
  // 0x0405, which leaves four of nine.
  EXPECT_EQ(in.U16LE(), 0x0302);
  EXPECT_EQ(in.U16BE(), 0x0405);
  EXPECT_EQ(in.Remaining(), 4u);
  Cursor again(kBytes, "short");
  EXPECT_EQ(again.U32LE(), 0x04030201u);
  EXPECT_EQ(again.U32BE(), 0x05060708u);
  EXPECT_EQ(Cursor(kBytes, "short").U64LE(), 0x0807060504030201u);
  EXPECT_EQ(Cursor(kBytes, "short").U64BE(), 0x0102030405060708u);
}

// Whatever the count, a read past the end raises the reader's error with its
// message and leaves the cursor where it was.
TEST(ByteCursorTest, ReadPastTheEndFailsAndConsumesNothing) {
  struct Case {
    const char* what;
    void (*read)(Cursor&);
  };
  const Case cases[] = {
      {"u64 of seven bytes", [](Cursor& in) { in.U64LE(); }},
      {"block one too long", [](Cursor& in) { in.Take(8); }},
      {"largest count", [](Cursor& in) { in.Skip(std::numeric_limits<std::size_t>::max()); }},
      {"sub-cursor", [](Cursor& in) { in.Sub(8); }},
  };
  for (const Case& c : cases) {
    Cursor in(kBytes, "input ends early");
    in.Skip(2);
    try {
      c.read(in);
      ADD_FAILURE() << c.what << ": read past the end";
    } catch (const ETestFormat& error) {
      EXPECT_EQ(error.Message(), "input ends early") << c.what;
    }
    EXPECT_EQ(in.Remaining(), 7u) << c.what;
  }
}

TEST(ByteCursorTest, SubCursorEndsWhereItsBlockEnds) {
  Cursor in(kBytes, "short");
  Cursor block = in.Sub(3);
  EXPECT_EQ(in.Offset(), 3u);
  EXPECT_EQ(block.Text(2), std::string_view("\x01\x02", 2));
  // The three-byte block has one byte left, so a two-byte read throws even though the outer cursor
  // holds more; the failed read keeps 0x03 for the next U8.
  EXPECT_THROW(block.U16LE(), ETestFormat);
  EXPECT_EQ(block.U8(), 0x03);
  EXPECT_EQ(in.U8(), 0x04);
}

}  // namespace
}  // namespace tovik
