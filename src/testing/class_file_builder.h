// Writes the smallest class files the class-file reader accepts, for tests
// of the tools that read a class before they run it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovik {

// A class named this_class (internal form, "com/acme/App") extending
// java.lang.Object, with a public static void main(String[]) when with_main.
std::vector<std::uint8_t> MinimalClassFile(const std::string& this_class, bool with_main);

}  // namespace tovik
