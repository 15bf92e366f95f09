// The directories setup makes, kept in a record so that setup -u removes
// them again and leaves every directory the user had before, even an empty
// one.
#pragma once

#include <string>

#include "platform/text.h"

namespace tovik {

// Makes the directories with their parents, adding those that were missing
// (and those of the record itself) to the record at record_path.
void MakeDirectories(const StringList& directories, const std::string& record_path);

// Removes the record and the directories it names that are empty now,
// deepest first.
void RemoveMadeDirectories(const std::string& record_path);

}  // namespace tovik
