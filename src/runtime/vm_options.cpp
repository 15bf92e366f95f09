/*
 * Turns the VM options users give the tools into TVMOptions settings, then into one of two
 * start-up forms: the JNI 1.1 record that FillJava11Args fills, or the strings of Java2Options.
 * Process sees each option in turn and matches it on its lowercased text; on a modern runtime it
 * keeps runtime-form options as written or hands the original options with a modern form to
 * ModernForm, which keeps sizes as text. Because both Process and Java2Options branch on IsModern,
 * SetModernRelease has to be called before the options are processed.
 */
#include "runtime/vm_options.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace tovik {

namespace {

// Sizes that are not positive leave the setting (or the VM's default) as it
// was.
void SetIfPositive(std::int32_t& setting, std::int32_t bytes) {
  // Serves both the options' own fields and the JNI record, so a size of 0 (unset or not parsed)
  // keeps whatever was there before.
  if (bytes > 0) setting = bytes;
}

// The text from position start on; empty when it is shorter.
std::string From(const std::string& text, std::size_t start) {
  // The guard stops substr from throwing when start is past the end, as for a bare "-cp": 3
  // characters, start 4.
  return start < text.size() ? text.substr(start) : std::string();
}

// A size as today's VMs take it: a positive number, then k, m or g or no
// unit ("3000m", "2g", "65536").
bool IsModernSize(std::string_view text) {
  if (!text.empty() && (text.back() == 'k' || text.back() == 'm' || text.back() == 'g')) {
    text.remove_suffix(1);
  }
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // Parsing into an unsigned number rejects a leading minus and the end check rejects trailing
  // text: "3000m" passes; "-5", "0", "m" and "lots" fail.
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && number > 0;
}

}  // namespace

std::int32_t ParseMemorySize(std::string_view text) {
  if (text.empty()) return 0;
  std::int64_t multiplier = 1;
  if (text.back() == 'k') multiplier = 1024;
  if (text.back() == 'm') multiplier = 1048576;
  // Only k and m are units here; in "2g" the g stays, from_chars stops before it and the end check
  // gives 0.
  if (multiplier != 1) text.remove_suffix(1);
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  // Signed parsing lets "-5" through as -5, which the setters then drop; "2047m" is 2146435072 and
  // fits, "2048m" is 2147483648 and gives 0.
  const std::int64_t bytes = number * multiplier;
  if (bytes < std::numeric_limits<std::int32_t>::min() ||
      bytes > std::numeric_limits<std::int32_t>::max()) {
    return 0;
  }
  return static_cast<std::int32_t>(bytes);
}

void TVMOptions::SetMinHeapSize(std::int32_t bytes) { SetIfPositive(min_heap_size_, bytes); }
void TVMOptions::SetMaxHeapSize(std::int32_t bytes) { SetIfPositive(max_heap_size_, bytes); }
void TVMOptions::SetNativeStackSize(std::int32_t bytes) {
  SetIfPositive(native_stack_size_, bytes);
}
void TVMOptions::SetJavaStackSize(std::int32_t bytes) { SetIfPositive(java_stack_size_, bytes); }

bool RuntimeOptionTakesValue(const std::string& option) {
  static const char* const kWithValue[] = {
      "--add-reads",           "--add-exports",   "--add-opens",
      "--add-modules",         "--limit-modules", "--module-path",
      "--upgrade-module-path", "--patch-module",  "--enable-native-access"};
  // Only exact names match, so an option already in "name=value" form gives false.
  return std::find(std::begin(kWithValue), std::end(kWithValue), option) != std::end(kWithValue);
}

bool IsRuntimeForm(const std::string& option) {
  static const char* const kAssertionSwitches[] = {
      "-ea",  "-enableassertions",       "-da",  "-disableassertions",
      "-esa", "-enablesystemassertions", "-dsa", "-disablesystemassertions"};
  for (const char* prefix : {"-X", "--", "-javaagent:", "-agentlib:", "-agentpath:", "-verbose:"}) {
    // Prefixes are matched on the option as written, so "-xmx64m" is no runtime form, and a bare
    // "-verbose" without its colon is left for translation.
    if (option.starts_with(prefix)) return true;
  }
  return std::any_of(std::begin(kAssertionSwitches), std::end(kAssertionSwitches),
                     [&](const char* name) {
                       // An assertion switch counts alone or followed by ':', so "-ea:com.acme..."
                       // matches and "-eax" does not.
                       return option == name || option.starts_with(std::string(name) + ":");
                     });
}

// The first rule that matches decides; the order matters ("-d" takes every
// option beginning so that no earlier rule took).
std::string TVMOptions::Process(const std::string& option, TClassPath& class_path) {
  const std::string low = LowerCase(option);
  // This check comes first so that on a modern runtime "-da" and "-dsa" are kept rather than
  // falling to the "-d" rule as properties.
  if (IsModern() && IsRuntimeForm(option)) {
    runtime_forms_.push_back(option);
  } else if (IsModern() && (low == "-noasync" || low == "-noverify" || low == "-nojit" ||
                            low.starts_with("-ms") || low.starts_with("-mx") ||
                            low.starts_with("-ss") || low.starts_with("-oss"))) {
    // The later rules for these seven options are reached only on original runtimes.
    return ModernForm(option, low);
  } else if (low == "-v" || low == "-verbose") {
    SetVerbose(true);
  } else if (low == "-verbosegc") {
    SetVerboseGC(true);
  } else if (low == "-noasync") {
    SetDisableAsyncGC(true);
  } else if (low == "-noclassgc") {
    SetEnableClassGC(false);
  } else if (low == "-verify") {
    SetVerifyMode(2);
  } else if (low == "-noverify") {
    SetVerifyMode(0);
  } else if (low == "-verifyremote") {
    SetVerifyMode(1);
  } else if (low == "-nojit") {
    AddProperty("java.compiler=");  // no compiler: the JIT is off
  } else if (low.starts_with("-cp")) {
    // Values are cut from option, not low, so paths and property names keep the user's case while
    // the rules match on low.
    class_path.AddList(From(option, 4));  // "-cp" and one separating character
  } else if (low.starts_with("-classpath")) {
    class_path.AddList(From(option, 11));
  } else if (low.starts_with("-d")) {
    // Everything after "-d" becomes a property: "-Dfoo=Bar" adds "foo=Bar", and on an original
    // runtime "-da" adds "a".
    AddProperty(From(option, 2));
  } else if (low.starts_with("-ms")) {
    // Sizes are cut from low, so "-ms8M" reads as "8m".
    SetMinHeapSize(ParseMemorySize(From(low, 3)));
  } else if (low.starts_with("-mx")) {
    SetMaxHeapSize(ParseMemorySize(From(low, 3)));
  } else if (low.starts_with("-ss")) {
    SetNativeStackSize(ParseMemorySize(From(low, 3)));
  } else if (low.starts_with("-oss")) {
    SetJavaStackSize(ParseMemorySize(From(low, 4)));
  } else if (IsModern()) {
    // Original runtimes drop unknown options without a word; only a modern one warns.
    return "Warning: the VM option " + option + " is not known and is ignored";
  }
  return {};
}

// The options of the original tools whose form a modern VM no longer
// takes. Sizes keep the unit the user wrote.
std::string TVMOptions::ModernForm(const std::string& option, const std::string& low) {
  // The value comes from low, so "-MX64M" is kept as "64m"; a value that is not a size leaves the
  // earlier text as it was and only returns the warning.
  const auto size = [&](std::size_t skip, std::string& text) {
    const std::string value = From(low, skip);
    if (!IsModernSize(value)) return "Warning: " + option + " is not a size and is ignored";
    text = value;
    return std::string();
  };
  if (low == "-noasync") return "Warning: " + option + " has no effect on this runtime";
  if (low == "-noverify") {
    // Turning verification off was withdrawn in Java 13; the safe default
    // is kept.
    if (modern_release_ >= 13)
      return "Warning: this runtime always verifies classes: -noverify is ignored";
    // Verify mode 0 later becomes "-Xverify:none" in ModernJava2Options.
    SetVerifyMode(0);
  } else if (low == "-nojit") {
    // A modern runtime gets "-Xint" from this, not the empty java.compiler property that the
    // original rule adds.
    jit_off_ = true;
  } else if (low.starts_with("-ms")) {
    return size(3, min_heap_text_);
  } else if (low.starts_with("-mx")) {
    return size(3, max_heap_text_);
  } else if (low.starts_with("-oss")) {
    // -ss and -oss share stack_text_, so the last one wins: "-ss256k -oss1m" gives "-Xss1m".
    return size(4, stack_text_);
  } else {
    return size(3, stack_text_);
  }
  return {};
}

// Verification, collector switches, stack sizes and the exit hook have no
// Java 2 form and are not passed.
// Today's forms of the settings, then the options the user gave in the
// runtime's own form, in their order.
StringList TVMOptions::ModernJava2Options(const std::string& class_path) const {
  const auto size = [](const std::string& text, std::int32_t bytes) {
    // Text the user wrote beats a byte count set through the setters: 32 MB set in bytes followed
    // by "-mx1g" gives "-Xmx1g".
    return text.empty() ? std::to_string(bytes) : text;
  };
  StringList options = {"-Djava.class.path=" + class_path};
  for (const auto& property : properties_) options.push_back("-D" + property);
  if (verbose_) options.emplace_back("-verbose:class");
  if (verbose_gc_) options.emplace_back("-Xlog:gc");
  if (!min_heap_text_.empty() || min_heap_size_ > 0) {
    options.push_back("-Xms" + size(min_heap_text_, min_heap_size_));
  }
  if (!max_heap_text_.empty() || max_heap_size_ > 0) {
    options.push_back("-Xmx" + size(max_heap_text_, max_heap_size_));
  }
  // Only the text is passed; stack sizes set in bytes never reach a modern VM.
  if (!stack_text_.empty()) options.push_back("-Xss" + stack_text_);
  if (!enable_class_gc_) options.emplace_back("-Xnoclassgc");
  // Mode 1, the default, adds nothing.
  if (verify_mode_ == 0) options.emplace_back("-Xverify:none");
  if (verify_mode_ == 2) options.emplace_back("-Xverify:all");
  if (jit_off_) options.emplace_back("-Xint");
  // Runtime-form options come after every translated setting, in the order the user gave them.
  options.insert(options.end(), runtime_forms_.begin(), runtime_forms_.end());
  return options;
}

StringList TVMOptions::Java2Options(const std::string& class_path) const {
  if (IsModern()) return ModernJava2Options(class_path);
  StringList options = {"-Djava.class.path=" + class_path};
  for (const auto& property : properties_) options.push_back("-D" + property);
  if (verbose_) options.emplace_back("-verbose");
  // Sizes go in bytes; the verbose-gc, async, verify and stack settings have no string in this
  // form and are dropped.
  if (min_heap_size_ > 0) options.push_back("-Xms" + std::to_string(min_heap_size_));
  if (max_heap_size_ > 0) options.push_back("-Xmx" + std::to_string(max_heap_size_));
  if (!enable_class_gc_) options.emplace_back("-Xnoclassgc");
  return options;
}

void TVMOptions::FillJava11Args(JDK1_1InitArgs& args, char* class_path, char** properties,
                                void(JNICALL* exit)(jint)) const {
  args.version = JNI_VERSION_1_1;
  args.properties = properties;
  args.checkSource = 0;
  // Sizes overwrite the record only when positive; the verify mode and the switches below always
  // overwrite it.
  SetIfPositive(args.nativeStackSize, native_stack_size_);
  SetIfPositive(args.javaStackSize, java_stack_size_);
  SetIfPositive(args.minHeapSize, min_heap_size_);
  SetIfPositive(args.maxHeapSize, max_heap_size_);
  args.verifyMode = verify_mode_;
  args.classpath = class_path;
  // A null hook leaves the record's exit hook as it was.
  if (exit != nullptr) args.exit = exit;
  args.enableClassGC = enable_class_gc_ ? 1 : 0;
  args.enableVerboseGC = verbose_gc_ ? 1 : 0;
  args.disableAsyncGC = disable_async_gc_ ? 1 : 0;
  args.verbose = verbose_ ? 1 : 0;
}

}  // namespace tovik
