/*
 * Builds the launcher's status and error lines from the texts in launch_texts.h and hands them to
 * ShowLines. VMName decides how the chosen runtime is named: from the host's flags, or from its
 * release file when IsModern holds. WithArchiveLine adds the start-up archive line just before a
 * report's closing empty line, so ReportLaunch and ReportSourceLaunch differ only in the report
 * text they start from.
 */
#include "launch/report.h"

#include "common/messages.h"
#include "jni/JUtils.h"
#include "launch/launch_texts.h"
#include "runtime/release_file.h"

namespace tovik {

namespace {

// A runtime the original tools never knew, by its release file: "Eclipse
// Adoptium java 25.0.1 VM".
std::string ModernVMName(const TJavaHost& java) {
  // A home without a readable release file gives a default record, whose empty fields the erase
  // below drops, leaving "java VM".
  const TReleaseFile release = ReadReleaseFile(java.JavaHome()).value_or(TReleaseFile{});
  StringList words = {release.Implementor, "java", release.JavaVersion, "VM"};
  // Removing the empty words keeps Join from leaving a double space where a field is missing.
  std::erase(words, "");
  return Join(words, " ");
}

// The runtime as the report names it: vendor, "java" and the VM kind.
std::string VMName(const TJavaHost& java) {
  if (java.IsModern()) return ModernVMName(java);
  const std::string vendor = java.IsMicrosoft() ? "Microsoft" : "Sun";
  // The 1.1 test comes first, so a runtime for which IsJava11 or IsMicrosoft holds is named "1.1
  // VM" whatever IsHotspot says.
  const char* kind = java.IsJava11() || java.IsMicrosoft() ? "1.1 VM"
                     : java.IsHotspot()                    ? "1.2 Hotspot VM"
                                                           : "1.2 Classic VM";
  return vendor + " java " + kind;
}

// The report's line on the start-up archive, before its closing empty line.
StringList WithArchiveLine(StringList report, const TArchivePlan& archive) {
  // Inserting at end() - 1 needs the report to end with its empty line, as both LaunchReport and
  // SourceLaunchReport do; any other step adds no line.
  if (archive.step == TArchiveStep::kMap) {
    report.insert(report.end() - 1, StartupArchiveUsed(archive.archive));
  } else if (archive.step == TArchiveStep::kRecord) {
    report.insert(report.end() - 1, StartupArchiveMade(archive.archive));
  }
  return report;
}

}  // namespace

std::string RuntimeLine(const TJavaHost& java) {
  return RuntimeInUse(VMName(java), java.JavaHome());
}

void ReportLaunch(TJavaHost& java, const std::string& class_name, const TArchivePlan& archive) {
  ShowLines(WithArchiveLine(
      LaunchReport(SlashesToDots(class_name), VMName(java), java.JavaHome(), java.GetClassPath()),
      archive));
}

void ReportSourceLaunch(TJavaHost& java, const std::string& source_file, bool cached,
                        const TArchivePlan& archive) {
  ShowLines(WithArchiveLine(
      SourceLaunchReport(source_file, VMName(java), java.JavaHome(), java.GetClassPath(), cached),
      archive));
}

void ReportClassNotLoaded(const std::string& class_name, const std::string& file_name,
                          const std::string& reason) {
  // An empty file_name means the class was launched by name, so the short text with the dotted
  // name is used; otherwise the name goes out as passed, beside its file.
  StringList lines = file_name.empty() ? ClassNotFound(SlashesToDots(class_name))
                                       : ClassNotLoaded(class_name, file_name);
  if (!reason.empty()) lines.push_back(reason);
  ShowLines(lines);
}

}  // namespace tovik
