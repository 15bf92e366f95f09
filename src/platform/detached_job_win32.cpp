/*
 * On Windows no detached job can be started: both calls answer false.
 */
#include "platform/detached_job.h"

namespace tovik {

bool CanStartDetachedJobs() { return false; }

bool StartDetachedJob(const TDetachedJob&) { return false; }

}  // namespace tovik
