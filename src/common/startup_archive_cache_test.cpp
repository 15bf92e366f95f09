#include "common/startup_archive_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "common/startup_archive.h"
#include "platform/detached_job.h"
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

constexpr std::int64_t kDay = TStartupArchiveCache::kDay;

class StartupArchiveCacheTest : public testing::Test {
 protected:
  TArchivePlan Plan(const std::string& key, const std::string& program = "app") const {
    return cache_.Plan(program, key, CurrentFileTime());
  }
  // A recording as the VM leaves it when it exits.
  static void Record(const TArchivePlan& plan, bool worth_one = true) {
    WriteText(plan.recording, "archive of " + plan.key);
    TStartupArchiveCache::FinishRecording(plan, worth_one);
  }
  // A program's first launch with the key, which ends well.
  void FirstLaunch(const std::string& key, const std::string& program = "app") const {
    const TArchivePlan plan = Plan(key, program);
    EXPECT_EQ(plan.step, TArchiveStep::kRemember) << key;
    TStartupArchiveCache::Remember(plan);
  }
  // Plans the program's launches with the key until one maps its archive.
  TArchivePlan Archived(const std::string& key, const std::string& program = "app") const {
    FirstLaunch(key, program);
    Record(Plan(key, program));
    return Plan(key, program);
  }

  test_support::ScratchDir scratch_;
  const fs::path dir_ = scratch_.Path() / "archives";
  const TStartupArchiveCache cache_{dir_.string(), 1000};
};

// First launch nothing, the next records, then every launch maps; the
// archive is named by its key, so that no other key ever maps it.
TEST_F(StartupArchiveCacheTest, AProgramIsRecordedOnItsSecondLaunchAndMappedAfter) {
  EXPECT_EQ(Plan("k1").step, TArchiveStep::kRemember);
  EXPECT_EQ(Plan("k1").step, TArchiveStep::kRemember) << "after a first launch that failed";
  FirstLaunch("k1");
  const TArchivePlan recording = Plan("k1");
  ASSERT_EQ(recording.step, TArchiveStep::kRecord);
  EXPECT_NE(recording.recording, recording.archive);
  EXPECT_EQ(Plan("k1").step, TArchiveStep::kNone) << "a second launch while one records";
  Record(recording);
  const TArchivePlan mapped = Plan("k1");
  EXPECT_EQ(mapped.step, TArchiveStep::kMap);
  EXPECT_EQ(mapped.archive, recording.archive);
  EXPECT_TRUE(fs::exists(mapped.archive));
  EXPECT_FALSE(fs::exists(fs::path(recording.recording).parent_path()));
  EXPECT_NE(Archived("k1", "other").archive, mapped.archive) << "programs have archives apart";
}

// A first launch with a new key that fails leaves the old archive in use;
// one that ends well drops it.
TEST_F(StartupArchiveCacheTest, ANewKeyDropsTheOldArchiveAndStartsOver) {
  const TArchivePlan old = Archived("k1");
  ASSERT_EQ(old.step, TArchiveStep::kMap);
  EXPECT_EQ(Plan("k2").step, TArchiveStep::kRemember);
  EXPECT_EQ(Plan("k1").step, TArchiveStep::kMap);
  FirstLaunch("k2");
  EXPECT_FALSE(fs::exists(old.archive));
  EXPECT_EQ(Plan("k2").step, TArchiveStep::kRecord);
  EXPECT_EQ(Plan("k1").step, TArchiveStep::kRemember) << "back to the old key: a first launch";
}

// A run not worth an archive, an archive the VM did not map, and one
// recorded for a key that a later launch replaced: none is mapped.
TEST_F(StartupArchiveCacheTest, WhatIsNotWorthAnArchiveIsNotRecordedAgainWithItsKey) {
  FirstLaunch("k1");
  Record(Plan("k1"), false);
  EXPECT_EQ(Plan("k1").step, TArchiveStep::kNone);
  EXPECT_EQ(Plan("k1").step, TArchiveStep::kNone);

  const TArchivePlan refused = Archived("k2");
  TStartupArchiveCache::DropRefused(refused);
  EXPECT_FALSE(fs::exists(refused.archive));
  EXPECT_EQ(Plan("k2").step, TArchiveStep::kNone);
  FirstLaunch("k3");
  const TArchivePlan retried = Plan("k3");
  EXPECT_EQ(retried.step, TArchiveStep::kRecord) << "a new key is tried again";
  Record(retried);

  FirstLaunch("k4");
  const TArchivePlan overtaken = Plan("k4");
  ASSERT_EQ(overtaken.step, TArchiveStep::kRecord);
  FirstLaunch("k5");
  Record(overtaken);
  EXPECT_FALSE(fs::exists(overtaken.archive));
}

// Launches from an archive that takes the place of the runtime's own: one
// that loaded many more classes from elsewhere than the fewest of such a
// launch took another path than the one recorded, and the archive goes.
TEST_F(StartupArchiveCacheTest, ALaunchOnAnotherPathThanTheRecordedOneDropsTheArchive) {
  constexpr std::int64_t kOther = TStartupArchiveCache::kOtherPath;
  const TArchivePlan mapped = Archived("k1");
  ASSERT_EQ(mapped.step, TArchiveStep::kMap);
  const struct {
    std::int64_t outside;
    bool kept;
  } launches[] = {
      {300, true},              // the first launch sets the mark
      {40, true},               // the fewest so far: the first took the other path
      {40 + kOther - 1, true},  // not enough more
      {40 + kOther, false},
  };
  for (const auto& launch : launches) {
    EXPECT_EQ(TStartupArchiveCache::KeepAfterClassesOutside(mapped, launch.outside), launch.kept)
        << launch.outside;
  }
  EXPECT_FALSE(fs::exists(mapped.archive));
  EXPECT_EQ(Plan("k1").step, TArchiveStep::kNone) << "not recorded again with the key";

  // The fewest of another key count for nothing.
  FirstLaunch("k2");
  Record(Plan("k2"));
  const TArchivePlan next = Plan("k2");
  ASSERT_EQ(next.step, TArchiveStep::kMap);
  EXPECT_TRUE(TStartupArchiveCache::KeepAfterClassesOutside(next, 40 + kOther));
  EXPECT_TRUE(fs::exists(next.archive));
}

// An archive assembled from a recording by a job of its own: launches
// meanwhile neither record nor map, and one that fails marks the program.
TEST_F(StartupArchiveCacheTest, AnAssembledArchiveIsMappedOnceItsJobIsDone) {
  if (!CanStartDetachedJobs()) GTEST_SKIP() << "no detached jobs here";
  const auto assemble = [&](const std::string& key, const std::string& script) {
    FirstLaunch(key);
    const TArchivePlan plan = Plan(key);
    EXPECT_EQ(plan.step, TArchiveStep::kRecord);
    WriteText(plan.recording, "configuration of " + key);
    const fs::path recording_dir = fs::path(plan.recording).parent_path();
    // The job waits for the launch's go-ahead, a file in its directory.
    const std::string go = (recording_dir / "go").string();
    EXPECT_TRUE(TStartupArchiveCache::StartAssembly(
        plan, {"/bin/sh", "-c", "while [ ! -e \"$2\" ]; do sleep 0.05; done; rm \"$2\"; " + script,
               plan.recording, plan.assembly, go}));
    EXPECT_EQ(Plan(key).step, TArchiveStep::kNone) << "a launch while the job runs";
    WriteText(go, "");
    EXPECT_TRUE(test_support::WaitUntilGone(recording_dir));
    return plan;
  };
  const TArchivePlan made = assemble("k1", "cp \"$0\" \"$1\"");
  EXPECT_EQ(Plan("k1").step, TArchiveStep::kMap);
  EXPECT_EQ(ReadText(made.archive), "configuration of k1");

  assemble("k2", "echo half > \"$1\"; exit 1");
  EXPECT_EQ(Plan("k2").step, TArchiveStep::kNone) << "a failed assembly is not tried again";
  EXPECT_FALSE(fs::exists(fs::path(made.program_dir) / ("k2" + std::string(".jsa"))));
}

TEST_F(StartupArchiveCacheTest, TheRecordingOfAKilledLaunchIsTakenOverLater) {
  if (kNativeStyle != TPathStyle::kPosix) {
    GTEST_SKIP() << "the C++ library of the Windows build cannot set a directory's time";
  }
  FirstLaunch("k1");
  const TArchivePlan killed = Plan("k1");
  ASSERT_EQ(killed.step, TArchiveStep::kRecord);
  WriteText(killed.recording, "half");
  SetAge(fs::path(killed.recording).parent_path(), 2h);
  const TArchivePlan next = Plan("k1");
  EXPECT_EQ(next.step, TArchiveStep::kRecord);
  EXPECT_FALSE(fs::exists(next.recording)) << "the half-written archive is gone";
}

// Programs unused for 60 days go; then the least recently used until the
// archives fit the limit (1,000 bytes here).
TEST_F(StartupArchiveCacheTest, PruningRemovesTheUnusedThenTheLeastRecentlyUsed) {
  const struct {
    const char* program;
    std::size_t size;
    std::chrono::hours age;
    bool kept;
  } programs[] = {
      {"old", 10, 61 * 24h, false},
      {"least recent", 400, 30 * 24h, false},
      {"less recent", 400, 20 * 24h, true},
      {"recent", 500, 1h, true},
  };
  for (const auto& program : programs) {
    const TArchivePlan plan = Archived("k", program.program);
    WriteText(plan.archive, std::string(program.size, 'a'));
    SetAge(fs::path(plan.program_dir) / "key", program.age);
  }
  cache_.PruneIfDue(CurrentFileTime());
  for (const auto& program : programs) {
    EXPECT_EQ(Plan("k", program.program).step,
              program.kept ? TArchiveStep::kMap : TArchiveStep::kRemember)
        << program.program;
  }
  const TArchivePlan newcomer = Archived("k", "newcomer");
  WriteText(newcomer.archive, std::string(900, 'a'));
  cache_.PruneIfDue(CurrentFileTime());
  EXPECT_EQ(Plan("k", "newcomer").step, TArchiveStep::kMap) << "pruned at most once a day";
  cache_.PruneIfDue(CurrentFileTime() + kDay);
  EXPECT_EQ(Plan("k", "newcomer").step, TArchiveStep::kMap);
  EXPECT_EQ(Plan("k", "recent").step, TArchiveStep::kRemember);
}

TEST_F(StartupArchiveCacheTest, ClearRemovesEveryArchive) {
  Archived("k");
  EXPECT_TRUE(cache_.Clear());
  EXPECT_FALSE(fs::exists(dir_));
  EXPECT_EQ(Plan("k").step, TArchiveStep::kRemember);
}

// The VM cannot archive from a directory that is not empty or from an entry
// after one: those are searched once the VM runs, in their order. A VM
// started without a class path would search the current directory, so it
// starts with an entry that has no classes instead.
TEST(ArchiveClassPathTest, EverythingFromTheFirstDirectoryThatIsNotEmptyOnIsDeferred) {
  test_support::ScratchDir scratch;
  const std::string jar = (scratch.Path() / "a.jar").string();
  const std::string full = (scratch.Path() / "full").string();
  const std::string empty = (scratch.Path() / "empty").string();
  const std::string missing = (scratch.Path() / "missing").string();
  const std::string none = (scratch.Path() / "no-classes").string();
  WriteText(jar, "PK");
  WriteText(fs::path(full) / "p" / "X.class", "");
  fs::create_directories(empty);
  const struct {
    StringList class_path;
    StringList start;
    StringList deferred;
  } rows[] = {
      {{jar}, {jar}, {}},
      {{jar, full}, {jar}, {full}},
      {{jar, missing, full}, {jar, missing}, {full}},
      {{empty, jar, full}, {empty, jar}, {full}},
      {{jar, full, jar + "x", missing}, {jar}, {full, jar + "x", missing}},
      {{jar, empty, full, empty}, {jar, empty}, {full, empty}},
      {{empty}, {empty}, {}},
      {{empty, missing}, {empty, missing}, {}},
      {{full, missing}, {none}, {full, missing}},
      {{full, jar}, {none}, {full, jar}},
      {{}, {}, {}},
  };
  WriteText(jar + "x", "PK");
  for (const auto& row : rows) {
    const auto split = ArchiveClassPath(row.class_path, none);
    ASSERT_TRUE(split) << testing::PrintToString(row.class_path);
    EXPECT_EQ(split->start, row.start) << testing::PrintToString(row.class_path);
    EXPECT_EQ(split->deferred, row.deferred) << testing::PrintToString(row.class_path);
  }
  // Where something is at that path, the VM would search it first.
  EXPECT_FALSE(ArchiveClassPath({full, jar}, jar));
  EXPECT_FALSE(ArchiveClassPath({full, jar}, empty));
  EXPECT_FALSE(ArchiveClassPath({full, jar}, ""));
}

TEST(KindOfArchiveTest, AJobAssemblesTheArchiveUnlessAnAgentWouldStartAgain) {
  test_support::ScratchDir scratch;
  const std::string home = scratch.Path().string();
  const std::string no_launcher = (scratch.Path() / "jre").string();
  WriteText(scratch.Path() / "bin" / "java", "");
  using enum TArchiveKind;
  const struct {
    std::string home;
    int release;
    StringList options;
    TArchiveKind kind;
  } rows[] = {
      {home, 17, {}, kStatic},
      {home, 17, {"-Xmx300m", "-XX:+UseSerialGC"}, kStatic},
      {home, 17, {"-javaagent:agent.jar"}, kDynamic},
      {home, 21, {"-agentlib:jdwp=transport=dt_socket"}, kDynamic},
      {home, 25, {"-Xmx300m"}, kAotCache},
      {home, 25, {"-XX:TieredStopAtLevel=1"}, kStatic},
      {home, 25, {"-agentpath:/lib/agent.so"}, kDynamic},
      {no_launcher, 17, {}, kDynamic},
      {no_launcher, 25, {}, kDynamic},
  };
  for (const auto& row : rows) {
    // Where no job can outlive the launch, every archive is a dynamic one.
    EXPECT_EQ(KindOfArchive(row.home, row.release, row.options),
              CanStartDetachedJobs() ? row.kind : kDynamic)
        << row.home << " " << row.release << " " << testing::PrintToString(row.options);
  }
}

}  // namespace
}  // namespace tovik
