/*
 * Tests TBuildRecord in a scratch directory. A sample of sources is saved, read back and compared
 * field by field with SameSources, and the file's text is checked for relative, escaped paths.
 * Format's output is then damaged in listed ways, by a flip of every single byte, and by lines
 * outside the format under a correct checksum; each damaged text must parse as empty. RelativePath
 * is checked on POSIX paths.
 */
#include "compile/build_record.h"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>

#include "platform/path.h"
#include "platform/stream.h"
#include "support/scratch_dir.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

class BuildRecordTest : public testing::Test {
 protected:
  std::string Full(const std::string& relative) const {
    // make_preferred turns the '/' of the relative path into the native separator, so these paths
    // match the ones the record resolves.
    return (scratch_.Path() / fs::path(relative).make_preferred()).string();
  }
  // A record of the directory "out" with a compiled source outside it, one
  // with odd characters in its name, a pending one that is new and one
  // that keeps the classes of its last good build.
  TRecordedSources Sample() const {
    TRecordedSources sources;
    // This source lies outside "out", so its path in the record must go up with "..". The ~0ULL
    // digest needs all sixteen hex digits.
    sources[Full("src/p/K.java")] = {
        .ClassDirectory = Full("out/p") + PathDelimiter(),
        .Compiled = true,
        .Stamp = {.size = 42, .modified = 1'700'000'000'123'456'789, .changed = 7},
        .Classes = {{.File = "K.class", .Name = "p/K", .Api = 0xabc, .Constants = 0},
                    {.File = "K$In.class", .Name = "p/K$In", .Api = ~0ULL, .Constants = 1}}};
    // Its '%', tab and newline must be escaped, or they would break the line's fields.
    sources[Full("src/odd%\tname\n.java")] = {.ClassDirectory = Full("out") + PathDelimiter(),
                                              .Compiled = true,
                                              .Stamp = {.size = 1, .modified = 0, .changed = 0},
                                              .Classes = {}};
    // Left with default fields: pending, with no stamp and no classes.
    sources[Full("out/New.java")].ClassDirectory = Full("out") + PathDelimiter();
    // A pending source that keeps its classes, which Format writes as class lines under a
    // "pending" line.
    sources[Full("src/p/Was.java")] = {
        .ClassDirectory = Full("out/p") + PathDelimiter(),
        .Compiled = false,
        .Stamp = {},
        .Classes = {{.File = "Was.class", .Name = "p/Was", .Api = 2, .Constants = 3}}};
    return sources;
  }
  std::string Directory() const { return Full("out") + PathDelimiter(); }

  test_support::ScratchDir scratch_{"tovik_record"};
};

// Compares every recorded field except Seen, which the file does not hold. Classes must match in
// order.
bool SameSources(const TRecordedSources& a, const TRecordedSources& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [path, x] : a) {
    const auto found = b.find(path);
    if (found == b.end()) return false;
    const TRecordedSource& y = found->second;
    if (x.ClassDirectory != y.ClassDirectory || x.Compiled != y.Compiled || !(x.Stamp == y.Stamp) ||
        x.Classes.size() != y.Classes.size()) {
      return false;
    }
    for (std::size_t i = 0; i < x.Classes.size(); ++i) {
      const auto &c = x.Classes[i], &d = y.Classes[i];
      if (c.File != d.File || c.Name != d.Name || c.Api != d.Api || c.Constants != d.Constants) {
        return false;
      }
    }
  }
  return true;
}

TEST_F(BuildRecordTest, WhatIsSavedIsReadBackAndPathsAreRelative) {
  TBuildRecord record(Directory());
  EXPECT_TRUE(record.Sources().empty()) << "no record yet";
  record.Sources() = Sample();
  ASSERT_TRUE(record.Save()) << "the directory is made";
  // A fresh TBuildRecord reads the file back, so this round trip goes through Parse.
  EXPECT_TRUE(SameSources(TBuildRecord(Directory()).Sources(), Sample()));

  const std::string text = ReadFileText(Directory() + kBuildRecordName);
  EXPECT_NE(text.find("\t../src/p/K.java\n"), std::string::npos) << text;
  EXPECT_NE(text.find("odd%25%09name%0A.java"), std::string::npos) << text;
  // No full scratch path may appear, because every path here shares the scratch root and is
  // written relative to it.
  EXPECT_EQ(text.find(scratch_.Path().string()), std::string::npos) << text;

  // The tree moved as a whole keeps its record.
  fs::rename(scratch_.Path() / "out", scratch_.Path() / "moved");
  // Only "out" moves. "../src/p/K.java" still resolves from "moved" to the source that stayed in
  // place, while the out/New.java entry now resolves under "moved".
  const TRecordedSources moved = TBuildRecord(Full("moved") + PathDelimiter()).Sources();
  EXPECT_EQ(moved.size(), 4u);
  EXPECT_TRUE(moved.contains(Full("src/p/K.java")));
}

// Whatever is wrong with the record, it reads as none: a full compile.
TEST_F(BuildRecordTest, ADamagedRecordOrOneOfAnotherVersionReadsAsEmpty) {
  const std::string good = TBuildRecord::Format(Directory(), Sample());
  ASSERT_TRUE(SameSources(TBuildRecord::Parse(Directory(), good), Sample()));
  // The layout before this one also held each class file's time.
  std::string other_version = good;
  // Only the header's version changes, and the record must still read as empty.
  other_version.replace(other_version.find("\t2\n"), 3, "\t1\n");
  // The cases are: empty text, a record cut in half, one missing its final newline, a line after
  // the end line, another version, and two records joined.
  const std::string cases[] = {
      "",
      good.substr(0, good.size() / 2),
      good.substr(0, good.size() - 1),
      good + "source\t1\t1\t1\t.\tX.java\n",
      other_version,
      TBuildRecord::Format(Directory(), {}) + good,
  };
  for (const auto& text : cases) {
    EXPECT_TRUE(TBuildRecord::Parse(Directory(), text).empty()) << text;
  }
  // One byte changed anywhere, the checksum's own included.
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::string damaged = good;
    // XOR with 0x20 changes every byte, so each position of the body and of the checksum line is
    // tried once.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
    EXPECT_TRUE(TBuildRecord::Parse(Directory(), damaged).empty()) << at;
  }
  // Lines that are not of the format, under a right checksum.
  for (const std::string line :
       {"source\tx\t1\t1\t.\tA.java", "class\t1\t1\tA\tA.class", "pending\t.", "what\t1",
        "source\t1\t1\t1\t.\tA.java\nclass\t1\t1\t1\tA\tA.class",
        "source\t1\t1\t1\t.\tA.java\nclass\tx\t1\tA\tA.class",
        "pending\t.\tA.java\nclass\t1\t1\tA\t", "source\t1\t1\t1\t.\t%zz.java"}) {
    std::string body = "tovikc build record\t2\n" + line + "\n";
    char checksum[17];
    *std::to_chars(checksum, checksum + 16, RecordChecksum(body), 16).ptr = 0;
    EXPECT_TRUE(TBuildRecord::Parse(Directory(), body + "end\t" + checksum + "\n").empty()) << line;
  }
}

TEST(RelativePathTest, GoesUpWhereTheTargetIsNotBelow) {
  // The expected strings use '/', so the test is skipped where the delimiter differs.
  if (PathDelimiter() != '/') GTEST_SKIP() << "POSIX paths";
  EXPECT_EQ(RelativePath("/w/out/", "/w/out/p/K.class"), "p/K.class");
  EXPECT_EQ(RelativePath("/w/out/", "/w/src/p/K.java"), "../src/p/K.java");
  // The directory itself gives the empty string, which Format writes as ".".
  EXPECT_EQ(RelativePath("/w/out/", "/w/out/"), "");
  EXPECT_EQ(RelativePath("/w/out/", "/x/"), "../../x/");
}

}  // namespace
}  // namespace tovik
