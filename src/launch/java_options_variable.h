// JDK_JAVA_OPTIONS: options that java takes from the environment, ahead of
// its command line, when it runs a runtime of today.
#pragma once

#include "launch/launch.h"

namespace tovik {

// The variable's options, their argument files expanded; none when it is
// unset. Notes on the console that it was picked up, as java does. Raises
// ELaunchArguments, with java's message, for a target or an option that
// names one or ends the launcher before it runs one.
TLaunchArguments ReadJavaOptionsVariable();

}  // namespace tovik
