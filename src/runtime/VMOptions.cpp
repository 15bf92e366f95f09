/*
 * Parses the launcher's VM switches into a TVMOptions and renders them for either VM interface: a
 * list of Java 2 option strings, or the fields of a 1.1 JDK1_1InitArgs record. Process is called
 * once per switch and may also extend a TClassPath. Sizes go through ParseMemorySize and reach the
 * setters only when they are positive. A later switch overwrites an earlier one for the same
 * setting, while each -D switch adds a property.
 */
#include "runtime/VMOptions.h"

#include <charconv>
#include <limits>

namespace tovik {

namespace {

// Sizes that are not positive leave the setting (or the VM's default) as it
// was.
void SetIfPositive(std::int32_t& setting, std::int32_t bytes) {
  if (bytes > 0) setting = bytes;
}

// The text from position start on; empty when it is shorter.
std::string From(const std::string& text, std::size_t start) {
  return start < text.size() ? text.substr(start) : std::string();
}

}  // namespace

// Parses a decimal count with an optional lowercase k or m suffix into bytes, returning 0 for
// empty, malformed or out-of-range text. For example, "64m" gives 64 × 1048576 = 67108864; "m"
// leaves an empty number and fails; "2048m" gives 2147483648, one past the 32-bit maximum.
std::int32_t ParseMemorySize(std::string_view text) {
  if (text.empty()) return 0;
  std::int64_t multiplier = 1;
  if (text.back() == 'k') multiplier = 1024;
  if (text.back() == 'm') multiplier = 1048576;
  if (multiplier != 1) text.remove_suffix(1);
  std::int64_t number = 0;
  // The whole remaining text must be consumed, so "12x" fails; a leading minus is accepted, so
  // "-5" gives -5, which the setters then ignore.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  // The product is computed in 64 bits so the range check below sees its true value.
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

// The first rule that matches decides; the order matters ("-d" takes every
// option beginning so that no earlier rule took).
void TVMOptions::Process(const std::string& option, TClassPath& class_path) {
  // Rules compare against the lowercased text, but paths and property text are taken from the
  // original so their case survives; size text comes from the lowercased copy so that "8M" reads
  // as megabytes.
  const std::string low = LowerCase(option);
  if (low == "-v" || low == "-verbose") {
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
    class_path.AddList(From(option, 4));  // "-cp" and one separating character
  } else if (low.starts_with("-classpath")) {
    // Skips the ten characters of "-classpath" plus one separating character.
    class_path.AddList(From(option, 11));
  } else if (low.starts_with("-d")) {
    // Everything after "-d", in its original case, becomes the property, so "-Dfoo=Bar" adds
    // "foo=Bar".
    AddProperty(From(option, 2));
  } else if (low.starts_with("-ms")) {
    SetMinHeapSize(ParseMemorySize(From(low, 3)));
  } else if (low.starts_with("-mx")) {
    SetMaxHeapSize(ParseMemorySize(From(low, 3)));
  } else if (low.starts_with("-ss")) {
    SetNativeStackSize(ParseMemorySize(From(low, 3)));
  } else if (low.starts_with("-oss")) {
    SetJavaStackSize(ParseMemorySize(From(low, 4)));
  }
}

// Verification, collector switches, stack sizes and the exit hook have no
// Java 2 form and are not passed.
StringList TVMOptions::Java2Options(const std::string& class_path) const {
  // The class path always comes first, followed by the properties in the order they were added.
  StringList options = {"-Djava.class.path=" + class_path};
  for (const auto& property : properties_) options.push_back("-D" + property);
  if (verbose_) options.emplace_back("-verbose");
  // Sizes are passed in bytes, so -ms8m becomes -Xms8388608.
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
  // Only positive settings replace the record's values, so the VM's own defaults survive for any
  // size never given.
  SetIfPositive(args.nativeStackSize, native_stack_size_);
  SetIfPositive(args.javaStackSize, java_stack_size_);
  SetIfPositive(args.minHeapSize, min_heap_size_);
  SetIfPositive(args.maxHeapSize, max_heap_size_);
  // Unlike the sizes, the verify mode and the four switches below are always written, replacing
  // whatever the record held.
  args.verifyMode = verify_mode_;
  args.classpath = class_path;
  // A null hook leaves the record's exit field as it was.
  if (exit != nullptr) args.exit = exit;
  args.enableClassGC = enable_class_gc_ ? 1 : 0;
  args.enableVerboseGC = verbose_gc_ ? 1 : 0;
  args.disableAsyncGC = disable_async_gc_ ? 1 : 0;
  args.verbose = verbose_ ? 1 : 0;
}

}  // namespace tovik
