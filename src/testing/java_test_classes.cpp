#include "testing/java_test_classes.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

#include "jni/java_env.h"
#include "runtime/JavaRuntime.h"

namespace tovik {

namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& path) { return '"' + path.string() + '"'; }

std::vector<fs::path> Sources() {
  std::vector<fs::path> sources;
  for (const auto& entry : fs::recursive_directory_iterator(TOVIK_JAVA_FIXTURES)) {
    if (entry.path().extension() == ".java") sources.push_back(entry.path());
  }
  return sources;
}

// Names the sources as they are now, so that a changed source is compiled
// again and unchanged ones are compiled once for all test processes.
std::size_t SourcesKey(const std::vector<fs::path>& sources) {
  std::string key;
  for (const auto& source : sources) {
    key += source.string() + ' ' + std::to_string(fs::file_size(source)) + ' ' +
           std::to_string(fs::last_write_time(source).time_since_epoch().count()) + '\n';
  }
  return std::hash<std::string>()(key);
}

// Compiles into a directory of this process, then moves it into place; a
// process that loses the race to move uses the winner's.
std::string Compile(const std::string& java_home) {
  const std::vector<fs::path> sources = Sources();
  const fs::path classes =
      fs::temp_directory_path() / ("tovik-java-classes-" + std::to_string(SourcesKey(sources)));
  if (fs::exists(classes)) return classes.string();
  const fs::path scratch = classes.string() + "-" + std::to_string(std::random_device()());
  fs::create_directories(scratch);
  std::string command = Quoted(fs::path(java_home) / "bin" / "javac") +
                        " -nowarn -Xlint:-removal -d " + Quoted(scratch);
  for (const auto& source : sources) command.append(" ").append(Quoted(source));
  if (std::system(command.c_str()) != 0) throw std::runtime_error("javac failed: " + command);
  std::error_code lost_race;
  fs::rename(scratch, classes, lost_race);
  if (lost_race) fs::remove_all(scratch);
  return classes.string();
}

}  // namespace

TJavaRuntime& JavaTestRuntime() {
  // Never freed: its VM lives until the process ends.
  static TJavaRuntime* const runtime = TJavaRuntime::Choose({}).release();
  return *runtime;
}

const std::string& UseJavaTestClasses() {
  static const std::string classes = [] {
    TJavaRuntime& runtime = JavaTestRuntime();
    const std::string dir = Compile(runtime.JavaHome());
    runtime.AddClassPath(dir);
    runtime.VMOptions().AddProperty("java.awt.headless=true");
    return dir;
  }();
  return classes;
}

std::string JavaText(jobject string) {
  JNIEnv* env = CurrentEnv();
  const char* chars = jni::GetStringUTFChars(env, string, nullptr);
  std::string text(chars);
  jni::ReleaseStringUTFChars(env, string, chars);
  return text;
}

}  // namespace tovik
