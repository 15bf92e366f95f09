#include "launch/source_file.h"

#include "launch/TovikGlobals.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "runtime/ClassPath.h"

namespace tovik {

int RunSourceFile(const std::string& source_file, const LaunchArguments& arguments,
                  TJavaHost& java) {
  java.Choose(arguments.Runtime);
  const std::string package = ReadPackageName(source_file);
  std::string root;
  java.AddSourceRoot(source_file, root);
  const std::string name = ExtractFileName(source_file);
  StringList loader_args = {package + name.substr(0, name.size() - 5), root.empty() ? "." : root};
  loader_args.insert(loader_args.end(), arguments.ProgramArgs.begin(), arguments.ProgramArgs.end());
  java.ProcessVMOptions(arguments.VmOptions);
  java.VMOptions().AddProperty(std::string(kSourceNameProperty) + "=" + source_file);
  const std::string loader = ExtractFilePath(ProgramPath()) + kClassLoaderArchive;
  if (FileExists(loader)) java.AddClassPath(loader);
  return java.RunProgramToEnd(kClassLoaderClassName, loader_args) ? 0 : 1;
}

}  // namespace tovik
