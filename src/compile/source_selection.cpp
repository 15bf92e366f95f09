#include "compile/source_selection.h"

#include "compile/build_state.h"
#include "compile/compile_texts.h"
#include "jni/JUtils.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "runtime/java_host.h"

namespace tovik {

namespace {

constexpr char kSourceExt[] = ".java";

// A source in a walk: its extension in any letter case.
bool IsSourceName(const std::string& name) { return LowerCase(ExtractFileExt(name)) == kSourceExt; }

bool IsPattern(const std::string& argument) {
  return argument.find_first_of("*?") != std::string::npos;
}

std::string ClassFileOf(const std::string& source, const std::string& output_directory) {
  const std::string beside = source.substr(0, source.size() - 4) + "class";
  if (output_directory.empty()) return beside;
  std::string dir = output_directory;
  dir = IncludeTrailingDelimiter(dir);
  return dir + ToBackslashes(ReadPackageName(source)) + ExtractFileName(beside);
}

// A FIFO, socket or device named like a source is passed over, and said
// so: the compiler would wait for ever to read it.
bool PassedOver(const std::string& path, const TFoundEntry& entry) {
  if (entry.special) WriteLine(NotARegularFile(path));
  return entry.special;
}

}  // namespace

TSourceSelection::TSourceSelection(bool force_recompile, std::string output_directory,
                                   TBuildState* state)
    : force_recompile_(force_recompile),
      output_directory_(std::move(output_directory)),
      state_(state) {}

void TSourceSelection::ExpandArgument(std::string argument) {
  if (IsPattern(argument)) {
    argument = WithExtension(argument, kSourceExt);
    // The sources are kept as full paths: the package check may change the
    // current directory before they are used.
    const std::string dir = ExtractFilePath(ExpandFileName(argument));
    bool found = false;
    for (const auto& entry : FindEntries(argument)) {
      if (PassedOver(dir + entry.name, entry) || !entry.IsOrdinaryFile()) continue;
      found = true;
      named_.push_back(dir + entry.name);
      ConsiderSource(named_.back());
    }
    if (!found) {
      WriteLine(NoFileMatching(argument));
      unmatched_ = true;
    }
    return;
  }
  std::string full = ExpandFileName(argument);
  if (DirectoryExists(full)) {
    ScanDirectory(full);
    return;
  }
  full = WithExtension(full, kSourceExt);
  for (const auto& entry : FindEntries(full)) {
    if (PassedOver(ExtractFilePath(full) + entry.name, entry)) {
      unmatched_ = true;
      return;
    }
    if (entry.IsOrdinaryFile()) {
      named_.push_back(ExtractFilePath(full) + entry.name);
      ConsiderSource(named_.back());
      return;
    }
  }
  // A hidden file is left out without a word, as in a walk; a name that
  // finds nothing at all is the user's mistake.
  if (!FileExists(full)) {
    // A name that ends in a delimiter meant a directory, and is named as typed.
    if (!HasTrailingDelimiter(argument)) argument = WithExtension(argument, kSourceExt);
    missing_.push_back(argument);
    WriteLine(FileNotFound(argument));
  }
}

void TSourceSelection::ScanDirectory(std::string directory) {
  if (state_ != nullptr) state_->NoteDirectory(directory);
  StringList links;
  WalkByName(std::move(directory), links);
  // Walking a link's tree may add further links; each is taken by value, as
  // the list grows under it.
  for (std::size_t i = 0; i < links.size(); ++i) WalkByName(std::string(links[i]), links);
}

void TSourceSelection::WalkByName(std::string directory, StringList& links) {
  const auto identity = GetFileIdentity(directory);
  if (identity && !entered_.insert(*identity).second) return;
  directory = IncludeTrailingDelimiter(directory);
  walked_.push_back(directory);
  const std::vector<TFoundEntry> entries = FindEntries(directory + "*");
  if (state_ != nullptr) state_->NoteListing(directory, entries);
  for (const auto& entry : entries) {
    if (entry.hidden || entry.system) continue;
    if (entry.directory) {
      if (entry.name.starts_with('.')) continue;
      if (entry.link) {
        links.push_back(directory + entry.name);
      } else {
        WalkByName(directory + entry.name, links);
      }
    } else if (IsSourceName(entry.name) && !PassedOver(directory + entry.name, entry)) {
      ConsiderSource(directory + entry.name);
    }
  }
}

StringList TSourceSelection::Examined() const {
  StringList sources;
  for (const auto& directory : walked_) {
    for (const auto& entry : FindEntries(directory + "*")) {
      if (entry.IsOrdinaryFile() && IsSourceName(entry.name)) {
        sources.push_back(directory + entry.name);
      }
    }
  }
  sources.insert(sources.end(), named_.begin(), named_.end());
  return sources;
}

void TSourceSelection::ConsiderSource(const std::string& path) {
  if (path.empty()) return;
  // The walk and the argument search give full paths already.
  const bool out_of_date =
      state_ != nullptr ? !state_->IsUpToDate(path) : IsSourceOutOfDate(path, output_directory_);
  if (force_recompile_ || out_of_date) queue_.insert(ExpandFileName(path));
  sources_examined_ = true;
}

// A whole tree is tested on every run, so each file system call counts: the
// source is taken to be a file (the walk and the argument search pass on
// nothing else), and a directory in the class file's place, which holds no
// class, is looked for only where it decides the result.
bool IsSourceOutOfDate(const std::string& source, const std::string& output_directory) {
  const auto source_age = FileAge(source);
  if (!source_age) return false;
  const std::string class_file = ClassFileOf(source, output_directory);
  const auto class_age = FileAge(class_file);
  return !class_age || *source_age > *class_age || DirectoryExists(class_file);
}

void CheckQueuedSources(TJavaHost& java, TSortedFileList& queue) {
  for (auto source = queue.begin(); source != queue.end();) {
    if (!FileExists(*source)) {
      WriteErrorLine(SourceVanished(*source));
      source = queue.erase(source);
      continue;
    }
    try {
      std::string root;
      java.AddSourceRoot(*source, root);
      ++source;
    } catch (const EClasspathException& error) {
      WriteLines(IgnoringSource(*source, error.Message()));
      source = queue.erase(source);
    }
  }
}

}  // namespace tovik
