/*
 * Tests TDecompressionStream against data made by zlib's compress2. The cases cover whole reads
 * and an empty read after the end, trailing bytes left uninflated, a source moved between reads,
 * rewinding and forward seeks, and refused operations with their message. They also cover corrupt
 * input reported as "dcheck error", and an owned source being freed while a borrowed one is not.
 * Noise uses a fixed seed, so each call with the same size gives the same bytes.
 */
#include "readjar/zclasses.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <random>

namespace tovik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// compressBound gives room for the worst case, and the vector is then cut to the size compress2
// reports back. The output is zlib format, with header and checksum, at level 9.
Bytes Compress(const Bytes& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

// Bytes that barely compress, so the compressed form spans several input
// blocks.
Bytes Noise(std::size_t size) {
  std::mt19937 random(42);
  Bytes bytes(size);
  // Because the seed is fixed, Noise(10) at the end of the file matches the bytes that were
  // compressed earlier.
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random() % 64);
  return bytes;
}

Bytes ReadAll(TStream& stream, std::size_t count) {
  Bytes bytes(count);
  // Shrinks to what Read delivered, so a short read shows up as a shorter vector.
  bytes.resize(stream.Read(bytes.data(), count));
  return bytes;
}

// Only EDecompressionError is caught; any other exception escapes and fails the test.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EDecompressionError& error) {
    return error.Message();
  }
  return "(no exception)";
}

TEST(ZClassesTest, InflatesAndThenReadsNothing) {
  const Bytes data = Noise(300000);
  TMemoryStream source(Compress(data));
  TDecompressionStream stream(source);
  EXPECT_EQ(ReadAll(stream, 1000), Bytes(data.begin(), data.begin() + 1000));
  EXPECT_EQ(stream.Position(), 1000);
  EXPECT_EQ(ReadAll(stream, data.size()), Bytes(data.begin() + 1000, data.end()));
  // Past the end, a read returns nothing rather than raising an error.
  EXPECT_EQ(ReadAll(stream, 10), Bytes{});
  EXPECT_EQ(stream.Position(), static_cast<std::int64_t>(data.size()));
}

TEST(ZClassesTest, StopsAtTheEndOfTheCompressedDataWhateverFollows) {
  const Bytes data = Noise(100);
  Bytes compressed = Compress(data);
  compressed.insert(compressed.end(), {'t', 'r', 'a', 'i', 'l'});
  TMemoryStream source(compressed);
  TDecompressionStream stream(source);
  EXPECT_EQ(ReadAll(stream, 500), data);
  // The five trailing bytes are never inflated, because ended_ stops the read loop.
  EXPECT_EQ(ReadAll(stream, 500), Bytes{});
}

TEST(ZClassesTest, StartsAtTheSourcePositionAndToleratesItsMovingBetweenReads) {
  const Bytes data = Noise(400000);
  Bytes bytes{'h', 'e', 'a', 'd'};
  const Bytes compressed = Compress(data);
  bytes.insert(bytes.end(), compressed.begin(), compressed.end());
  TMemoryStream source(bytes);
  // The compressed data starts after the four-byte prefix, and the stream must start inflating
  // there too.
  source.SetPosition(4);
  TDecompressionStream stream(source);
  Bytes inflated;
  while (true) {
    const Bytes piece = ReadAll(stream, 50000);
    if (piece.empty()) break;
    inflated.insert(inflated.end(), piece.begin(), piece.end());
    // Moving the source to 1 after each piece checks that Read restores its own position. With
    // 400000 noise bytes, the compressed input spans several 64 KiB refills.
    source.SetPosition(1);
  }
  EXPECT_EQ(inflated, data);
}

TEST(ZClassesTest, RewindsToZeroAndSkipsForward) {
  const Bytes data = Noise(20000);
  TMemoryStream source(Compress(data));
  TDecompressionStream stream(source);
  ReadAll(stream, 5000);
  EXPECT_EQ(stream.Seek(0, TSeekOrigin::kBeginning), 0);
  EXPECT_EQ(ReadAll(stream, 100), Bytes(data.begin(), data.begin() + 100));
  // From 100, skipping 9000 lands at 9100. The following seek to 10001 from the beginning skips
  // the remaining 901.
  EXPECT_EQ(stream.Seek(9000, TSeekOrigin::kCurrent), 9100);
  EXPECT_EQ(stream.Seek(10001, TSeekOrigin::kBeginning), 10001);
  // A zero offset from the current position skips nothing and only reports the position.
  EXPECT_EQ(stream.Seek(0, TSeekOrigin::kCurrent), 10001);
  EXPECT_EQ(ReadAll(stream, 10), Bytes(data.begin() + 10001, data.begin() + 10011));
  // Only 9989 inflated bytes remain after 10011, so the skip runs out and raises EReadError, not
  // the invalid-operation error.
  EXPECT_THROW(stream.Seek(20000, TSeekOrigin::kCurrent), EReadError);
}

TEST(ZClassesTest, RefusesWhatItCannotDo) {
  TMemoryStream source(Compress(Noise(1000)));
  TDecompressionStream stream(source);
  ReadAll(stream, 100);
  // Seek(100, kBeginning) is refused even though the stream already stands at 100, because only
  // offsets beyond the position are skipped to.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"size", [&] { stream.Size(); }},
      {"write", [&] { stream.Write("x", 1); }},
      {"back from the beginning", [&] { stream.Seek(50, TSeekOrigin::kBeginning); }},
      {"to the current position", [&] { stream.Seek(100, TSeekOrigin::kBeginning); }},
      {"negative from the beginning", [&] { stream.Seek(-1, TSeekOrigin::kBeginning); }},
      {"back from the current position", [&] { stream.Seek(-1, TSeekOrigin::kCurrent); }},
      {"from the end", [&] { stream.Seek(0, TSeekOrigin::kEnd); }},
  };
  for (const auto& [what, action] : cases) {
    EXPECT_EQ(ErrorOf(action), "Invalid stream operation") << what;
  }
  // None of the refused operations moved the stream.
  EXPECT_EQ(stream.Position(), 100);
}

TEST(ZClassesTest, BadDataIsADCheckError) {
  Bytes corrupt = Compress(Noise(1000));
  corrupt[2] = 0xFF;  // an invalid block type
  Bytes bad_header = Compress(Noise(1000));
  // Alters the first header byte, so zlib rejects the header.
  bad_header[0] = 0x79;
  // A header that asks for a preset dictionary, which is never given.
  const Bytes needs_dictionary{0x78, 0xBB, 0x00, 0x00, 0x00, 0x01, 0x03, 0x00};
  // needs_dictionary is caught by the Z_NEED_DICT check in Read, since that result is positive and
  // DCheck lets it through; the other two fail inside DCheck.
  for (const Bytes& bytes : {corrupt, bad_header, needs_dictionary}) {
    TMemoryStream source(bytes);
    TDecompressionStream stream(source);
    EXPECT_EQ(ErrorOf([&] { ReadAll(stream, 2000); }), "dcheck error");
  }
}

// Records its own destruction.
class WatchedStream : public TMemoryStream {
 public:
  WatchedStream(std::vector<std::uint8_t> bytes, bool& destroyed)
      : TMemoryStream(std::move(bytes)), destroyed_(destroyed) {}
  ~WatchedStream() override { destroyed_ = true; }

 private:
  // Held by reference, so the flag must outlive the stream.
  bool& destroyed_;
};

TEST(ZClassesTest, FreesAnOwnedSourceAndLeavesABorrowedOne) {
  const Bytes compressed = Compress(Noise(10));
  bool destroyed = false;
  {
    // The unique_ptr converts to unique_ptr<TMemoryStream> and so selects the owning constructor.
    TDecompressionStream stream(std::make_unique<WatchedStream>(compressed, destroyed));
    EXPECT_EQ(ReadAll(stream, 10), Noise(10));
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);

  bool borrowed_destroyed = false;
  WatchedStream borrowed(compressed, borrowed_destroyed);
  { TDecompressionStream stream(borrowed); }
  EXPECT_FALSE(borrowed_destroyed);
  borrowed.SetPosition(0);
  // The borrowed bytes are untouched: asking for 100 returns exactly the compressed bytes, which
  // are fewer.
  EXPECT_EQ(ReadAll(borrowed, 100), compressed);
}

}  // namespace
}  // namespace tovik
