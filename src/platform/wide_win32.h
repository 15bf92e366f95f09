// UTF-8 <-> UTF-16 at the edge of the Win32 API. Windows builds only.
#pragma once

#include <string>

namespace tovik::native {

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

}  // namespace tovik::native
