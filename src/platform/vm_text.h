// Text handed to a Java VM library as C strings: the option strings, the
// class path and the properties of its start-up arguments. A Windows VM
// reads them in the ANSI code page; inside the program text is UTF-8.
#pragma once

#include <string>

#include "platform/exception.h"

namespace tovik {

// Text that the VM's code page cannot hold.
class EVMTextError : public Exception {
  using Exception::Exception;
};

// The text in the code page the platform's VMs read: the ANSI code page on
// Windows, UTF-8 (unchanged) on POSIX. Raises EVMTextError naming the text
// when a character has no form there.
std::string ToVMText(const std::string& text);

// A class path (entries joined by the platform's list separator) for the VM:
// each entry as ToVMText gives it, or, when the code page cannot hold it,
// the entry's short (8.3) form where its volume has one. Raises
// EVMTextError naming the entry when neither works.
std::string ToVMPathList(const std::string& path_list);

}  // namespace tovik
