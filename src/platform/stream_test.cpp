/*
 * Checks memory-stream reads, writes and seeks, ReadBuffer on short reads, and both CopyFrom
 * modes. It also opens a file stream on a real file, a missing path, a directory and a device.
 */
#include "platform/stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/exception.h"
#include "platform/path.h"
#include "support/scratch_dir.h"

namespace tovik {
namespace {

TEST(StreamTest, MemoryStreamReadsWritesAndSeeks) {
  TMemoryStream stream({1, 2, 3, 4});
  std::uint8_t buffer[8] = {};
  EXPECT_EQ(stream.Read(buffer, 3), 3u);
  EXPECT_EQ(stream.Position(), 3);
  EXPECT_EQ(stream.Read(buffer, 8), 1u);
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(stream.Read(buffer, 8), 0u);
  // Two bytes before the end of 4 gives position 2. Writing 3 bytes there overwrites 3 and 4 and
  // grows the stream to 5.
  EXPECT_EQ(stream.Seek(-2, TSeekOrigin::kEnd), 2);
  stream.Write("\x09\x08\x07", 3);
  EXPECT_EQ(stream.Bytes(), (std::vector<std::uint8_t>{1, 2, 9, 8, 7}));
  // A position before the beginning is refused.
  EXPECT_THROW(stream.Seek(-1, TSeekOrigin::kBeginning), EInOutError);
}

TEST(StreamTest, ReadBufferFailsOnAShortRead) {
  TMemoryStream stream({1, 2});
  std::uint8_t buffer[4];
  EXPECT_THROW(stream.ReadBuffer(buffer, 3), EReadError);
  stream.SetPosition(0);
  EXPECT_NO_THROW(stream.ReadBuffer(buffer, 2));
  EXPECT_NO_THROW(stream.ReadBuffer(buffer, 0));
}

TEST(StreamTest, CopyFromCopiesAllOrACount) {
  TMemoryStream source({1, 2, 3, 4, 5});
  source.SetPosition(3);
  TMemoryStream whole;
  // Count 0 ignores source's position 3 and copies all 5 bytes.
  EXPECT_EQ(whole.CopyFrom(source, 0), 5);
  EXPECT_EQ(whole.Bytes(), source.Bytes());
  source.SetPosition(1);
  TMemoryStream part;
  part.CopyFrom(source, 2);
  EXPECT_EQ(part.Bytes(), (std::vector<std::uint8_t>{2, 3}));
  // After the 2-byte copy, source is at 3 with 2 bytes left, so asking for 10 raises EReadError.
  EXPECT_THROW(part.CopyFrom(source, 10), EReadError);
}

TEST(StreamTest, FileStreamReadsAFileAndRefusesWhatIsNotOne) {
  const test_support::ScratchDir scratch("tovik_stream");
  const auto& dir = scratch.Path();
  const auto file = (dir / "data.bin").string();
  std::ofstream(file, std::ios::binary) << "hello";

  TFileStream stream(file);
  EXPECT_EQ(stream.Size(), 5);
  char buffer[5];
  stream.ReadBuffer(buffer, 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  EXPECT_EQ(stream.Read(buffer, 1), 0u);

  EXPECT_THROW(TFileStream((dir / "missing").string()), EFOpenError);
  // A directory is refused with EFOpenError.
  EXPECT_THROW(TFileStream(dir.string()), EFOpenError);
  // A device opens as a file does; a read of it may never end.
  EXPECT_THROW(TFileStream(kNativeStyle == TPathStyle::kPosix ? "/dev/null" : "NUL"),
               ENotRegularFile);
  try {
    TFileStream missing((dir / "missing").string());
  } catch (const EFOpenError& error) {
    // rfind from offset 0 checks only the prefix; the system error text that follows differs by
    // platform.
    EXPECT_EQ(error.Message().rfind("Cannot open file \"" + (dir / "missing").string() + "\". ", 0),
              0u);
  }
}

}  // namespace
}  // namespace tovik
