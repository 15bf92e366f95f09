// Start-up archives in the user's cache: the classes a program loaded on an
// earlier run, in the form the VM maps into memory at start instead of
// loading, verifying and linking them again.
//
// A program has a directory named by a hash of what tells it from another
// (its runtime, class path, main class and VM options, as the caller puts
// them). It holds the key of the program's last launch, the archive made for
// that key (named by it: an archive is never taken for another key), the
// fewest classes a launch from it loaded from elsewhere ("outside"), the
// directory "recording" of the one launch that makes it (and of the job that
// assembles the archive from that launch's recording), and the mark "skip"
// when the program was found not worth an archive with that key.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text.h"

namespace tovik {

// What a launch does about its program's archive. kRemember: the program's
// first launch with its key, which keeps the key if it ends well.
enum class TArchiveStep { kNone, kRemember, kRecord, kMap };

struct TArchivePlan {
  TArchiveStep step = TArchiveStep::kNone;
  std::string program_dir;
  std::string key;
  std::string archive;    // where the archive is (kMap) or goes (kRecord)
  std::string recording;  // kRecord: the file the VM writes as it exits
  std::string assembly;   // kRecord: where an archive assembled from it is made
};

class TStartupArchiveCache {
 public:
  static constexpr std::int64_t kDay = 24LL * 60 * 60 * 1'000'000'000;
  static constexpr std::int64_t kUnusedLimit = 60 * kDay;
  // The recording of a launch that has not ended within this time is
  // taken for that of a launch that was killed.
  static constexpr std::int64_t kRecordingLimit = kDay / 24;

  explicit TStartupArchiveCache(std::string dir, std::int64_t size_limit)
      : dir_(std::move(dir)), size_limit_(size_limit) {}

  // "archives" in the user's cache; empty without one.
  static std::string UserDir();
  const std::string& Dir() const { return dir_; }
  // A path in the cache where nothing is ever made: a class path entry
  // without classes, which the VM takes for one that does not exist.
  std::string NoClassesEntry() const;

  // What this launch does: remember the key on a program's first launch
  // with it, record on a launch after one that ended well, unless another
  // launch is recording or the program is not worth an archive, and map the
  // archive once there is one.
  TArchivePlan Plan(const std::string& program, const std::string& key, std::int64_t now) const;

  // Ends a first launch that ended well: the archives of other keys are
  // removed, and the key is kept once none is left.
  static void Remember(const TArchivePlan& plan);

  // Ends a recording: the archive goes into place when the run was worth
  // one, else the program is marked not worth one with this key.
  static void FinishRecording(const TArchivePlan& plan, bool worth_one);
  // Ends a recording that is not the archive itself: a job that outlives
  // the launch runs the command, which makes the archive at plan.assembly
  // from plan.recording, and puts it into place, or marks the program when
  // it fails. False, with the program marked, when the job could not start.
  static bool StartAssembly(const TArchivePlan& plan, const StringList& command);
  // The VM did not map the archive: it goes, and the program is marked.
  static void DropRefused(const TArchivePlan& plan);
  // Ends a launch from an archive that takes the place of the runtime's own,
  // which loaded `outside` classes from elsewhere. A launch that loaded
  // kOtherPath more of them than the fewest of a launch from the archive
  // took another path through the program than the one recorded, and was
  // slower for the archive: it goes, and the program is marked. Returns
  // whether the archive stays.
  static bool KeepAfterClassesOutside(const TArchivePlan& plan, std::int64_t outside);
  static constexpr std::int64_t kOtherPath = 100;

  // At most once a day: removes the programs unused for kUnusedLimit, then
  // the least recently used ones until the archives take at most the size
  // limit.
  void PruneIfDue(std::int64_t now) const;
  // Removes every archive; false when something could not be removed.
  bool Clear() const;

 private:
  std::string dir_;
  std::int64_t size_limit_;
};

}  // namespace tovik
