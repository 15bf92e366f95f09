/*
 * Builds Java fixtures inside a scratch directory: each method resolves its relative paths through
 * Path against the root taken from the ScratchDir at construction, then writes or copies files
 * there or drives javac and jar through RunProcess. Compile, Jar and AddToManifest turn a nonzero
 * tool exit into a gtest fatal failure carrying the tool's stderr. That failure returns only from
 * the helper, so a caller that must stop has to check the test's fatal-failure state.
 * AddToManifest needs an existing archive, so Jar comes first.
 */
#include "support/java_workspace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/process.h"

namespace tovik::test_support {

namespace fs = std::filesystem;

// scratch_ is declared before root_, so it is built first and root_ can read its path.
JavaWorkspace::JavaWorkspace() : scratch_("tovik_ws"), root_(scratch_.Path().string()) {}

std::string JavaWorkspace::Path(const std::string& relative) const {
  // An empty relative path yields the root itself, which is how Compile's default out_relative
  // puts classes in the workspace.
  return relative.empty() ? root_ : root_ + "/" + relative;
}

std::string JavaWorkspace::Write(const std::string& relative, const std::string& text) const {
  const fs::path path = Path(relative);
  fs::create_directories(path.parent_path());
  // Binary mode writes the bytes with no newline translation, and the temporary stream is flushed
  // and closed before the path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

void JavaWorkspace::Copy(const std::string& from_relative, const std::string& to_relative) const {
  fs::create_directories(fs::path(Path(to_relative)).parent_path());
  fs::copy_file(Path(from_relative), Path(to_relative), fs::copy_options::overwrite_existing);
}

void JavaWorkspace::Compile(const std::vector<std::string>& sources,
                            const std::string& out_relative, const std::string& class_path) const {
  std::vector<std::string> args = {"-d", Path(out_relative)};
  // The class path is passed as given, not through Path.
  if (!class_path.empty()) args.insert(args.end(), {"-cp", class_path});
  for (const auto& source : sources) args.push_back(Path(source));
  const ProcessResult result = RunProcess("/usr/bin/javac", args);
  ASSERT_EQ(result.exit_code, 0) << result.err;
}

void JavaWorkspace::Jar(const std::string& jar_relative, const std::string& dir_relative,
                        const std::vector<std::string>& files,
                        const std::string& main_class) const {
  fs::create_directories(fs::path(Path(jar_relative)).parent_path());
  std::vector<std::string> args = {"--create", "--file", Path(jar_relative)};
  if (main_class.empty()) {
    args.push_back("--no-manifest");
  } else {
    args.insert(args.end(), {"--main-class", main_class});
  }
  // Each file gets its own "-C dir file" triple, so "a/B.class" under "out" is stored as
  // a/B.class, not out/a/B.class.
  for (const auto& file : files) args.insert(args.end(), {"-C", Path(dir_relative), file});
  const ProcessResult result = RunProcess("/usr/bin/jar", args);
  ASSERT_EQ(result.exit_code, 0) << result.err;
}

void JavaWorkspace::AddToManifest(const std::string& jar_relative,
                                  const std::string& attributes) const {
  // The attributes go to a side file named after the archive plus ".mf"; "ufm" updates the
  // archive, taking the archive and then the manifest, in that order.
  const std::string manifest = Write(jar_relative + ".mf", attributes);
  const ProcessResult result = RunProcess("/usr/bin/jar", {"ufm", Path(jar_relative), manifest});
  ASSERT_EQ(result.exit_code, 0) << result.err;
}

}  // namespace tovik::test_support
