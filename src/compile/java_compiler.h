// The JDK's compiler run in the process's VM through its entry that returns
// the status, so that the compile utility can compile again in the same VM.
#pragma once

#include <string>

#include "platform/text.h"

namespace tovik {

// Calls the static int compile(String[]) of the class (dotted or slashed
// name) with the arguments and returns its result; javac's
// com.sun.tools.javac.Main has it, where main would end the VM. An
// exception that escapes it is printed and gives 1. Raises
// EJavaClassNotFound "Could not find class " + the name, or
// EJavaMethodNotFound when the class has no such method.
using JavacCompileFunction = int (*)(const std::string& class_name, const StringList& arguments);

// The VM's own: creates the VM on the first call (CurrentEnv).
int CallJavacCompile(const std::string& class_name, const StringList& arguments);

}  // namespace tovik
