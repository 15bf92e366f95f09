#include "runtime/JavaRuntime.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "jni/system_class_path.h"
#include "platform/environment.h"
#include "platform/path.h"
#include "platform/vm_text.h"

namespace tovik {

namespace {

// The hook the VM calls, adapted to the JNI calling convention. The VM
// gives the hook nothing but the code, so the tool's hook is kept here, for
// the one VM a process can have.
void (*vm_exit_hook)(int) = nullptr;
void JNICALL CallExitHook(jint code) { vm_exit_hook(code); }

// Fills the table from the library's exports; false when one is missing.
bool ResolveInvocationFunctions(ModuleHandle library, InvocationFunctions& functions) {
  functions.CreateJavaVM =
      std::bit_cast<CreateJavaVMFunction>(ResolveSymbol(library, "JNI_CreateJavaVM"));
  functions.GetDefaultJavaVMInitArgs = std::bit_cast<GetDefaultJavaVMInitArgsFunction>(
      ResolveSymbol(library, "JNI_GetDefaultJavaVMInitArgs"));
  functions.GetCreatedJavaVMs =
      std::bit_cast<GetCreatedJavaVMsFunction>(ResolveSymbol(library, "JNI_GetCreatedJavaVMs"));
  return functions.CreateJavaVM != nullptr && functions.GetDefaultJavaVMInitArgs != nullptr &&
         functions.GetCreatedJavaVMs != nullptr;
}

// The runtime a search found and the notes it made on the way: a JAVA_HOME
// that holds no runtime is warned about (the search goes on past it); too
// old runtimes raise EJavaRuntimeTooOld.
TRuntimeLocation FindOrRaise(TRuntimeKind kind, const TRuntimePreferences& preferences,
                             const TWarningSink& warn) {
  TSearchNotes notes;
  const auto found = FindRuntime(kind, {.classic_only = preferences.UseClassicVM,
                                        .jdk_required = preferences.RequireJDK,
                                        .min_release = preferences.MinimumRelease,
                                        .notes = &notes});
  if (!notes.unusable_java_home.empty() && warn) {
    warn("Warning: JAVA_HOME " + notes.unusable_java_home +
         " holds no Java runtime; looking for another");
  }
  if (found) return *found;
  if (!notes.too_old.empty()) throw EJavaRuntimeTooOld(preferences.MinimumRelease, notes.too_old);
  throw EJavaRuntimeNotFound(RuntimeNotFoundMessage(kind, notes.other_machine_libraries),
                             notes.other_machine_libraries);
}

std::string NameRuntimes(const std::vector<TRuntimeLocation>& runtimes) {
  const std::string java_home = ExcludeTrailingDelimiter(GetEnv("JAVA_HOME"));
  StringList named;
  for (const auto& runtime : runtimes) {
    named.push_back("Java " + std::to_string(runtime.FeatureRelease) + " in " + runtime.JavaHome +
                    (runtime.JavaHome == java_home ? " (JAVA_HOME)" : ""));
  }
  return Join(named, ", ");
}

}  // namespace

EJavaRuntimeTooOld::EJavaRuntimeTooOld(int needed_release, std::vector<TRuntimeLocation> installed)
    : EJavaRuntimeNotFound("Java " + std::to_string(needed_release) +
                           " or later is needed; installed: " + NameRuntimes(installed)),
      needed_release_(needed_release),
      installed_(std::move(installed)) {}

std::string EJavaRuntimeTooOld::InstalledText() const { return NameRuntimes(installed_); }

bool ApplyRuntimeVersionFlag(const std::string& key, TRuntimePreferences& preferences) {
  if (key == "-1" || key == "-11" || key == "-1.1") {
    preferences.PreferJava11 = true;
    return true;
  }
  if (key == "-2" || key == "-12" || key == "-1.2") {
    preferences.PreferJava11 = false;
    preferences.PreferMicrosoft = false;
    return true;
  }
  return false;
}

TJavaRuntime::TJavaRuntime(TRuntimeKind kind, TRuntimePreferences preferences, TWarningSink warn)
    : preferences_(std::move(preferences)),
      warn_(std::move(warn)),
      location_(FindOrRaise(kind, preferences_, warn_)),
      class_path_(DefaultClassPath(location_.JavaHome, preferences_.ExtraClassPath, warn_)) {
  if (location_.IsModern) options_.SetModernRelease(location_.FeatureRelease);
  // A JNI call on a thread without an environment creates this runtime's VM.
  TJavaVM::SetVMCreator(this, [this] { GetJavaVM(); });
}

// A library whose VM was created stays loaded: the VM runs its code until the
// process ends. Its environment is no longer this thread's to use.
TJavaRuntime::~TJavaRuntime() {
  TJavaVM::ForgetVMCreator(this);
  if (vm_) {
    TJavaVM::SetEnv(nullptr);
  } else if (library_ != nullptr) {
    UnloadModule(library_);
  }
}

// When no kind is found, the last kind's message names the libraries every
// kind passed over, so that the user learns of them whatever the order;
// when none was, it says where the search looked.
std::unique_ptr<TJavaRuntime> TJavaRuntime::Choose(const TRuntimePreferences& preferences,
                                                   const TWarningSink& warn) {
  std::optional<EJavaRuntimeTooOld> too_old;
  StringList passed_over;
  const auto kinds = PreferenceOrder(preferences.PreferJava11, preferences.PreferMicrosoft);
  for (const TRuntimeKind kind : kinds) {
    try {
      return std::make_unique<TJavaRuntime>(kind, preferences, warn);
    } catch (const EJavaRuntimeTooOld& error) {
      if (!too_old) too_old = error;
    } catch (const EJavaRuntimeNotFound& error) {
      for (const auto& library : error.PassedOver()) AppendOnce(passed_over, library);
    }
  }
  if (too_old) throw *too_old;
  StringList lines = {RuntimeNotFoundMessage(kinds.back(), passed_over)};
  // Libraries passed over have told the user what to do instead.
  if (passed_over.empty()) {
    const StringList sought = WhereRuntimesWereSought();
    lines.insert(lines.end(), sought.begin(), sought.end());
  }
  throw EJavaRuntimeNotFound(Join(lines, "\n"), passed_over);
}

std::string TJavaRuntime::GetClassPath() {
  if (preferences_.RequireJDK && !IsJava11()) {
    if (const std::string tools = JDKToolsArchive(); !tools.empty()) class_path_.AddEntry(tools);
  }
  return class_path_.AsString();
}

std::string TJavaRuntime::StartClassPath() {
  return start_ ? Join(*start_, std::string(1, ListSeparator())) : GetClassPath();
}

void TJavaRuntime::AddClassRoot(const std::string& class_name, const std::string& file_name,
                                std::string& root) {
  class_path_.AddClassRoot(class_name, file_name, root);
}

std::string TJavaRuntime::AddSourceRoot(const std::string& source_file, std::string& root) {
  return class_path_.AddSourceRoot(source_file, root);
}

void TJavaRuntime::AddArchiveRoot(const std::string& root) { class_path_.AddArchiveRoot(root); }

void TJavaRuntime::AddClassPath(const std::string& entry) { class_path_.AddEntry(entry); }

void TJavaRuntime::AddClassPathList(const std::string& path_list) {
  class_path_.AddList(path_list);
}

void TJavaRuntime::ProcessVMOption(const std::string& option) {
  if (const std::string warning = options_.Process(option, class_path_);
      !warning.empty() && warn_) {
    warn_(warning);
  }
}

void TJavaRuntime::ProcessVMOptions(const StringList& options) {
  for (const auto& option : options) {
    if (option == "--enable-preview") preview_ = true;
    ProcessVMOption(option);
  }
}

TJavaVM& TJavaRuntime::GetJavaVM() {
  if (vm_) return *vm_;
  if (library_ == nullptr) LoadVMLibrary();
  JavaVM* vm = nullptr;
  void* env = nullptr;
  const jint status = IsJava11() ? CreateJava11VM(&vm, &env) : CreateJava2VM(&vm, &env);
  if (status != JNI_OK) throw EJavaRuntimeCreation("Could not create JVM");
  TJavaVM::SetEnv(static_cast<JNIEnv*>(env));
  vm_ = std::make_unique<TJavaVM>(vm);
  if (!deferred_.empty()) AppendToSystemClassPath(deferred_, GetClassPath());
  return *vm_;
}

bool TJavaRuntime::RunMain(const std::string& class_name, const StringList& args,
                           const TRefusedClassTest& refused) {
  const int release = FeatureRelease();
  const bool instance_mains = IsModern() && (release >= 25 || (release >= 21 && preview_));
  return TJavaVM::CallMain(class_name, args, refused, instance_mains);
}

void TJavaRuntime::WaitForVM() {
  if (!vm_) return;
  // The Microsoft VM cannot be destroyed while the program runs; the process
  // ends when the program calls System.exit or is stopped.
  while (IsMicrosoft()) std::this_thread::sleep_for(std::chrono::hours(1));
  vm_->DestroyVM();
  TJavaVM::SetEnv(nullptr);
}

void TJavaRuntime::LoadVMLibrary() {
  library_ = LoadModule(LibraryPath());
  if (library_ == nullptr) throw EJavaRuntimeCreation("Could not load DLL " + LibraryPath());
  if (!ResolveInvocationFunctions(library_, invocation_)) {
    throw EJavaRuntimeCreation("Dynamic Link Library " + LibraryPath() + " is not valid.");
  }
  java11_args_.version = JNI_VERSION_1_1;
  invocation_.GetDefaultJavaVMInitArgs(&java11_args_);
}

jint TJavaRuntime::CreateJava11VM(JavaVM** vm, void** env) {
  vm_class_path_ = ToVMPathList(GetClassPath());
  vm_properties_.clear();
  for (const auto& property : options_.Properties()) vm_properties_.push_back(ToVMText(property));
  vm_property_array_ = ListToPCharArray(&vm_properties_);
  vm_exit_hook = exit_hook_;
  options_.FillJava11Args(java11_args_, vm_class_path_.data(), vm_property_array_.get(),
                          exit_hook_ != nullptr ? &CallExitHook : nullptr);
  return invocation_.CreateJavaVM(vm, env, &java11_args_);
}

jint TJavaRuntime::CreateJava2VM(JavaVM** vm, void** env) {
  java2_option_texts_ = options_.Java2Options(ToVMPathList(StartClassPath()));
  // The first option holds the class path, already in the VM's form.
  std::transform(java2_option_texts_.begin() + 1, java2_option_texts_.end(),
                 java2_option_texts_.begin() + 1, ToVMText);
  java2_options_.clear();
  for (auto& text : java2_option_texts_) java2_options_.push_back({text.data(), nullptr});
  if (IsModern() && exit_hook_ != nullptr) {
    // HotSpot's hook for System.exit, so that the tool's own exit runs.
    vm_exit_hook = exit_hook_;
    java2_options_.push_back({const_cast<char*>("exit"), std::bit_cast<void*>(&CallExitHook)});
  }
  JavaVMInitArgs args{.version = JNI_VERSION_1_2,
                      .nOptions = static_cast<jint>(java2_options_.size()),
                      .options = java2_options_.data(),
                      .ignoreUnrecognized = options_.IgnoreUnrecognized() ? JNI_TRUE : JNI_FALSE};
  return invocation_.CreateJavaVM(vm, env, &args);
}

}  // namespace tovik
