// A detached job runs its command on its own, then puts the result in
// place or marks the failure, and removes its working files in any case.
#include "platform/detached_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/scratch_dir.h"
#include "support/test_files.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

using test_support::ReadText;
using test_support::WaitUntilGone;

// One run of the job: the shell script it runs, and whether its result should end up at the
// target.
struct JobCase {
  const char* name;
  std::string script;  // run by /bin/sh; $0 is the result file
  bool succeeds;
};

TEST(DetachedJobTest, TheResultGoesInPlaceOrTheFailureIsMarkedAndTheWorkFilesGo) {
  // The cases are a clean exit with a result, a nonzero exit, a zero exit that writes no result so
  // the rename fails, and a death by signal that leaves a partial result.
  const JobCase cases[] = {
      // `nice` prints the priority the command runs at.
      {"success", "nice > \"$0\"", true},
      {"failing command", "echo half > \"$0\"; exit 3", false},
      {"no result", "exit 0", false},
      {"killed", "echo half > \"$0\"; kill -KILL $$", false},
  };
  ASSERT_TRUE(CanStartDetachedJobs());
  for (const JobCase& job_case : cases) {
    SCOPED_TRACE(job_case.name);
    test_support::ScratchDir dir;
    const fs::path work = dir.Path() / "work";
    fs::create_directory(work);
    const fs::path result = work / "result";
    const fs::path input = work / "input";
    std::ofstream(input) << "in";
    // The result path is both the script's $0 and the file the job renames; the input file and the
    // work directory are what it must remove afterwards.
    const TDetachedJob job{{"/bin/sh", "-c", job_case.script, result.string()},
                           result.string(),
                           (dir.Path() / "target").string(),
                           (dir.Path() / "mark").string(),
                           "failed",
                           {input.string()},
                           work.string()};
    ASSERT_TRUE(StartDetachedJob(job));
    // The job outlives the start call, so the test waits for the work directory to vanish, which
    // the job removes last.
    ASSERT_TRUE(WaitUntilGone(work));
    if (job_case.succeeds) {
      // 19 is the priority the job sets for itself, which nice prints.
      EXPECT_EQ(ReadText(dir.Path() / "target"), "19\n");
      EXPECT_FALSE(fs::exists(dir.Path() / "mark"));
    } else {
      EXPECT_FALSE(fs::exists(dir.Path() / "target"));
      EXPECT_EQ(ReadText(dir.Path() / "mark"), "failed");
    }
  }
}

TEST(DetachedJobTest, AMissingProgramIsAFailedJob) {
  test_support::ScratchDir dir;
  const fs::path work = dir.Path() / "work";
  fs::create_directory(work);
  // The missing program's child exits with 127, so the job fails; with no files listed, only the
  // empty work directory is removed.
  const TDetachedJob job{{(dir.Path() / "no-such-program").string()},
                         (work / "result").string(),
                         (dir.Path() / "target").string(),
                         (dir.Path() / "mark").string(),
                         "failed",
                         {},
                         work.string()};
  ASSERT_TRUE(StartDetachedJob(job));
  ASSERT_TRUE(WaitUntilGone(work));
  EXPECT_EQ(ReadText(dir.Path() / "mark"), "failed");
}

}  // namespace
}  // namespace tovik
