/*
 * Shows a class that extends java.applet.Applet inside a java.awt.Frame through the JNI wrappers,
 * then keeps the launcher waiting until the VM ends. RunApplet receives the show step as a
 * function, and ShowAppletInFrame is the one that works in the real VM. RunAppletOrFail turns a
 * false result into a message and exit code 1. The applet is initialized, added to the frame, and
 * started only after the frame is titled, packed and shown.
 */
#include "launch/applet.h"

#include "common/messages.h"
#include "jni/JNIWrapper.h"
#include "jni/JUtils.h"
#include "launch/launch_texts.h"
#include "launch/report.h"

namespace tovik {

namespace {

// Puts the applet in the centre of the frame.
void AddToFrame(const TJavaClass& frame_class, const TJavaClass& component_class,
                const TJavaObject& frame, const TJavaObject& applet) {
  // The parameters follow Container.add(String, Component): the layout constraint first, then the
  // applet passed as a Component.
  TJavaParams params;
  params.AddString("Center");
  params.AddObject(applet, component_class);
  const TJavaMethod add(frame_class, "add", mkVirtual, jtObject, &params, &component_class);
  add.Call(&params, &frame);
}

}  // namespace

// The wrappers end here, before the VM does; the frame keeps the applet
// alive on the VM's own threads.
bool ShowAppletInFrame(const std::string& class_name, const std::function<void()>& before_show) {
  const TJavaClass applet_class("java.applet.Applet");
  const TJavaClass launched_class(class_name);
  // The check comes before any object is made, so a false result leaves nothing created.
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
  // before_show runs after the frame is built but before it appears, so a launch report printed
  // there comes before the window.
  before_show();
  set_title.Call(&title, frame.get());
  pack.Call(nullptr, frame.get());
  show.Call(nullptr, frame.get());
  start.Call(nullptr, applet.get());
  return true;
}

bool RunApplet(TJavaHost& java, const ShowAppletFunction& show_applet,
               const std::string& class_name, bool report) {
  const auto before_show = [&] {
    if (report) ReportLaunch(java, class_name);
  };
  if (!show_applet(class_name, before_show)) return false;
  // After the user is told how to close the applet, the call blocks until the VM ends, because the
  // frame keeps running on the VM's threads.
  ShowLines(AppletNotice(HasConsole()));
  java.WaitForVM();
  return true;
}

int RunAppletOrFail(TJavaHost& java, const ShowAppletFunction& show_applet,
                    const std::string& class_name, bool report) {
  if (RunApplet(java, show_applet, class_name, report)) return 0;
  // The name may arrive in slash form, and the message shows it dotted.
  ShowLines(NeitherAppletNorMain(SlashesToDots(class_name)));
  return 1;
}

}  // namespace tovik
