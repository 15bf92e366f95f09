#include "runtime/java_host.h"

#include "jni/launcher_helper.h"

namespace tovik {

// The VM may run the runtime's code and read what it was started with until
// the process has ended, after this object: a runtime whose VM exists is
// never freed.
TProcessJavaHost::~TProcessJavaHost() {
  if (runtime_ && runtime_->HasVM()) static_cast<void>(runtime_.release());
}

void TProcessJavaHost::Choose(const TRuntimePreferences& preferences) {
  if (runtime_ && runtime_->HasVM()) {
    throw EJavaRuntimeCreation("Can only instantiate one Java runtime per process");
  }
  runtime_.reset();
  runtime_ = TJavaRuntime::Choose(preferences, warn_);
}

bool TProcessJavaHost::TakeJarAsJavaDoes(const std::string& jar_path) {
  return tovik::TakeJarAsJavaDoes(jar_path);
}

void TProcessJavaHost::AddClassPathLists(const StringList& path_lists) {
  for (const auto& list : path_lists) runtime_->AddClassPathList(list);
}

}  // namespace tovik
