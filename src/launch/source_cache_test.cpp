/*
 * Tests the record text, and the cache's lookup, pruning and clearing, against real files in a
 * scratch directory. The SourceCacheTest fixture writes App.java and Util.java, and StoreEntry
 * records them with their present stamps and hashes beside a class archive, so each test starts
 * from a hit and changes one thing: a source's time or content, the record, the archive, or the
 * clock given to Find and PruneIfDue. Pruning tests move file times with SetAge or pass a clock
 * days ahead, as the comment before the first of them explains.
 */
#include "launch/source_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/content_hash.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::ReadText;
using test_support::SetAge;
using test_support::WriteText;

// Opaque runtime identity and key; the tests only compare them, never read them apart.
constexpr char kRuntime[] = "/usr/lib/jvm/java-17|0123";
constexpr char kKey[] = "5eed";

// The values reach edge cases of the layout: a class of size zero, a negative time, and a source
// path holding a tab, which survives because the path is the last field.
TEST(CacheEntryTextTest, ReadsBackWhatItWrote) {
  const TCacheEntry entry{kRuntime,
                          kKey,
                          "com.acme.App",
                          "classes-17.jar",
                          1234,
                          {{"com/acme/App.class", 420}, {"com/acme/App$1.class", 0}},
                          {{"/src/com/acme/App.java", 120, 1'700'000'000'123'456'789,
                            1'700'000'001'000'000'000, "ab12"},
                           {"/src/with\ttab.java", 0, -5, 0, "cd34"}}};
  EXPECT_EQ(ParseCacheEntry(FormatCacheEntry(entry)), entry);
}

TEST(CacheEntryTextTest, AnythingButAWholeRecordIsNone) {
  const std::string good = FormatCacheEntry({kRuntime,
                                             kKey,
                                             "App",
                                             "classes-1.jar",
                                             3,
                                             {{"App.class", 3}},
                                             {{"/s/App.java", 1, 2, 3, "ab"}}});
  ASSERT_TRUE(ParseCacheEntry(good));
  // Each text breaks one rule of ParseCacheEntry: no text, no final line end, half a record,
  // another header line, an unknown tag, a bad number, a source line short of a field, a class
  // without path or suffix, an archive name with slashes, an empty key or main class, no source
  // line, nul bytes over the header.
  const std::string damaged[] = {
      "",
      good.substr(0, good.size() - 1),  // cut short
      good.substr(0, good.size() / 2),
      "tovik source cache 1" + good.substr(good.find('\n')),
      good + "extra\tline\n",
      good + "source\t1x\t2\t3\tab\t/s/B.java\n",
      good + "source\t1\t2\tab\t/s/B.java\n",  // without its change time
      good + "class\t3\n",
      good + "class\t3\tApp.txt\n",
      std::string(good).replace(good.find("classes-1.jar"), 13, "../../etc"),
      std::string(good).replace(good.find("key\t5eed"), 8, "key\t"),
      std::string(good).replace(good.find("main\tApp"), 8, "main\t"),
      good.substr(0, good.find("source")),  // no source recorded
      std::string(good).replace(0, 5, std::string("\0\0\0\0\0", 5)),
  };
  for (const std::string& text : damaged) EXPECT_FALSE(ParseCacheEntry(text)) << text;
}

// A cache in a scratch directory, with entries written in the layout the
// class loader class writes.
class SourceCacheTest : public testing::Test {
 protected:
  fs::path Source(const std::string& name) const { return dir_.Path() / "src" / name; }

  // An entry for App.java, which reads Util.java, compiled for kRuntime with
  // kKey.
  std::string StoreEntry(const std::string& archive = "classes-1.jar") {
    const std::string entry_dir = cache_.EntryDir(Source("App.java").string(), kRuntime);
    TCacheEntry entry{kRuntime, kKey, "App", archive, 9, {{"App.class", 4}, {"pkg/Util.class", 5}},
                      {}};
    for (const char* name : {"App.java", "Util.java"}) {
      const std::string path = Source(name).string();
      const std::string text = ReadText(path);
      const TFileStamp stamp = *GetFileStamp(path);
      // Stamps and hashes come from the files as they are now, so each source is unchanged to
      // CheckSource and a Find reads no content.
      entry.Sources.push_back({path, stamp.size, stamp.modified, stamp.changed, ContentHash(text)});
    }
    WriteText(fs::path(entry_dir) / archive, "appcutilc");
    WriteText(fs::path(entry_dir) / "entry", FormatCacheEntry(entry));
    return entry_dir;
  }
  std::optional<TCacheHit> Find(const std::string& entry_dir) const {
    // The current time is the clock, so Find's daily touch is judged against the files' real
    // times.
    return cache_.Find(entry_dir, kKey, CurrentFileTime());
  }

  void SetUp() override {
    WriteText(Source("App.java"), "class App { Util u; }");
    WriteText(Source("Util.java"), "class Util {}");
    // Both sources are an hour old, so that moving Util.java to 5 minutes later gives a time other
    // than the recorded one.
    SetAge(Source("App.java"), 1h);
    SetAge(Source("Util.java"), 1h);
  }

  test_support::ScratchDir dir_;
  // Declared after dir_, which is thus built first and gives the path the cache lives under.
  TSourceCache cache_{(dir_.Path() / "cache").string()};
};

TEST_F(SourceCacheTest, AnUnchangedEntryIsAHitOnItsClassArchive) {
  const std::string entry_dir = StoreEntry();
  const auto hit = Find(entry_dir);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->Archive, (fs::path(entry_dir) / "classes-1.jar").string());
  EXPECT_EQ(hit->MainClass, "App");
  EXPECT_EQ(hit->Runtime, kRuntime);
  // Each name loses ".class" and keeps its '/' separators.
  EXPECT_EQ(hit->ClassNames, (StringList{"App", "pkg/Util"}));
}

TEST_F(SourceCacheTest, EachSourceAndRuntimeHasItsOwnEntry) {
  const std::string app = Source("App.java").string();
  EXPECT_EQ(cache_.EntryDir(app, kRuntime), cache_.EntryDir(app, kRuntime));
  EXPECT_NE(cache_.EntryDir(app, kRuntime), cache_.EntryDir(app, "other|0123"));
  EXPECT_NE(cache_.EntryDir(app, kRuntime),
            cache_.EntryDir(Source("Util.java").string(), kRuntime));
  // A cache without a directory has no entry directory for any source.
  EXPECT_EQ(TSourceCache("").EntryDir(app, kRuntime), "");
}

TEST_F(SourceCacheTest, ATouchWithoutAChangeIsAHitThatRecordsTheNewTime) {
  const std::string entry_dir = StoreEntry();
  // Same size and content with a new time: Find hashes Util.java, finds it equal and writes its
  // new time into the record.
  SetAge(Source("Util.java"), 5min);
  ASSERT_TRUE(Find(entry_dir));
  const auto entry = ParseCacheEntry(ReadText(fs::path(entry_dir) / "entry"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Sources[1].Time, *FileAge(Source("Util.java").string()));
  // The second Find sees matching times and hits without hashing.
  EXPECT_TRUE(Find(entry_dir));
}

// A file restored by cp -p, tar or rsync -t has the size and the time of
// the one it replaced; only its change time tells.
TEST_F(SourceCacheTest, ARestoredEditWithTheOldTimeIsAMiss) {
  const std::string entry_dir = StoreEntry();
  const fs::path util = Source("Util.java");
  const auto time = fs::last_write_time(util);
  // "class Utix {}" has the 13 bytes of "class Util {}", and the old modification time is put
  // back, so size and time match; the change time differs, which sends CheckSource to the hash,
  // and the hash differs.
  WriteText(util, "class Utix {}");
  fs::last_write_time(util, time);
  EXPECT_FALSE(Find(entry_dir));
}

// The class loader class cannot tell a change time everywhere: the first
// hit compares the content and records the time.
TEST_F(SourceCacheTest, AnUnknownChangeTimeIsLearntOnTheFirstHit) {
  const std::string entry_dir = StoreEntry();
  const fs::path record = fs::path(entry_dir) / "entry";
  TCacheEntry entry = *ParseCacheEntry(ReadText(record));
  // Unless the platform reports a change time of 0 too, the recorded 0 differs from the file's, so
  // each source goes to the hash, matches and comes out touched.
  for (TCachedSource& source : entry.Sources) source.Changed = 0;
  WriteText(record, FormatCacheEntry(entry));
  ASSERT_TRUE(Find(entry_dir));
  entry = *ParseCacheEntry(ReadText(record));
  EXPECT_EQ(entry.Sources[0].Changed, GetFileStamp(Source("App.java").string())->changed);
}

TEST_F(SourceCacheTest, AChangedSourceIsAMiss) {
  struct Change {
    const char* what;
    std::function<void(const fs::path& util)> apply;
  };
  // The first case fails the hash with the size unchanged, the second is one byte longer and fails
  // on size alone, and the third has no stamp at all.
  const Change changes[] = {
      {"same size, new content", [](const fs::path& util) { WriteText(util, "class Utix {}"); }},
      {"longer", [](const fs::path& util) { WriteText(util, "class Util { }"); }},
      {"removed", [](const fs::path& util) { fs::remove(util); }},
  };
  for (const Change& change : changes) {
    // Rewrites both sources, since the previous case changed or removed Util.java.
    SetUp();
    const std::string entry_dir = StoreEntry();
    change.apply(Source("Util.java"));
    EXPECT_FALSE(Find(entry_dir)) << change.what;
  }
}

TEST_F(SourceCacheTest, AnEntryCompiledWithAnotherKeyIsAMiss) {
  const std::string entry_dir = StoreEntry();
  EXPECT_FALSE(cache_.Find(entry_dir, "0ther", CurrentFileTime()));
}

TEST_F(SourceCacheTest, ADamagedEntryIsAMissNeverAnError) {
  struct Damage {
    const char* what;
    std::function<void(const fs::path& entry_dir)> apply;
  };
  // A record cut by 10 bytes loses its last line end, the bytes written are no record, a gone
  // record or a directory in its place cannot be read, and an archive of 2 bytes or none fails the
  // size 9.
  const Damage damages[] = {
      {"record cut short",
       [](const fs::path& dir) {
         const std::string text = ReadText(dir / "entry");
         WriteText(dir / "entry", text.substr(0, text.size() - 10));
       }},
      {"record of garbage",
       [](const fs::path& dir) { WriteText(dir / "entry", "\x7f\x45\x4c\x46"); }},
      {"record gone", [](const fs::path& dir) { fs::remove(dir / "entry"); }},
      {"record is a directory",
       [](const fs::path& dir) {
         fs::remove(dir / "entry");
         fs::create_directory(dir / "entry");
       }},
      {"class archive cut short",
       [](const fs::path& dir) { WriteText(dir / "classes-1.jar", "ap"); }},
      {"class archive gone", [](const fs::path& dir) { fs::remove_all(dir / "classes-1.jar"); }},
  };
  for (const Damage& damage : damages) {
    const std::string entry_dir = StoreEntry();
    damage.apply(entry_dir);
    EXPECT_FALSE(Find(entry_dir)) << damage.what;
    // Each case starts from a fresh entry, since the directory case leaves a directory where
    // StoreEntry writes the record.
    fs::remove_all(entry_dir);
  }
  // An entry directory that was never made is a miss too.
  EXPECT_FALSE(Find((dir_.Path() / "cache/none").string()));
}

TEST_F(SourceCacheTest, AForgottenEntryIsAMiss) {
  const std::string entry_dir = StoreEntry();
  cache_.Forget(entry_dir);
  // Forget removes only the record, and that alone makes the miss.
  EXPECT_FALSE(Find(entry_dir));
}

// Directories cannot be given a time everywhere: a clock 61 days ahead ages
// what these tests made.
TEST_F(SourceCacheTest, PruningRemovesEntriesUnusedForSixtyDaysAndLeftOvers) {
  // The used entry's record gets a negative age, 2 days ahead of now: 61 - 2 = 59 days before the
  // clock, inside the 60-day limit.
  const fs::path used = StoreEntry("classes-1.jar");
  SetAge(used / "entry", -2 * 24h);  // used 59 days before the clock
  WriteText(used / "classes-old.jar", "old");
  WriteText(used / "entry123.tmp", "half");
  const fs::path unused = dir_.Path() / "cache/unused";
  // A record with another header does not parse, but at 61 days old by the clock the whole entry
  // goes without being read.
  WriteText(unused / "entry", "tovik source cache 1\n");
  const fs::path unfinished = dir_.Path() / "cache/unfinished";  // a compile that never finished
  // With no record, the directory's time, 61 days old by the clock, decides.
  WriteText(unfinished / "classes-2.jar", "x");

  cache_.PruneIfDue(CurrentFileTime() + 61 * TSourceCache::kDay);
  EXPECT_FALSE(fs::exists(unused));
  EXPECT_FALSE(fs::exists(unfinished));
  // classes-old.jar and the .tmp file are left-overs over a day old; classes-1.jar is the archive
  // the record names, so it stays.
  EXPECT_FALSE(fs::exists(used / "classes-old.jar"));
  EXPECT_FALSE(fs::exists(used / "entry123.tmp"));
  EXPECT_TRUE(fs::exists(used / "classes-1.jar"));
  EXPECT_TRUE(fs::exists(used / "entry"));
}

// A program started from a superseded class archive may still be running.
TEST_F(SourceCacheTest, ASupersededClassArchiveIsKeptForADay) {
  const fs::path entry_dir = StoreEntry("classes-1.jar");
  WriteText(entry_dir / "classes-superseded.jar", "old");
  cache_.PruneIfDue(CurrentFileTime());
  // The superseded archive is only seconds old at this first prune.
  EXPECT_TRUE(fs::exists(entry_dir / "classes-superseded.jar"));
  // Two days on, the marker is old enough to prune again and the superseded archive is over a day
  // old.
  cache_.PruneIfDue(CurrentFileTime() + 2 * TSourceCache::kDay);
  EXPECT_FALSE(fs::exists(entry_dir / "classes-superseded.jar"));
  EXPECT_TRUE(Find(entry_dir.string()));
}

TEST_F(SourceCacheTest, PruningHappensAtMostOnceADay) {
  const fs::path unused = StoreEntry();
  // This prune writes the marker, so pruning is not due again for a day.
  cache_.PruneIfDue(CurrentFileTime());  // the first prune of the day
  SetAge(unused / "entry", 61 * 24h);
  cache_.PruneIfDue(CurrentFileTime());
  EXPECT_TRUE(fs::exists(unused)) << "pruned twice in a day";
  // Moving the marker back 25 hours, past kDay, makes the next prune due.
  SetAge(dir_.Path() / "cache/pruned", 25h);
  cache_.PruneIfDue(CurrentFileTime());
  EXPECT_FALSE(fs::exists(unused));
}

TEST_F(SourceCacheTest, AHitMarksTheEntryUsed) {
  const fs::path entry_dir = StoreEntry();
  // At 59 days old the record is a day or more old, so this Find touches it; two days later it is
  // 2 days old, not 61.
  SetAge(entry_dir / "entry", 59 * 24h);
  ASSERT_TRUE(Find(entry_dir.string()));
  cache_.PruneIfDue(CurrentFileTime() + 2 * TSourceCache::kDay);
  EXPECT_TRUE(Find(entry_dir.string()));
}

TEST_F(SourceCacheTest, ClearRemovesEveryEntry) {
  const std::string entry_dir = StoreEntry();
  // An empty list, since nothing holds a file of the cache open here.
  EXPECT_EQ(cache_.Clear(), StringList{});
  EXPECT_FALSE(fs::exists(cache_.Dir()));
  EXPECT_FALSE(Find(entry_dir));
  EXPECT_EQ(cache_.Clear(), StringList{}) << "an empty cache is cleared too";
}

// A running program holds its entry's archive open. Windows keeps an open
// file, and with it that entry; the other entries go all the same. POSIX
// removes an open file: nothing is left there.
TEST_F(SourceCacheTest, ClearGoesPastAnEntryInUse) {
  const std::string in_use = StoreEntry();
  const std::string other = cache_.EntryDir(Source("Util.java").string(), kRuntime);
  WriteText(fs::path(other) / "classes-1.jar", "utilc");
  // The open stream holds the archive as a running program would.
  std::ifstream archive(fs::path(in_use) / "classes-1.jar", std::ios::binary);
  ASSERT_TRUE(archive.is_open());
  const StringList kept = cache_.Clear();
  EXPECT_FALSE(fs::exists(other));
  if (kNativeStyle == TPathStyle::kWindows) {
    EXPECT_EQ(kept, StringList{in_use});
    // Clear removed the record even though the open archive kept the directory, so the entry is a
    // miss.
    EXPECT_FALSE(Find(in_use)) << "the entry's record is gone";
  } else {
    EXPECT_EQ(kept, StringList{});
    EXPECT_FALSE(fs::exists(cache_.Dir()));
  }
}

}  // namespace
}  // namespace tovik
