/*
 * Loads, resolves and unloads DLLs through the Win32 calls, widening UTF-8 paths, and finds a file
 * along the system's search order with SearchPathW.
 */
#include <windows.h>

#include "platform/module.h"
#include "platform/wide_win32.h"

namespace tovik {

ModuleHandle LoadModule(const std::string& path) {
  return ::LoadLibraryW(native::Widen(path).c_str());
}

void* ResolveSymbol(ModuleHandle module, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(module), name));
}

void UnloadModule(ModuleHandle module) { ::FreeLibrary(static_cast<HMODULE>(module)); }

std::string LibraryFileName(const std::string& base_name) { return base_name + ".dll"; }

std::string SearchPathFor(const std::string& file_name) {
  wchar_t buffer[MAX_PATH];
  const DWORD length =
      ::SearchPathW(nullptr, native::Widen(file_name).c_str(), nullptr, MAX_PATH, buffer, nullptr);
  // SearchPathW gives 0 when nothing is found, and a length of MAX_PATH or more when the buffer is
  // too small; both give empty.
  if (length == 0 || length >= MAX_PATH) return {};
  return native::Narrow(std::wstring(buffer, length));
}

}  // namespace tovik
