/*
 * Builds blocks of performance data byte by byte and checks that PerfDataCounter finds single long
 * counters by their whole name in both byte orders, passes over other entries, and gives nothing
 * for a cut block or a wrong magic. The builder keeps the entries in entries_ as they are added
 * and writes the header only in Build, because the header holds their count and the total size.
 */
#include "runtime/vm_counters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tovik {
namespace {

// A block of performance data as a VM writes it, in either byte order.
class TPerfDataBuilder {
 public:
  explicit TPerfDataBuilder(bool little_endian) : little_(little_endian) {}

  // A counter: a single value of type 'J'.
  TPerfDataBuilder& Long(const std::string& name, std::int64_t value) {
    std::string data;
    Put(data, static_cast<std::uint64_t>(value), 8);
    // A vector length of 0 with type 'J' is the one kind of entry FindCounter reads as a counter;
    // the data is the value's 8 bytes in the builder's byte order.
    return Entry(name, 0, 'J', data);
  }
  // A vector of bytes, as the VM keeps its texts.
  TPerfDataBuilder& Text(const std::string& name, const std::string& text) {
    // The nonzero vector length and type 'B' make FindCounter pass over this entry even when its
    // name matches; the length counts the closing zero byte, so "text" gives 5.
    return Entry(name, static_cast<std::uint32_t>(text.size() + 1), 'B', text + '\0');
  }

  std::string Build() const {
    // The magic is written as literal bytes, always big-endian, because the reader checks it
    // before it knows the byte order; the next byte is 1 for little-endian and 0 for big-endian.
    std::string block = "\xca\xfe\xc0\xc0";
    block += static_cast<char>(little_ ? 1 : 0);
    block += std::string("\x02\x00\x01", 3);
    // The header is 32 bytes: 4 magic, 1 order, 3 more, 4 used, 4 overflow, 8 time, 4 first-entry
    // offset and 4 count, so "used" is 32 plus the entries' bytes.
    Put(block, kHeaderSize + entries_.size(), 4);  // used
    Put(block, 0, 4);                              // overflow
    Put(block, 0, 8);                              // time of the last change
    Put(block, kHeaderSize, 4);
    Put(block, count_, 4);
    return block + entries_;
  }

 private:
  static constexpr std::size_t kHeaderSize = 32;
  static constexpr std::uint32_t kFieldsSize = 20;

  TPerfDataBuilder& Entry(const std::string& name, std::uint32_t vector_length, char type,
                          const std::string& data) {
    const std::string named = name + '\0';
    // An entry is 20 bytes of fields, then the zero-ended name, then the data: for Long("sun.big")
    // the name takes 8 bytes, the data offset is 28 and the length 36, which the reader adds to
    // reach the next entry.
    const auto data_offset = static_cast<std::uint32_t>(kFieldsSize + named.size());
    std::string entry;
    Put(entry, data_offset + data.size(), 4);
    Put(entry, kFieldsSize, 4);
    Put(entry, vector_length, 4);
    entry += type;
    entry += std::string("\x00\x01\x01", 3);
    Put(entry, data_offset, 4);
    entries_ += entry + named + data;
    ++count_;
    return *this;
  }
  void Put(std::string& out, std::uint64_t value, int size) const {
    for (int index = 0; index < size; ++index) {
      // Writes the low size bytes of value, lowest first when little-endian: Put(x, 0x0102, 2)
      // gives 02 01, or 01 02 when big-endian.
      const int shift = 8 * (little_ ? index : size - 1 - index);
      out += static_cast<char>(value >> shift & 0xff);
    }
  }

  bool little_;
  std::string entries_;
  std::uint32_t count_ = 0;
};

TEST(PerfDataCounterTest, FindsACounterByNameInEitherByteOrder) {
  for (const bool little : {true, false}) {
    const std::string block = TPerfDataBuilder(little)
                                  .Text("java.cls.loadedClasses.note", "text")
                                  .Long("java.cls.sharedLoadedClasses", 511)
                                  .Long("java.cls.loadedClasses", 27)
                                  .Long("sun.big", -(std::int64_t{1} << 40))
                                  .Build();
    EXPECT_EQ(PerfDataCounter(block, "java.cls.loadedClasses"), 27) << little;
    EXPECT_EQ(PerfDataCounter(block, "java.cls.sharedLoadedClasses"), 511) << little;
    EXPECT_EQ(PerfDataCounter(block, "sun.big"), -(std::int64_t{1} << 40)) << little;
    EXPECT_EQ(PerfDataCounter(block, "java.cls"), std::nullopt) << little;
    EXPECT_EQ(PerfDataCounter(block, "java.cls.loadedClasses.note"), std::nullopt)
        << "a text is no counter";
  }
}

// A block cut anywhere, or that is not one, gives no counter and is never
// read past its end.
TEST(PerfDataCounterTest, ABlockThatIsNotWholeOrNotOneHasNoCounter) {
  const std::string block =
      TPerfDataBuilder(true).Long("a.first", 1).Long("java.cls.loadedClasses", 27).Build();
  // Each length short of the whole block, 0 included, cuts it inside the header, an entry's
  // fields, a name or a value.
  for (std::size_t size = 0; size < block.size(); ++size) {
    EXPECT_EQ(PerfDataCounter(block.substr(0, size), "java.cls.loadedClasses"), std::nullopt)
        << size;
  }
  std::string other = block;
  other[0] = 'P';
  EXPECT_EQ(PerfDataCounter(other, "java.cls.loadedClasses"), std::nullopt);
}

}  // namespace
}  // namespace tovik
