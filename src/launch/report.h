// What the launcher tells the user about the class it starts, or fails to.
#pragma once

#include <string>

#include "common/startup_archive_cache.h"
#include "runtime/java_host.h"

namespace tovik {

// "using the <vendor, version and kind> VM in: <home>": the chosen runtime.
std::string RuntimeLine(const TJavaHost& java);

// The status report: the class, the runtime and its home, the class path,
// the start-up archive when one is used or made, an empty line.
void ReportLaunch(TJavaHost& java, const std::string& class_name, const TArchivePlan& archive = {});

// The status report of a source file, run from the cache or compiled.
void ReportSourceLaunch(TJavaHost& java, const std::string& source_file, bool cached,
                        const TArchivePlan& archive = {});

// The report for a class the VM cannot find or load; file_name is the class
// file the class came from, or empty when it was launched by name. A reason
// the VM gave follows as a line of its own.
void ReportClassNotLoaded(const std::string& class_name, const std::string& file_name,
                          const std::string& reason);

}  // namespace tovik
