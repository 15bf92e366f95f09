// Every text setup shows, so that they can be read and reviewed together.
#pragma once

#include <string>

namespace tovik {

inline constexpr char kSetupCaption[] = "Tovik setup";
inline constexpr char kSetupErrorCaption[] = "Tovik setup error";
// The closing message has its own spelling of the caption.
inline constexpr char kSetupCompleteCaption[] = "Tovik Setup";

inline constexpr char kSetupAborted[] = "Tovik setup aborted";
inline constexpr char kSetupComplete[] = "Setup Complete. Enjoy. :-)";

// Windows: the files go to the Windows directory and the commands to Explorer.
inline std::string CopyToWindowsQuestion(const std::string& directory) {
  return "About to copy the Tovik files to your Windows Directory (" + directory + ") Is this OK?";
}
inline constexpr char kExplorerQuestion[] =
    "Would you like to set up TovikW to automatically launch java class files in the Windows "
    "Explorer?";

// POSIX: the files go to the user's program directory and the commands to
// the desktop's file manager.
inline std::string CopyToUserQuestion(const std::string& directory) {
  return "About to copy the Tovik files to your program directory (" + directory + ") Is this OK?";
}
inline constexpr char kDesktopQuestion[] =
    "Would you like to set up TovikW to automatically launch java class files in your file "
    "manager?";
inline std::string NotOnPathNote(const std::string& directory) {
  return directory + " is not on your PATH: add it there to start the Tovik tools by name.";
}

inline std::string OverwriteQuestion(const std::string& target) {
  return target + " already exists. Overwrite?";
}
inline std::string CopyFailure(const std::string& target) { return "Failure to copy to " + target; }
inline std::string WriteFailure(const std::string& target) { return "Failure to write " + target; }

// The display names of the commands, in the order they are registered.
inline constexpr char kJava2VerbName[] = "launch with Java 2 VM";
inline constexpr char kJava11VerbName[] = "launch with Sun Java 1.1 VM";
inline constexpr char kMicrosoftVerbName[] = "launch with Microsoft VM";
inline constexpr char kCompileFolderName[] = "Recompile Java Source";

inline constexpr char kDefaultFileTypeName[] = "java_class_file";
inline constexpr char kFileTypeDescription[] = "java class";

inline constexpr char kClassKeyFailure[] =
    "The registry key HKEY_CLASSES_ROOT\\.class can neither be opened nor created, so no "
    "Explorer commands were registered.";
inline constexpr char kRegisterFailure[] =
    "Some of the Explorer commands could not be registered under HKEY_CLASSES_ROOT.";

// With no display and no terminal nobody can answer, and setup says which
// answer it took.
inline constexpr char kNobodyToAsk[] =
    "There is no display and no terminal to answer setup's questions on: each question is "
    "answered Cancel or No.";

// setup -u.
inline std::string UninstallExplorerQuestion(const std::string& directory) {
  return "About to remove the Tovik files from " + directory +
         " and the Explorer commands setup registered. Is this OK?";
}
inline std::string UninstallQuestion(const std::string& directory) {
  return "About to remove the Tovik files from " + directory +
         " and the desktop entries setup wrote. Is this OK?";
}
inline constexpr char kUninstallComplete[] = "Tovik has been removed.";
inline constexpr char kUnregisterFailure[] =
    "Some of the Explorer commands setup registered under HKEY_CLASSES_ROOT could not be "
    "removed.";
inline std::string RemoveFailure(const std::string& target) {
  return "Failure to remove " + target;
}

inline constexpr char kSetupUsage[] =
    "Usage: setup [-u]\n"
    "  (no option)  copy the Tovik tools and register their commands\n"
    "  -u           remove what setup installed";

}  // namespace tovik
