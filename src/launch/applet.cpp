#include "launch/applet.h"

#include "jni/JNIWrapper.h"
#include "launch/TovikGlobals.h"
#include "launch/report.h"
#include "runtime/JUtils.h"
#include "runtime/JavaRuntime.h"

namespace tovik {

namespace {

// Puts the applet in the centre of the frame.
void AddToFrame(const TJavaClass& frame_class, const TJavaClass& component_class,
                const TJavaObject& frame, const TJavaObject& applet) {
  TJavaParams params;
  params.AddString("Center");
  params.AddObject(applet, component_class);
  const TJavaMethod add(frame_class, "add", mkVirtual, jtObject, &params, &component_class);
  add.Call(&params, &frame);
}

// Creates the applet and its frame, shows them and starts the applet; false
// when the class is not an applet. The wrappers end here, before the VM does;
// the frame keeps the applet alive on the VM's own threads.
bool ShowApplet(const std::string& class_name, bool report) {
  const TJavaClass applet_class("java.applet.Applet");
  const TJavaClass launched_class(class_name);
  if (!launched_class.IsSubclassOf(applet_class)) return false;
  const TJavaClass frame_class("java.awt.Frame");
  const TJavaClass component_class("java.awt.Component");
  const auto applet = launched_class.Instantiate();
  const auto frame = frame_class.Instantiate();
  const auto show = TJavaMethod::CreateNoArgs(frame_class, "show");
  const auto pack = TJavaMethod::CreateNoArgs(frame_class, "pack");
  const auto init = TJavaMethod::CreateNoArgs(launched_class, "init");
  const auto start = TJavaMethod::CreateNoArgs(launched_class, "start");
  init.Call(nullptr, applet.get());
  AddToFrame(frame_class, component_class, *frame, *applet);

  TJavaParams title;
  title.AddString("Applet: " + class_name);
  const TJavaMethod set_title(frame_class, "setTitle", mkVirtual, jtVoid, &title);
  if (report) ReportLaunch(class_name);
  set_title.Call(&title, frame.get());
  pack.Call(nullptr, frame.get());
  show.Call(nullptr, frame.get());
  start.Call(nullptr, applet.get());
  return true;
}

}  // namespace

bool RunApplet(const std::string& class_name, bool report) {
  TJavaRuntime& runtime = TJavaRuntime::GetDefault();
  if (!ShowApplet(class_name, report)) return false;
  ShowLines({"no main method specified", "Running applet in Standalone Frame.",
             HasConsole() ? "Close the window via Ctrl-C in the console"
                          : "Use Task Manager to close window."});
  runtime.WaitForVM();
  return true;
}

void RunAppletOrFail(const std::string& class_name, bool report) {
  if (RunApplet(class_name, report)) return;
  ShowLines({"Class " + SlashesToDots(class_name) + " is not an applet and has no",
             "public static void main(String[] args) method defined."});
  ExitProgram(1);
}

}  // namespace tovik
