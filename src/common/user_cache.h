// The launcher's place in the user's cache, which holds the compiled source
// files and the start-up archives.
#pragma once

#include <string>

namespace tovik {

// $XDG_CACHE_HOME/tovik, else %LOCALAPPDATA%/tovik, else ~/.cache/tovik. A
// relative value of either variable is ignored, as the XDG rules ask. Empty
// when none of them gives a place that is the user's own.
std::string UserCacheRoot();

}  // namespace tovik
