#include "runtime/JavaRuntime.h"

namespace tovik {

namespace {
bool java11_first = false;
bool microsoft_first = false;
bool classic_only = false;
bool jdk_required = false;
}  // namespace

void TJavaRuntime::SetPreferJava11(bool value) { java11_first = value; }
void TJavaRuntime::SetPreferMicrosoft(bool value) { microsoft_first = value; }
void TJavaRuntime::SetUseClassicVM(bool value) { classic_only = value; }
void TJavaRuntime::RequireJDK() { jdk_required = true; }

bool TJavaRuntime::Java11First() { return java11_first; }
bool TJavaRuntime::MicrosoftFirst() { return microsoft_first; }
bool TJavaRuntime::ClassicOnly() { return classic_only; }
bool TJavaRuntime::JDKRequired() { return jdk_required; }

}  // namespace tovik
