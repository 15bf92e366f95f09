// Turning the launcher's target into the class to run: a class file, an
// archive with its main class.
#pragma once

#include <memory>
#include <string>

#include "classread/classread.h"
#include "launch/launch.h"
#include "runtime/JavaHost.h"

namespace tovik {

// Reads the class file of the target: an archive's main class (then the
// archive becomes the class path root and found_in_archive is set) or the
// file target + ".class". None for an archive without a usable class, after
// two lines that say so. Raises EFOpenError when the file cannot be opened
// and the readers' errors for a damaged file.
std::unique_ptr<TClassFile> OpenTarget(std::string target, bool& found_in_archive, TJavaHost& java);

// The class the archive's manifest names, else the first class whose simple
// name is the archive's name (ignoring case); none when neither is there.
std::unique_ptr<TClassFile> FindClassInArchive(const std::string& archive_path);

}  // namespace tovik
