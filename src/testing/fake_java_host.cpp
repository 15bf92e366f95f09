/*
 * Implements the test runtime's calls by recording each request in public fields that a test reads
 * afterwards: call names, class path entries tagged by kind, VM options, the classes run and their
 * last arguments. It answers from fields the test set beforehand. Choose checks Installed and
 * Release against the requested minimum. RunMain looks the class up in Runs to decide how its main
 * ends.
 */
#include "testing/fake_java_host.h"

#include "jni/java_env.h"
#include "platform/path.h"

namespace tovik {

// Recording comes before the checks, so a test sees Preferences and the count even when Choose
// throws.
void FakeJavaHost::Choose(const TRuntimePreferences& preferences) {
  Calls.insert("Choose");
  ++Choices;
  Preferences = preferences;
  if (!Installed) throw EJavaRuntimeNotFound("Java 2 runtime not found");
  // Example: with Release 17, a MinimumRelease of 21 throws and names the one fake candidate with
  // its home and release; a minimum of 17 itself passes.
  if (preferences.MinimumRelease > Release) {
    throw EJavaRuntimeTooOld(
        preferences.MinimumRelease,
        {{.JavaHome = JavaHome(), .LibraryPath = "", .FeatureRelease = Release}});
  }
}

std::string FakeJavaHost::GetClassPath() {
  return Join(ClassPath, std::string(1, ListSeparator()));
}

void FakeJavaHost::AddClassRoot(const std::string& class_name, const std::string& file_name,
                                std::string& root) {
  TClassPath class_path;
  // A throwaway TClassPath only works out root, which the caller gets back through the reference;
  // the entry itself is recorded only as text.
  class_path.AddClassRoot(class_name, file_name, root);
  ClassPath.push_back("root " + root);
}

std::string FakeJavaHost::AddSourceRoot(const std::string& source_file, std::string& root) {
  TClassPath class_path;
  std::string class_name = class_path.AddSourceRoot(source_file, root);
  ClassPath.push_back("source root " + root);
  return class_name;
}

void FakeJavaHost::AddArchiveRoot(const std::string& root) {
  ClassPath.push_back("archive root " + root);
}

void FakeJavaHost::AddClassPath(const std::string& entry) { ClassPath.push_back(entry); }

void FakeJavaHost::AddClassPathLists(const StringList& path_lists) {
  for (const auto& list : path_lists) ClassPath.push_back("list " + list);
}

void FakeJavaHost::ProcessVMOptions(const StringList& options) {
  Options.insert(Options.end(), options.begin(), options.end());
}

bool FakeJavaHost::RunMain(const std::string& class_name, const StringList& args,
                           const TRefusedClassTest& refused) {
  // Recorded before the lookup, so a class whose run throws is in RanClasses too.
  RanClasses.push_back(class_name);
  LastArgs = args;
  const auto run = Runs.find(class_name);
  // A class not listed in Runs runs as kReturns.
  switch (run == Runs.end() ? Run::kReturns : run->second) {
    case Run::kReturns:
      return true;
    case Run::kThrows:
      return false;
    case Run::kClassNotFound:
      throw EJavaClassNotFound("Could not find class " + class_name,
                               "java.lang.NoClassDefFoundError: " + class_name);
    case Run::kNoMain:
      throw EJavaMethodNotFound("Could not find method main");
    case Run::kLinkageError:
      // A refusal needs the caller's test, and that test must accept the LinkageError text;
      // without one, or when it declines, the run ends as kThrows does.
      if (refused && refused(LinkageError)) throw EJavaClassRefused(LinkageError);
      return false;
  }
  return true;
}

}  // namespace tovik
