// A command that goes on after the process that started it has ended, and
// what is done with its result once it has finished.
#pragma once

#include <string>

#include "platform/text.h"

namespace tovik {

// The command runs at the lowest priority, in a session of its own, with
// its standard streams on the null device. When it exits with 0, `result`
// is renamed to `target`; else `failure_text` is written to `failure_mark`.
// Then, however it ended, the files of `remove` and the directory
// `remove_dir`, which must be empty by then, are removed.
struct TDetachedJob {
  StringList command;  // the program's full path first
  std::string result;
  std::string target;
  std::string failure_mark;
  std::string failure_text;
  StringList remove;
  std::string remove_dir;
};

// Whether this system can start a detached job. Windows cannot: nothing is
// left there to finish a job once the process that started it has ended.
bool CanStartDetachedJobs();

// Starts the job; false when it could not be started.
bool StartDetachedJob(const TDetachedJob& job);

}  // namespace tovik
