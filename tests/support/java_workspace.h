// A scratch directory in which tests write Java sources and build class
// files and archives with the JDK's own tools.
#pragma once

#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace tovik::test_support {

class JavaWorkspace {
 public:
  JavaWorkspace();
  JavaWorkspace(const JavaWorkspace&) = delete;
  JavaWorkspace& operator=(const JavaWorkspace&) = delete;

  // The full path of a file or directory in the workspace.
  std::string Path(const std::string& relative = "") const;
  // Writes the text to the file, creating its directories; returns its path.
  std::string Write(const std::string& relative, const std::string& text) const;
  void Copy(const std::string& from_relative, const std::string& to_relative) const;
  // Compiles the sources (relative paths) into the directory out_relative
  // (the workspace itself when empty). Fails the test when javac does.
  void Compile(const std::vector<std::string>& sources, const std::string& out_relative = "",
               const std::string& class_path = "") const;
  // Builds an archive of the files under dir_relative (paths in the archive
  // relative to it), with a manifest naming main_class when it is not empty.
  void Jar(const std::string& jar_relative, const std::string& dir_relative,
           const std::vector<std::string>& files, const std::string& main_class = "") const;
  // Adds the attributes, "Name: value" lines, to the archive's manifest.
  void AddToManifest(const std::string& jar_relative, const std::string& attributes) const;

 private:
  ScratchDir scratch_;
  std::string root_;
};

}  // namespace tovik::test_support
