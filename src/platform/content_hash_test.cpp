#include "platform/content_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace tovik {
namespace {

// The published SHA-256 test vectors (FIPS 180-2), and one of more bytes
// than a single block with every byte value in it.
TEST(ContentHashTest, MatchesThePublishedVectors) {
  struct Case {
    std::string bytes;
    const char* hash;
  };
  std::string all_bytes;
  for (int i = 0; i < 256 * 4; ++i) all_bytes += static_cast<char>(i & 0xFF);
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1'000'000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {all_bytes, "785b0751fc2c53dc14a4ce3d800e69ef9ce1009eb327ccf458afe09c242c26c9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContentHash(c.bytes), c.hash) << c.bytes.size() << " bytes";
  }
}

TEST(ContentHashTest, ANulByteCounts) {
  EXPECT_NE(ContentHash(std::string("a\0b", 3)), ContentHash("ab"));
}

}  // namespace
}  // namespace tovik
