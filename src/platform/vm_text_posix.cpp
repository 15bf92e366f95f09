#include "platform/vm_text.h"

namespace tovik {

// The VMs of POSIX systems read UTF-8, the program's own form.
std::string ToVMText(const std::string& text) { return text; }

std::string ToVMPathList(const std::string& path_list) { return path_list; }

}  // namespace tovik
