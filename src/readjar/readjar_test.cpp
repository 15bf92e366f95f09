/*
 * Checks TZipFile by building archives in memory with ZipBuilder, writing them into a directory of
 * the test's own, and reading them back through the public interface. Most tests take a good
 * archive, overwrite fields at offsets the zip format fixes, using the little-endian helpers and
 * the record locators below, and compare the exact exception type and message. The path is cut
 * from messages, or expected in them. Where an entry fails, the tests then extract another entry
 * from the same TZipFile to show that one failure leaves the object usable.
 */
#include "readjar/readjar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "readjar/manifest.h"
#include "readjar/zclasses.h"
#include "testing/zip_builder.h"

namespace tovik {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Method = ZipBuilder::Method;

// Writes the low byte first, as zip stores every multi-byte field.
void PutU16(Bytes& bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Two 16-bit halves, low half first, give the 32-bit little-endian field.
void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
  PutU16(bytes, offset, static_cast<std::uint16_t>(value));
  PutU16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

// Offsets of the records of an archive built without a comment.
std::size_t EndRecord(const Bytes& zip) { return zip.size() - 22; }
// Reads the end record's 32-bit directory offset at byte 16. The std::size_t cast on the top byte
// keeps the shift by 24 out of int, where a byte of 0x80 or more would overflow it.
std::size_t FirstCentralRecord(const Bytes& zip) {
  const std::size_t at = EndRecord(zip) + 16;
  return zip[at] | zip[at + 1] << 8 | zip[at + 2] << 16 | std::size_t{zip[at + 3]} << 24;
}

// Eight upper-case hex digits plus the terminating zero fill the 9-byte buffer exactly, matching
// the form of the CRC-32 messages.
std::string Hex(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

std::string Text(const TMemoryStream& stream) {
  return std::string(stream.Bytes().begin(), stream.Bytes().end());
}

class ReadJarTest : public testing::Test {
 protected:
  void SetUp() override {
    // The directory takes the test's name, so tests never share files, and TearDown removes it
    // whatever the outcome.
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("tovik_readjar_test_") +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const Bytes& bytes, const std::string& name = "test.jar") {
    const std::string path = (dir_ / name).string();
    WriteBytes(path, bytes);
    return path;
  }

  // The message of the error that opening the archive raises, with the
  // archive's path replaced by "PATH".
  std::string OpenError(const Bytes& bytes) {
    const std::string path = Write(bytes);
    try {
      TZipFile zip(path);
    } catch (const EZipException& error) {
      std::string message = error.Message();
      // Messages begin with the archive's path, which depends on the temporary directory, so it is
      // swapped for a fixed token before comparison.
      if (message.starts_with(path)) message.replace(0, path.size(), "PATH");
      return message;
    }
    // Reached when opening succeeded, so a case that should fail shows this text instead of the
    // expected message.
    return "(no exception)";
  }

  std::filesystem::path dir_;
};

TEST_F(ReadJarTest, ListsEntriesInDirectoryOrderWithDuplicates) {
  const Bytes bytes = ZipBuilder()
                          .Add("b/Second.class", "two")
                          .Add("a/First.class", "one one one one one one", Method::kDeflated)
                          .Add("b/Second.class", "again")
                          .Build();
  TZipFile zip(Write(bytes));
  ASSERT_EQ(zip.Count(), 3u);
  EXPECT_EQ(zip.Name(0), "b/Second.class");
  EXPECT_EQ(zip.Name(1), "a/First.class");
  EXPECT_EQ(zip.Name(2), "b/Second.class");
  EXPECT_EQ(zip.Entry(1).Method, 8);
  EXPECT_EQ(zip.Entry(1).UncompressedSize, 23u);
  EXPECT_LT(zip.Entry(1).CompressedSize, 23u);
  // Entry 2's local header follows two local headers of 30 bytes, the 14-byte name and 3 bytes of
  // "two", then the 13-byte name and the deflated bytes of entry 1.
  EXPECT_EQ(zip.Entry(2).LocalHeaderOffset, 30u + 14 + 3 + 30 + 13 + zip.Entry(1).CompressedSize);
  EXPECT_EQ(Text(*zip.ExtractEntry(2)), "again");
  // There are 3 entries, so index 3 is one past the last.
  EXPECT_THROW(zip.Entry(3), EListError);
}

TEST_F(ReadJarTest, FindsTheEndRecordOnlyWhereItsCommentEndsTheFile) {
  const Bytes plain = ZipBuilder().Add("a.txt", std::string(60, 'a')).Build();
  const Bytes commented =
      ZipBuilder().Add("a.txt", std::string(60, 'a')).Build(std::string(300, 'c'));
  Bytes trailing = commented;
  trailing.push_back('x');
  const Bytes longest_comment =
      ZipBuilder().Add("a.txt", std::string(60, 'a')).Build(std::string(65535, 'c'));
  Bytes after_longest = longest_comment;
  after_longest.push_back('x');
  const Bytes empty_archive = ZipBuilder().Build();
  Bytes sixty_four = empty_archive;
  // Pads the 22-byte end record of an archive with no entries to 64 bytes with filler in front. It
  // is expected to be refused like the bare empty archive, so front data does not rescue it.
  sixty_four.insert(sixty_four.begin(), 64 - sixty_four.size(), 'p');

  struct Case {
    const char* what;
    Bytes bytes;
    bool valid;
  };
  // A comment of 65,535 bytes is the largest the 16-bit length allows. One extra byte after any
  // comment means the comment no longer ends the file, and the end record must not be accepted.
  const Case cases[] = {
      {"plain", plain, true},
      {"300-byte comment", commented, true},
      {"byte after the comment", trailing, false},
      {"65,535-byte comment", longest_comment, true},
      {"byte after a 65,535-byte comment", after_longest, false},
      {"zero bytes", {}, false},
      {"empty archive of 22 bytes", empty_archive, false},
      {"64 bytes", sixty_four, false},
      {"no end record", Bytes(1000, 'z'), false},
  };
  for (const Case& c : cases) {
    const std::string path = Write(c.bytes);
    if (c.valid) {
      // A fresh TZipFile per valid case, since each case writes over the same file name.
      EXPECT_EQ(TZipFile(path).Count(), 1u) << c.what;
    } else {
      EXPECT_EQ(OpenError(c.bytes), "PATH does not appear to be a valid zip file.") << c.what;
    }
  }
}

TEST_F(ReadJarTest, MissingFileCannotBeOpened) {
  const std::string path = (dir_ / "missing.jar").string();
  try {
    TZipFile zip(path);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "cannot open " + path);
  }
}

TEST_F(ReadJarTest, BrokenDirectoriesAreRefusedWithTheirMessage) {
  const Bytes good = ZipBuilder().Add("a.txt", "alpha").Add("b.txt", "beta").Build();
  const std::size_t end = EndRecord(good);
  const std::size_t central = FirstCentralRecord(good);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* message;
  };
  // Offsets into the end record: 4 is this disk's number, 6 the directory's disk, 8 the entry
  // count on this disk, 12 the directory size, 16 its offset. In the central record, byte 3
  // belongs to the signature and 28 holds the name length.
  const Case cases[] = {
      {"second disk", [&](Bytes& b) { PutU16(b, end + 4, 1); },
       "PATH: multiple disk archives not supported"},
      {"directory on another disk", [&](Bytes& b) { PutU16(b, end + 6, 1); },
       "PATH: multiple disk archives not supported"},
      {"central signature", [&](Bytes& b) { b[central + 3] = 9; },
       "PATH: invalid entry header signature"},
      {"more entries than records", [&](Bytes& b) { PutU16(b, end + 8, 3); },
       "PATH: file format problem in zipfile"},
      {"directory larger than the file",
       [&](Bytes& b) {
         // A directory size near 4 GiB, with a count the records cannot meet, lies far beyond the
         // file's length.
         PutU32(b, end + 12, 0xFFFFFFF0);
         PutU16(b, end + 8, 3);
       },
       "PATH: file format problem in zipfile"},
      {"directory past the end of the file", [&](Bytes& b) { PutU32(b, end + 16, 0xFFFFFFF0); },
       "PATH: file format problem in zipfile"},
      {"directory cut short", [&](Bytes& b) { PutU32(b, end + 12, 46 + 5 + 20); },
       "PATH: file format problem in zipfile"},
      {"name longer than the directory", [&](Bytes& b) { PutU16(b, central + 28, 0xFFFF); },
       "PATH: error in zip entry format"},
  };
  for (const Case& c : cases) {
    Bytes bytes = good;
    c.damage(bytes);
    EXPECT_EQ(OpenError(bytes), c.message) << c.what;
  }
}

TEST_F(ReadJarTest, NamesStopAtAZeroByte) {
  // The 12-byte name holds a zero byte after "a.txt"; the listed name stops there.
  TZipFile zip(Write(ZipBuilder().Add(std::string("a.txt\0hidden", 12), "x").Build()));
  EXPECT_EQ(zip.Name(0), "a.txt");
}

TEST_F(ReadJarTest, StoredAndDeflatedEntriesExtractAlike) {
  std::string content;
  // Numbers cycle through a modulo, so deflate gets repetitive but not uniform text, 5000 lines of
  // it.
  for (int i = 0; i < 5000; ++i) content += "line " + std::to_string(i * 7919 % 1000) + "\n";
  TZipFile zip(Write(ZipBuilder()
                         .Add("stored", content)
                         .Add("deflated", content, Method::kDeflated)
                         .Add("empty-stored", "")
                         .Add("empty-deflated", "", Method::kDeflated)
                         .Build()));
  // Without this, a builder that stored the deflated entry would let the loop pass without any
  // inflation taking place.
  ASSERT_NE(zip.Entry(1).CompressedSize, zip.Entry(1).UncompressedSize);
  for (std::size_t i : {0, 1}) {
    const auto stream = zip.ExtractEntry(i);
    EXPECT_EQ(stream->Position(), 0);
    EXPECT_EQ(Text(*stream), content) << zip.Name(i);
  }
  // Both methods must yield a zero-length stream for empty data.
  for (std::size_t i : {2, 3}) EXPECT_EQ(zip.ExtractEntry(i)->Size(), 0) << zip.Name(i);
}

template <typename E>
bool Is(const Exception& error) {
  return dynamic_cast<const E*>(&error) != nullptr;
}

TEST_F(ReadJarTest, BadEntryDataFailsAndLeavesTheArchiveUsable) {
  const Bytes good = ZipBuilder()
                         .Add("ok.txt", "fine")
                         .Add("packed.txt", std::string(1000, 'p'), Method::kDeflated)
                         .Build();
  // Skips the first central record, 46 bytes plus the 6-byte name "ok.txt", to reach the record of
  // packed.txt.
  const std::size_t central = FirstCentralRecord(good) + 46 + 6;
  // The second local header follows the first one: 30 bytes of header, 6 of name and the 4 data
  // bytes "fine".
  const std::size_t local = 30 + 6 + 4;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    bool (*is_expected)(const Exception&);
    const char* problem;
  };
  // Central offsets used: 10 method, 20 compressed size, 24 uncompressed size, 42 local header
  // offset. A stored 0x7FFFFFF0 stays under kLargestClassSize, so reading starts and fails, while
  // an uncompressed 0xFFFFFFFF is refused by size before any read.
  const Case cases[] = {
      {"local signature", [&](Bytes& b) { b[local] = 'Q'; }, Is<EZipException>,
       "invalid local header signature"},
      {"local header past the end", [&](Bytes& b) { PutU32(b, central + 42, 0x7FFFFFFF); },
       Is<EReadError>, "Stream read error"},
      {"stored entry of 2 GiB",
       [&](Bytes& b) {
         PutU16(b, central + 10, 0);
         PutU32(b, central + 20, 0x7FFFFFF0);
         PutU32(b, central + 24, 0x7FFFFFF0);
       },
       Is<EReadError>, "Stream read error"},
      {"deflated entry of 4 GiB", [&](Bytes& b) { PutU32(b, central + 24, 0xFFFFFFFF); },
       Is<EZipException>, "4294967295 bytes, larger than any class a Java VM accepts"},
      {"compressed size past the end", [&](Bytes& b) { PutU32(b, central + 20, 0xFFFFFFF0); },
       Is<EReadError>, "Stream read error"},
      {"corrupt deflate data", [&](Bytes& b) { b[local + 30 + 10] = 0xFF; },
       Is<EDecompressionError>, "deflate data is corrupt (invalid block type)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = good;
    c.damage(bytes);
    const std::string path = Write(bytes);
    TZipFile zip(path);
    try {
      zip.ExtractEntry(1);
      ADD_FAILURE() << "extracted";
    } catch (const Exception& error) {
      EXPECT_TRUE(c.is_expected(error));
      EXPECT_EQ(error.Message(), path + ": entry packed.txt: " + c.problem);
    }
    // The damaged entry's failure must leave the other entry readable through the same TZipFile.
    EXPECT_EQ(Text(*zip.ExtractEntry(0)), "fine");
  }
}

// The method field decides how an entry is read, whatever its sizes; what
// comes out must have the stated size and CRC-32.
TEST_F(ReadJarTest, EntriesAreReadAsTheirMethodSaysAndChecked) {
  const std::string tiny_manifest = "Main-Class: Main\n";
  const std::string text(1000, 't');
  // Each builder makes an entry of 1000 't' bytes named "e", then lets a lambda alter its record
  // before it is added.
  const auto deflated = [&](auto alter) {
    ZipBuilder::Entry entry = ZipBuilder::MakeEntry("e", text, Method::kDeflated);
    alter(entry);
    return entry;
  };
  const auto stored = [&](auto alter) {
    ZipBuilder::Entry entry = ZipBuilder::MakeEntry("e", text);
    alter(entry);
    return entry;
  };
  const auto method = [&](std::uint16_t number) {
    return deflated([=](ZipBuilder::Entry& e) { e.method = number; });
  };
  ZipBuilder::Entry tiny = ZipBuilder::MakeEntry("e", tiny_manifest, Method::kDeflated);
  // The manifest's deflated data is as long as the text, so equal sizes must not lead the reader
  // to treat it as stored.
  ASSERT_EQ(tiny.data.size(), tiny_manifest.size());
  // Deflates 1004 bytes but states the size and CRC-32 of the first 1000, so inflation runs past
  // the stated size.
  ZipBuilder::Entry longer = ZipBuilder::MakeEntry("e", text + "more", Method::kDeflated);
  longer.uncompressed_size = text.size();
  longer.crc = ZipBuilder::MakeEntry("e", text).crc;

  struct Case {
    const char* what;
    ZipBuilder::Entry entry;
    bool (*is_expected)(const Exception&);  // null: the entry is read
    std::string result;                     // its bytes, or the problem
  };
  // Method 0x7777 is 30583 in decimal, the number the unknown-method message prints.
  const Case cases[] = {
      {"deflated, as long as its data", tiny, nullptr, tiny_manifest},
      {"deflated", deflated([](auto&) {}), nullptr, text},
      {"stored", stored([](auto&) {}), nullptr, text},
      {"stored, sizes differ", stored([](auto& e) { e.uncompressed_size = 999; }),
       Is<EZipException>, "error in zip entry format"},
      {"stored, bad CRC-32", stored([](auto& e) { e.crc = 0x12345678; }), Is<EZipException>,
       "CRC-32 of the data is 0x" + Hex(ZipBuilder::MakeEntry("e", text).crc) +
           ", its record states 0x12345678"},
      {"deflated, bad CRC-32", deflated([](auto& e) { e.crc ^= 1; }), Is<EZipException>,
       "CRC-32 of the data is 0x" + Hex(ZipBuilder::MakeEntry("e", text).crc) +
           ", its record states 0x" + Hex(ZipBuilder::MakeEntry("e", text).crc ^ 1)},
      {"deflated, shorter than stated", deflated([](auto& e) { e.uncompressed_size = 1001; }),
       Is<EZipException>, "inflates to 1000 bytes, not the 1001 its record states"},
      {"deflated, longer than stated", longer, Is<EZipException>,
       "inflates to more than the 1000 bytes its record states"},
      {"encrypted", deflated([](auto& e) { e.flags = 1; }), Is<EZipException>,
       "encrypted entries are not supported"},
      {"shrunk", method(1), Is<EZipException>, "compression method 1 (shrunk) is not supported"},
      {"Deflate64", method(9), Is<EZipException>,
       "compression method 9 (Deflate64) is not supported"},
      {"bzip2", method(12), Is<EZipException>, "compression method 12 (bzip2) is not supported"},
      {"LZMA", method(14), Is<EZipException>, "compression method 14 (LZMA) is not supported"},
      {"Zstandard", method(93), Is<EZipException>,
       "compression method 93 (Zstandard) is not supported"},
      {"XZ", method(95), Is<EZipException>, "compression method 95 (XZ) is not supported"},
      {"PPMd", method(98), Is<EZipException>, "compression method 98 (PPMd) is not supported"},
      {"AES", method(99), Is<EZipException>,
       "compression method 99 (AES encrypted) is not supported"},
      {"unknown", method(0x7777), Is<EZipException>,
       "compression method 30583 (unknown) is not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write(ZipBuilder().Add(c.entry).Add("ok.txt", "fine").Build());
    TZipFile zip(path);
    try {
      const auto stream = zip.ExtractEntry(0);
      // Reaching this line means extraction succeeded, so only a case without an expected
      // exception may get here.
      EXPECT_EQ(c.is_expected, nullptr) << "extracted";
      EXPECT_EQ(Text(*stream), c.result);
    } catch (const Exception& error) {
      ASSERT_NE(c.is_expected, nullptr) << error.Message();
      EXPECT_TRUE(c.is_expected(error));
      EXPECT_EQ(error.Message(), path + ": entry e: " + c.result);
    }
    EXPECT_EQ(Text(*zip.ExtractEntry(1)), "fine");
  }
}

TEST_F(ReadJarTest, Zip64RecordsAndExtraFieldsGiveCountSizesAndOffsets) {
  const std::string content(5000, 'z');
  TZipFile zip(Write(ZipBuilder()
                         .Add("stored", content)
                         .Add("deflated", content, Method::kDeflated)
                         .Add("META-INF/MANIFEST.MF", "Main-Class: App\n", Method::kDeflated)
                         .Build("comment", ZipBuilder::Zip64::kAlways)));
  ASSERT_EQ(zip.Count(), 3u);
  EXPECT_EQ(zip.Entry(1).UncompressedSize, 5000u);
  EXPECT_LT(zip.Entry(1).CompressedSize, 5000u);
  // The 30-byte header, the 6-byte name "stored", 20 bytes of extra field and the 5000 stored
  // bytes come before the second local header.
  EXPECT_EQ(zip.Entry(1).LocalHeaderOffset, 30u + 6 + 20 + 5000);
  EXPECT_EQ(Text(*zip.ExtractEntry(0)), content);
  EXPECT_EQ(Text(*zip.ExtractEntry(1)), content);
  // The manifest must also be readable from the zip64 archive.
  EXPECT_EQ(ReadManifestMainClass(zip), "App");
}

// A zip64 extra field of the given values.
Bytes Zip64Extra(std::initializer_list<std::uint64_t> values) {
  // Header id 1 and a data length of 8 bytes per value, both little-endian, followed by each value
  // as 8 bytes, low byte first.
  Bytes extra{0x01, 0x00, static_cast<std::uint8_t>(8 * values.size()), 0x00};
  for (std::uint64_t value : values) {
    for (int shift = 0; shift < 64; shift += 8) {
      extra.push_back(static_cast<std::uint8_t>(value >> shift));
    }
  }
  return extra;
}

// The archive of one entry, its central record given the extra field and
// the 32-bit fields at the given record offsets marked as standing in it.
Bytes WithCentralExtra(Bytes zip, std::initializer_list<std::size_t> marked, const Bytes& extra) {
  const std::size_t central = FirstCentralRecord(zip);
  // 0xFFFFFFFF in a 32-bit field marks its value as standing in the zip64 extra field.
  for (std::size_t field : marked) PutU32(zip, central + field, 0xFFFFFFFF);
  PutU16(zip, central + 30, static_cast<std::uint16_t>(extra.size()));
  const std::size_t name_length = zip[central + 28] | zip[central + 29] << 8;
  // The extra field goes straight after the name, and the extra length at offset 30 counts it.
  zip.insert(zip.begin() + static_cast<std::ptrdiff_t>(central + 46 + name_length), extra.begin(),
             extra.end());
  const std::size_t end = EndRecord(zip);
  // The directory runs from the central record up to the end record, so its new size is the
  // distance between them after the insertion moved the end record.
  PutU32(zip, end + 12, static_cast<std::uint32_t>(end - central));
  return zip;
}

// Only the marked fields stand in the zip64 extra field, in the format's
// order (size, compressed size, local header offset), wherever the field
// stands among the others; one too short for them names the entry.
TEST_F(ReadJarTest, Zip64ExtraFieldHoldsOnlyTheMarkedFieldsInOrder) {
  // Central-record offsets of the compressed size, the uncompressed size and the local header
  // offset.
  constexpr std::size_t kCompressed = 20, kSize = 24, kOffset = 42;
  const std::string content(100, 'a');
  const Bytes plain = ZipBuilder().Add("e", content, Method::kDeflated).Build();
  const std::uint64_t compressed = TZipFile(Write(plain)).Entry(0).CompressedSize;
  // Distinct sizes make a swap of the two values in the extra field show up as a failed
  // extraction.
  ASSERT_NE(compressed, content.size());
  const Bytes timestamp{0x55, 0x54, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
  const auto after = [](Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  struct Case {
    const char* what;
    std::initializer_list<std::size_t> marked;
    Bytes extra;
    const char* problem;  // null: the entry is read
  };
  // Values go in the order size, compressed size, offset, leaving out the unmarked ones. Offset 0
  // is right because the single entry starts the file.
  const Case cases[] = {
      {"all three",
       {kCompressed, kSize, kOffset},
       Zip64Extra({content.size(), compressed, 0}),
       nullptr},
      {"size only", {kSize}, Zip64Extra({content.size()}), nullptr},
      {"compressed size only", {kCompressed}, Zip64Extra({compressed}), nullptr},
      {"offset only, after another field", {kOffset}, after(timestamp, Zip64Extra({0})), nullptr},
      {"size and offset", {kSize, kOffset}, Zip64Extra({content.size(), 0}), nullptr},
      {"unmarked values ignored", {}, Zip64Extra({1, 2, 3}), nullptr},
      {"size marked, field empty",
       {kSize},
       Zip64Extra({}),
       "zip64 extra field is too short for the values its record marks"},
      {"both sizes marked, one value",
       {kCompressed, kSize},
       after(Zip64Extra({content.size()}), timestamp),
       "zip64 extra field is too short for the values its record marks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write(WithCentralExtra(plain, c.marked, c.extra));
    TZipFile zip(path);
    try {
      EXPECT_EQ(Text(*zip.ExtractEntry(0)), content);
      EXPECT_EQ(c.problem, nullptr) << "extracted";
      // The size read from the extra field matches the one read from the plain record.
      EXPECT_EQ(zip.Entry(0).CompressedSize, compressed);
    } catch (const EZipException& error) {
      ASSERT_NE(c.problem, nullptr) << error.Message();
      EXPECT_EQ(error.Message(), path + ": entry e: " + c.problem);
    }
  }
}

TEST_F(ReadJarTest, MoreThan65535EntriesAreAllListed) {
  ZipBuilder builder;
  // 70000 entries plus two exceed the 65,535 a 16-bit count holds.
  for (int i = 0; i < 70000; ++i) builder.Add(std::to_string(i) + ".class", "x");
  builder.Add("META-INF/MANIFEST.MF", "Main-Class: Last\n").Add("Last.class", "last");
  TZipFile zip(Write(builder.Build()));
  ASSERT_EQ(zip.Count(), 70002u);
  EXPECT_EQ(ReadManifestMainClass(zip), "Last");
  EXPECT_EQ(Text(*zip.ExtractByName("Last.class")), "last");
}

// Old writers wrote the count of an archive of more entries than 65,535
// in the 16-bit field alone, wrapped; the directory's records tell.
TEST_F(ReadJarTest, EntriesBeyondAWrappedCountAreCounted) {
  struct Case {
    const char* what;
    std::size_t padding;
  };
  // 65,537 and 131,073 entries both wrap to a 16-bit count of 1, since each is 1 more than a
  // multiple of 65,536.
  const Case cases[] = {{"65,537 entries", 65535}, {"131,073 entries", 131071}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipBuilder builder;
    builder.Add("META-INF/MANIFEST.MF", "Main-Class: Last\n");
    for (std::size_t i = 0; i < c.padding; ++i) builder.Add("pad/" + std::to_string(i), "");
    const Bytes bytes = builder.Add("Last.class", "last").Build({}, ZipBuilder::Zip64::kNever);
    // The count on this disk, and the total.
    const auto counts = bytes.begin() + static_cast<std::ptrdiff_t>(EndRecord(bytes)) + 8;
    // The end record's count on this disk and its total, two 16-bit fields, both read 1 after the
    // wrap.
    ASSERT_EQ(Bytes(counts, counts + 4), (Bytes{1, 0, 1, 0}));
    TZipFile zip(Write(bytes));
    ASSERT_EQ(zip.Count(), c.padding + 2);
    EXPECT_EQ(ReadManifestMainClass(zip), "Last");
    EXPECT_EQ(Text(*zip.ExtractByName("Last.class")), "last");
  }
}

// A count below the records there are lists them all; one above is still
// refused (see BrokenDirectoriesAreRefusedWithTheirMessage).
TEST_F(ReadJarTest, EveryRecordOfTheDirectoryIsListed) {
  Bytes bytes = ZipBuilder().Add("a.txt", "alpha").Add("b.txt", "beta").Add("c.txt", "c").Build();
  // Counts of 1 in both fields while the directory holds three records; all three are still
  // listed.
  PutU16(bytes, EndRecord(bytes) + 8, 1);
  PutU16(bytes, EndRecord(bytes) + 10, 1);
  TZipFile zip(Write(bytes));
  ASSERT_EQ(zip.Count(), 3u);
  EXPECT_EQ(Text(*zip.ExtractEntry(2)), "c");
}

// Data in front of the archive, as in an executable jar that a launch
// script begins: the records' offsets do not count it.
TEST_F(ReadJarTest, DataInFrontOfTheArchiveIsPassedOver) {
  const std::string script = "#!/bin/sh\nexec java -jar \"$0\" \"$@\"\n";
  const auto archive = [](ZipBuilder::Zip64 zip64 = ZipBuilder::Zip64::kWhenNeeded,
                          std::string_view comment = {}) {
    return ZipBuilder()
        .Add("META-INF/MANIFEST.MF", "Main-Class: App\n", Method::kDeflated)
        .Add("App.class", "app")
        .Add("data", std::string(3000, 'd'), Method::kDeflated)
        .Build(comment, zip64);
  };
  const auto after = [](const Bytes& front, Bytes bytes) {
    bytes.insert(bytes.begin(), front.begin(), front.end());
    return bytes;
  };
  const Bytes shebang(script.begin(), script.end());
  Bytes gap = archive();
  // Three bytes go just before the 22-byte end record, between the directory and the end record,
  // with no data in front.
  gap.insert(gap.end() - 22, {'g', 'a', 'p'});
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"a script", after(shebang, archive())},
      {"a script, a commented archive",
       after(shebang, archive(ZipBuilder::Zip64::kWhenNeeded, "comment"))},
      {"another archive", after(archive(), archive())},
      {"nothing, bytes after the directory", gap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TZipFile zip(Write(c.bytes));
    ASSERT_EQ(zip.Count(), 3u);
    EXPECT_EQ(ReadManifestMainClass(zip), "App");
    EXPECT_EQ(Text(*zip.ExtractEntry(1)), "app");
    EXPECT_EQ(Text(*zip.ExtractEntry(2)), std::string(3000, 'd'));
  }
}

TEST_F(ReadJarTest, BrokenZip64RecordsAreRefused) {
  const Bytes good = ZipBuilder().Add("a.txt", "alpha").Build({}, ZipBuilder::Zip64::kAlways);
  // With no comment, the 20-byte zip64 locator comes just before the 22-byte end record, and the
  // 56-byte zip64 end record just before the locator.
  const std::size_t locator = good.size() - 22 - 20;
  const std::size_t record = locator - 56;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* message;
  };
  // Locator offsets: 4 the record's disk, 8 its 64-bit offset, 12 that offset's high half, 16 the
  // disk count. Record offsets: 20 the directory's disk, 28 the high half of this disk's entry
  // count, 52 the high half of the directory offset.
  const Case cases[] = {
      {"record signature", [&](Bytes& b) { b[record] = 'Q'; },
       "PATH: file format problem in zipfile"},
      {"record after its locator", [&](Bytes& b) { PutU32(b, locator + 8, locator - 55); },
       "PATH: file format problem in zipfile"},
      {"record past the end of the file", [&](Bytes& b) { PutU32(b, locator + 12, 1); },
       "PATH: file format problem in zipfile"},
      {"record on another disk", [&](Bytes& b) { PutU32(b, locator + 4, 1); },
       "PATH: multiple disk archives not supported"},
      {"two disks", [&](Bytes& b) { PutU32(b, locator + 16, 2); },
       "PATH: multiple disk archives not supported"},
      {"directory on another disk", [&](Bytes& b) { PutU32(b, record + 20, 1); },
       "PATH: multiple disk archives not supported"},
      {"directory past the end of the file", [&](Bytes& b) { PutU32(b, record + 52, 1); },
       "PATH: file format problem in zipfile"},
      {"directory offset past any file position",
       [&](Bytes& b) { PutU32(b, record + 52, 0x80000000); },
       "PATH: file format problem in zipfile"},
      {"more entries than records", [&](Bytes& b) { PutU32(b, record + 28, 0xFFFFFFFF); },
       "PATH: file format problem in zipfile"},
      {"data in front of the archive",
       [&](Bytes& b) {
         // With zip64 records, any data in front is refused instead of passed over.
         b.insert(b.begin(), {'#', '!', '\n'});
       },
       "PATH: file format problem in zipfile"},
  };
  for (const Case& c : cases) {
    Bytes bytes = good;
    c.damage(bytes);
    EXPECT_EQ(OpenError(bytes), c.message) << c.what;
  }
}

TEST_F(ReadJarTest, ExtractByNameIgnoresCaseButNotSeparators) {
  TZipFile zip(Write(
      ZipBuilder().Add("com/acme/App.class", "first").Add("COM/ACME/APP.CLASS", "second").Build()));
  EXPECT_EQ(Text(*zip.ExtractByName("com/acme/App.class")), "first");
  EXPECT_EQ(Text(*zip.ExtractByName("Com/Acme/app.class")), "first");
  EXPECT_EQ(Text(*zip.ExtractByName("COM/ACME/APP.CLASS")), "first");
  // Backslashes are not taken as separators, and a name without ".class" does not match, so both
  // lookups return null.
  EXPECT_EQ(zip.ExtractByName("com\\acme\\App.class"), nullptr);
  EXPECT_EQ(zip.ExtractByName("com/acme/App"), nullptr);
}

// An archive made by the JDK's jar tool, when one is on the PATH.
TEST_F(ReadJarTest, ReadsAJarMadeByTheJdk) {
  // The jar tool comes from the JDK; without it on the PATH the test is skipped instead of
  // failing.
  if (std::system("jar --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no jar tool";
  std::filesystem::create_directories(dir_ / "classes" / "com" / "acme");
  std::ofstream(dir_ / "classes" / "com" / "acme" / "App.class") << "\xCA\xFE\xBA\xBE not a class";
  // An empty option lets the jar tool deflate its entries, and --no-compress stores them, so both
  // methods are read from a JDK-made archive.
  for (const char* option : {"", "--no-compress"}) {
    const std::string jar = (dir_ / "app.jar").string();
    const std::string command = std::string("jar --create ") + option + " --file '" + jar +
                                "' --main-class com.acme.App -C '" + (dir_ / "classes").string() +
                                "' .";
    // Each pass writes the same jar path, so the second run of the tool replaces the first
    // archive.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    TZipFile zip(jar);
    EXPECT_EQ(ReadManifestMainClass(zip), "com.acme.App") << option;
    const auto app = zip.ExtractByName("com/acme/App.class");
    ASSERT_NE(app, nullptr) << option;
    EXPECT_EQ(Text(*app), "\xCA\xFE\xBA\xBE not a class") << option;
  }
}

}  // namespace
}  // namespace tovik
