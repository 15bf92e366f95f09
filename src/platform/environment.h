// The process environment.
#pragma once

#include <string>

namespace tovik {

// The variable's value; empty when it is unset or set to an empty text.
std::string GetEnv(const std::string& name);
// Sets the variable for this process and the processes it starts; an empty
// value removes it.
void SetEnv(const std::string& name, const std::string& value);

}  // namespace tovik
