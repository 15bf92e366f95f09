#include "launch/report.h"

#include "launch/TovikGlobals.h"
#include "runtime/JUtils.h"
#include "runtime/JavaRuntime.h"

namespace tovik {

namespace {

std::string VMKind(const TJavaRuntime& runtime) {
  if (runtime.IsJava11() || runtime.IsMicrosoft()) return "1.1 VM";
  return runtime.IsHotspot() ? "1.2 Hotspot VM" : "1.2 Classic VM";
}

}  // namespace

void ReportLaunch(const std::string& class_name) {
  TJavaRuntime& runtime = TJavaRuntime::GetDefault();
  const std::string vendor = runtime.IsMicrosoft() ? "Microsoft" : "Sun";
  ShowLines({"launching class " + SlashesToDots(class_name),
             "using the " + vendor + " java " + VMKind(runtime) + " in: " + runtime.JavaHome(),
             "with classpath: " + runtime.GetClassPath(), ""});
}

void ReportClassNotLoaded(const std::string& class_name, const std::string& file_name) {
  if (file_name.empty()) {
    ShowLines({"Class " + SlashesToDots(class_name) + " not found."});
  } else {
    ShowLines({"Class " + class_name, "in file " + file_name + " cannot be loaded.",
               "Probably a superclass or interface cannot be found."});
  }
}

}  // namespace tovik
