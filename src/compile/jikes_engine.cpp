/*
 * Loads the Jikes engine library found on the search path and resolves its mainImpl entry. Also
 * builds the argument vector that entry takes: the program path, then the arguments, owned
 * together with their pointer array.
 */
#include "compile/jikes_engine.h"

#include <bit>

#include "compile/compile_texts.h"
#include "jni/JUtils.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/module.h"

namespace tovik {

JikesMainFunction LoadJikesEngine() {
  const std::string library_path = SearchPathFor(LibraryFileName("jikes"));
  // No library on the search path gives null without any message.
  if (library_path.empty()) return nullptr;
  const ModuleHandle library = LoadModule(library_path);
  if (library == nullptr) return nullptr;
  return std::bit_cast<JikesMainFunction>(ResolveSymbol(library, "mainImpl"));
}

void PrintJikesCredit() { WriteLines(kJikesCredit); }

// texts_ is declared before pointers_, so the texts are moved in before pointers into them are
// taken.
TArgumentVector::TArgumentVector(StringList texts)
    : texts_(std::move(texts)), pointers_(ListToPCharArray(&texts_)) {}

TArgumentVector BuildArgumentVector(const StringList& arguments) {
  StringList texts = {ProgramPath()};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  return TArgumentVector(std::move(texts));
}

}  // namespace tovik
