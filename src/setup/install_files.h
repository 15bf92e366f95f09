// The file reads, writes and removals of setup. A failed write or removal is
// shown to the user as it happens, and setup goes on.
#pragma once

#include <string>

namespace tovik {

// The file's text; empty when there is no file or it cannot be read, which
// to setup is a file with nothing in it yet.
std::string ReadTextIfAny(const std::string& path);

// Writes the file whole, making its directory. False, after saying so,
// when it cannot.
bool WriteTextFile(const std::string& path, const std::string& text);

// Removes the file when it is there. False, after saying so, when it stays.
bool RemoveInstalledFile(const std::string& path);

}  // namespace tovik
