#include "runtime/JavaRuntime.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/console.h"
#include "platform/environment.h"
#include "platform/path.h"
#include "platform/vm_text.h"
#include "runtime/JUtils.h"

namespace tovik {

namespace {

bool java11_first = false;
bool microsoft_first = false;
bool classic_only = false;
bool jdk_required = false;
int minimum_release = 0;

TJavaRuntime* current_runtime = nullptr;

// The hook a JNI 1.1 VM calls, adapted to the JNI calling convention.
void (*vm_exit_hook)(int) = nullptr;
void JNICALL CallExitHook(jint code) { vm_exit_hook(code); }

// How CurrentEnv gets a VM for a thread that has no environment.
void CreateDefaultVM() { TJavaRuntime::GetDefault().GetJavaVM(); }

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
TRuntimeLocation FindOrRaise(TRuntimeKind kind) {
  TSearchNotes notes;
  const auto found = FindRuntime(kind, {.classic_only = classic_only,
                                        .jdk_required = jdk_required,
                                        .min_release = minimum_release,
                                        .notes = &notes});
  if (!notes.unusable_java_home.empty()) {
    WriteErrorLine("Warning: JAVA_HOME " + notes.unusable_java_home +
                   " holds no Java runtime; looking for another");
  }
  if (found) return *found;
  if (!notes.too_old.empty()) throw EJavaRuntimeTooOld(minimum_release, notes.too_old);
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

TJavaRuntime::TJavaRuntime(TRuntimeKind kind) {
  if (current_runtime != nullptr) {
    throw EJavaRuntimeCreation("Can only instantiate one Java runtime per process");
  }
  location_ = FindOrRaise(kind);
  if (location_.IsModern) options_.SetModernRelease(location_.FeatureRelease);
  current_runtime = this;
  class_path_ = &DefaultClassPath(location_.JavaHome);
  TJavaVM::SetVMCreator(&CreateDefaultVM);
}

// A library whose VM was created stays loaded: the VM runs its code until the
// process ends.
TJavaRuntime::~TJavaRuntime() {
  if (current_runtime == this) current_runtime = nullptr;
  if (library_ != nullptr && !vm_) UnloadModule(library_);
}

// The runtime made here is never freed: the VM may use it until the end.
// When no kind is found, the last kind's message names the libraries every
// kind passed over, so that the user learns of them whatever the order.
TJavaRuntime& TJavaRuntime::GetDefault() {
  if (current_runtime != nullptr) return *current_runtime;
  std::optional<EJavaRuntimeTooOld> too_old;
  StringList passed_over;
  const auto kinds = PreferenceOrder(java11_first, microsoft_first);
  for (const TRuntimeKind kind : kinds) {
    try {
      return *new TJavaRuntime(kind);
    } catch (const EJavaRuntimeTooOld& error) {
      if (!too_old) too_old = error;
    } catch (const EJavaRuntimeNotFound& error) {
      for (const auto& library : error.PassedOver()) AppendOnce(passed_over, library);
    }
  }
  if (too_old) throw *too_old;
  throw EJavaRuntimeNotFound(RuntimeNotFoundMessage(kinds.back(), passed_over), passed_over);
}

const TJavaRuntime* TJavaRuntime::Chosen() { return current_runtime; }

void TJavaRuntime::SetPreferJava11(bool value) { java11_first = value; }
void TJavaRuntime::SetPreferMicrosoft(bool value) { microsoft_first = value; }
void TJavaRuntime::SetUseClassicVM(bool value) { classic_only = value; }
void TJavaRuntime::RequireJDK() { jdk_required = true; }

void TJavaRuntime::SetPreferences(const TRuntimePreferences& preferences) {
  SetPreferJava11(preferences.PreferJava11);
  SetPreferMicrosoft(preferences.PreferMicrosoft);
  SetUseClassicVM(preferences.UseClassicVM);
  if (preferences.RequireJDK) RequireJDK();
  SetExtraClassPath(preferences.ExtraClassPath);
  minimum_release = preferences.MinimumRelease;
}

void TJavaRuntime::ResetForTesting() {
  if (current_runtime != nullptr && !current_runtime->vm_) delete current_runtime;
  current_runtime = nullptr;
  java11_first = microsoft_first = classic_only = jdk_required = false;
  minimum_release = 0;
  ResetClassPathForTesting();
}

bool TJavaRuntime::Java11First() { return java11_first; }
bool TJavaRuntime::MicrosoftFirst() { return microsoft_first; }
bool TJavaRuntime::ClassicOnly() { return classic_only; }
bool TJavaRuntime::JDKRequired() { return jdk_required; }

std::string TJavaRuntime::GetClassPath() {
  if (jdk_required && !IsJava11()) {
    if (const std::string tools = JDKToolsArchive(); !tools.empty()) class_path_->AddEntry(tools);
  }
  return class_path_->AsString();
}

void TJavaRuntime::AddClassRoot(const std::string& class_name, const std::string& file_name,
                                std::string& root) {
  class_path_->AddClassRoot(class_name, file_name, root);
}

void TJavaRuntime::AddSourceRoot(const std::string& source_file, std::string& root) {
  class_path_->AddSourceRoot(source_file, root);
}

void TJavaRuntime::AddClassPath(const std::string& entry) { class_path_->AddEntry(entry); }

void TJavaRuntime::SetExtraClassPath(const std::string& path_list) {
  tovik::SetExtraClassPath(path_list);
}

void TJavaRuntime::AddArchiveRoot(const std::string& root) { tovik::AddArchiveRoot(root); }

void TJavaRuntime::ProcessVMOption(const std::string& option) {
  if (const std::string warning = options_.Process(option, *class_path_); !warning.empty()) {
    WriteErrorLine(warning);
  }
}

void TJavaRuntime::ProcessVMOptions(const StringList& options) {
  for (const auto& option : options) ProcessVMOption(option);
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
  return *vm_;
}

bool TJavaRuntime::RunMain(const std::string& class_name, const StringList& args) {
  return TJavaVM::CallMain(class_name, args);
}

void TJavaRuntime::WaitForVM() {
  if (!vm_) return;
  // The Microsoft VM cannot be destroyed while the program runs; the process
  // ends when the program calls System.exit or is stopped.
  while (IsMicrosoft()) std::this_thread::sleep_for(std::chrono::hours(1));
  vm_->DestroyVM();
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
  java2_option_texts_ = options_.Java2Options(ToVMPathList(GetClassPath()));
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
