/*
 * Keeps each program's start-up archive in a cache directory named by a hash of the program, and
 * moves it through its steps by files in that directory. Plan reads the key file, the skip mark,
 * the archive and the recording directory to choose a step. Remember, FinishRecording,
 * StartAssembly, DropRefused and KeepAfterClassesOutside end a launch by writing those files.
 * PruneIfDue and Clear work across all programs, and an empty cache directory turns every step
 * off.
 */
#include "common/startup_archive_cache.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/user_cache.h"
#include "platform/content_hash.h"
#include "platform/detached_job.h"
#include "platform/exception.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/stream.h"

namespace tovik {

namespace {

constexpr char kKeyFile[] = "key";
constexpr char kSkipMark[] = "skip";
constexpr char kRecordingDir[] = "recording";
constexpr char kAssembly[] = "assembly";
constexpr char kArchiveSuffix[] = ".jsa";
constexpr char kPruneMarker[] = "pruned";
constexpr char kNoClasses[] = "no-classes";
constexpr char kOutsideFile[] = "outside";

// A missing or unreadable key, skip or outside file reads as empty text, so it simply fails to
// match the launch's key.
std::string ReadTextOrEmpty(const std::string& path) {
  try {
    return ReadFileText(path);
  } catch (const Exception&) {
    return {};
  }
}

// Removes the archives of other keys; false when one is left (on Windows,
// while a running program maps it).
bool RemoveOtherArchives(const std::string& program_dir, const std::string& keep) {
  bool removed = true;
  for (const std::string& name : ChildNames(program_dir)) {
    if (name.ends_with(kArchiveSuffix) && name != keep) {
      // RemoveFile comes before && so every other archive is still tried after one fails to go.
      removed = RemoveFile(JoinPath(program_dir, {name})) && removed;
    }
  }
  return removed;
}

// Takes the recording of the program: false while another launch has it.
bool TakeRecording(const std::string& recording_dir, std::int64_t now) {
  // Making this directory is how a launch claims the recording. When it is already there, another
  // launch holds it, unless that launch is taken for killed.
  if (CreateNewDirectory(recording_dir)) return true;
  const auto since = FileAge(recording_dir);
  // A recording directory whose time is unknown or younger than kRecordingLimit (an hour) is left
  // alone. One two hours old is removed and made again for this launch.
  if (!since || now - *since < TStartupArchiveCache::kRecordingLimit) return false;
  return RemoveTree(recording_dir) && CreateNewDirectory(recording_dir);
}

// A launch with another key may have come since the plan was made: its
// archive would be of no use.
bool IsCurrent(const TArchivePlan& plan) {
  return ReadTextOrEmpty(JoinPath(plan.program_dir, {kKeyFile})) == plan.key;
}

struct TProgramUse {
  std::string dir;
  std::int64_t used = 0;  // the time of its key file
  std::int64_t size = 0;  // of its archives
};

TProgramUse UseOf(const std::string& program_dir) {
  // A missing key file counts as time 0, so the program looks unused for longer than kUnusedLimit
  // and pruning removes it.
  TProgramUse use{program_dir, FileAge(JoinPath(program_dir, {kKeyFile})).value_or(0), 0};
  for (const std::string& name : ChildNames(program_dir)) {
    if (name.ends_with(kArchiveSuffix)) {
      use.size += FileSize(JoinPath(program_dir, {name})).value_or(0);
    }
  }
  return use;
}

}  // namespace

std::string TStartupArchiveCache::UserDir() {
  const std::string root = UserCacheRoot();
  return root.empty() ? std::string() : JoinPath(root, {"archives"});
}

std::string TStartupArchiveCache::NoClassesEntry() const {
  return dir_.empty() ? std::string() : JoinPath(dir_, {kNoClasses});
}

TArchivePlan TStartupArchiveCache::Plan(const std::string& program, const std::string& key,
                                        std::int64_t now) const {
  TArchivePlan plan;
  if (dir_.empty()) return plan;
  // The archive is named by the key, so a launch with a changed key never maps an archive made for
  // the old one.
  plan.program_dir = JoinPath(dir_, {ContentHash(program)});
  plan.key = key;
  const std::string archive_name = key + kArchiveSuffix;
  plan.archive = JoinPath(plan.program_dir, {archive_name});
  // When the directory cannot be made, the plan keeps kNone, with its paths filled in.
  if (!ForceDirectories(plan.program_dir)) return plan;
  const std::string key_file = JoinPath(plan.program_dir, {kKeyFile});
  // A new key only gets kRemember here; the old key's archive stays until Remember removes it.
  if (ReadTextOrEmpty(key_file) != key) {
    plan.step = TArchiveStep::kRemember;
    return plan;
  }
  // The skip mark holds the key it was written for, so a mark left by an older key does not block
  // this one.
  if (ReadTextOrEmpty(JoinPath(plan.program_dir, {kSkipMark})) == key) return plan;
  if (FileExists(plan.archive)) {
    // The key file's time is the program's last use for pruning; touching it at most once a day
    // keeps writes rare.
    if (const auto used = FileAge(key_file); !used || now - *used >= kDay) TouchFile(key_file);
    plan.step = TArchiveStep::kMap;
    return plan;
  }
  const std::string recording_dir = JoinPath(plan.program_dir, {kRecordingDir});
  // While another launch holds the recording, the step stays kNone: no recording and no mapping.
  if (TakeRecording(recording_dir, now)) {
    plan.step = TArchiveStep::kRecord;
    plan.recording = JoinPath(recording_dir, {archive_name});
    plan.assembly = JoinPath(recording_dir, {kAssembly});
  }
  return plan;
}

void TStartupArchiveCache::Remember(const TArchivePlan& plan) {
  // The key is written only once every other archive is gone. Otherwise the next launch is a first
  // launch again and retries the removal.
  if (RemoveOtherArchives(plan.program_dir, ExtractFileName(plan.archive))) {
    RemoveFile(JoinPath(plan.program_dir, {kSkipMark}));
    WriteFileAtomically(JoinPath(plan.program_dir, {kKeyFile}), plan.key);
  }
}

void TStartupArchiveCache::FinishRecording(const TArchivePlan& plan, bool worth_one) {
  // When a later launch replaced the key, the recording is dropped without marking, so the new key
  // can still be recorded.
  if (!IsCurrent(plan)) {
    RemoveFile(plan.recording);
  } else if (!worth_one || !RenameFile(plan.recording, plan.archive)) {
    WriteFileAtomically(JoinPath(plan.program_dir, {kSkipMark}), plan.key);
  }
  // Removing the recording directory releases the claim for later launches.
  RemoveTree(ExtractFileDir(plan.recording));
}

bool TStartupArchiveCache::StartAssembly(const TArchivePlan& plan, const StringList& command) {
  const TDetachedJob job{command,
                         plan.assembly,
                         plan.archive,
                         JoinPath(plan.program_dir, {kSkipMark}),
                         plan.key,
                         {plan.recording, plan.assembly},
                         ExtractFileDir(plan.recording)};
  // When the key is no longer current, FinishRecording drops the recording unmarked. When the job
  // cannot start, it marks the program with this key.
  if (IsCurrent(plan) && StartDetachedJob(job)) return true;
  FinishRecording(plan, false);
  return false;
}

void TStartupArchiveCache::DropRefused(const TArchivePlan& plan) {
  RemoveFile(plan.archive);
  WriteFileAtomically(JoinPath(plan.program_dir, {kSkipMark}), plan.key);
}

bool TStartupArchiveCache::KeepAfterClassesOutside(const TArchivePlan& plan, std::int64_t outside) {
  const std::string file = JoinPath(plan.program_dir, {kOutsideFile});
  // The file holds two lines: the key and the fewest count. Any other shape, or another key, means
  // no count yet.
  const StringList noted = Split(ReadTextOrEmpty(file), '\n');
  std::optional<std::int64_t> fewest;
  if (std::int64_t count = 0;
      noted.size() == 2 && noted[0] == plan.key && ParseNumber(noted[1], count)) {
    fewest = count;
  }
  // With a fewest of 40 and kOtherPath 100, a launch with 139 outside keeps the archive and one
  // with 140 drops it.
  if (fewest && outside >= *fewest + kOtherPath) {
    DropRefused(plan);
    return false;
  }
  // Only a lower count is written, so the file always holds the fewest for the key.
  if (!fewest || outside < *fewest) {
    WriteFileAtomically(file, plan.key + "\n" + std::to_string(outside));
  }
  return true;
}

void TStartupArchiveCache::PruneIfDue(std::int64_t now) const {
  if (dir_.empty() || !DirectoryExists(dir_)) return;
  const std::string marker = JoinPath(dir_, {kPruneMarker});
  if (const auto last = FileAge(marker); last && now - *last < kDay) return;
  // The marker is written before the work, so a failed write skips pruning.
  if (!WriteFileAtomically(marker, "")) return;
  std::vector<TProgramUse> kept;
  std::int64_t total = 0;
  for (const std::string& name : ChildNames(dir_)) {
    const std::string path = JoinPath(dir_, {name});
    if (!DirectoryExists(path)) continue;
    TProgramUse use = UseOf(path);
    if (now - use.used > kUnusedLimit) {
      RemoveTree(path);
    } else {
      total += use.size;
      kept.push_back(std::move(use));
    }
  }
  std::sort(kept.begin(), kept.end(),
            [](const TProgramUse& a, const TProgramUse& b) { return a.used < b.used; });
  // Oldest first: with a limit of 1000 and kept sizes 400, 400 and 500, removing the oldest leaves
  // 900. A program that fails to go does not lower the total, and the next one is tried.
  for (auto use = kept.begin(); total > size_limit_ && use != kept.end(); ++use) {
    if (RemoveTree(use->dir)) total -= use->size;
  }
}

// With no cache directory there is nothing to remove, which counts as success.
bool TStartupArchiveCache::Clear() const { return dir_.empty() || RemoveTree(dir_); }

}  // namespace tovik
