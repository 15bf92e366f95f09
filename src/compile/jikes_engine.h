// The Jikes compiler engine: a library loaded at run time whose one entry
// compiles with a C argument vector and returns the exit code.
#pragma once

#include <cstdint>
#include <memory>

#include "jni/jni.h"
#include "platform/text.h"

namespace tovik {

// The engine's export "mainImpl": the argument count and the null-terminated
// vector, in the Windows API calling convention (the one JNI entries use).
using JikesMainFunction = std::int32_t(JNICALL*)(std::int32_t argc, char** argv);

// The entry of the engine library ("jikes.dll", "libjikes.so") found along
// the platform's library search order; null, silently, when there is no
// such library or it lacks the export. A loaded library stays loaded.
JikesMainFunction LoadJikesEngine();

// The three lines that credit the engine's maker.
void PrintJikesCredit();

// A C argument vector over texts it owns: the pointers, then a null one.
class TArgumentVector {
 public:
  explicit TArgumentVector(StringList texts);

  std::int32_t Count() const { return static_cast<std::int32_t>(texts_.size()); }
  char** Data() const { return pointers_.get(); }

 private:
  StringList texts_;
  std::unique_ptr<char*[]> pointers_;
};

// The engine's vector: the full path of the running program, then the
// arguments in order.
TArgumentVector BuildArgumentVector(const StringList& arguments);

}  // namespace tovik
