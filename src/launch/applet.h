// Showing a class that has no main method but is an applet in a frame of its
// own.
#pragma once

#include <functional>
#include <string>

#include "runtime/java_host.h"

namespace tovik {

// Shows the class as an applet in a frame and starts it, calling
// before_show just before the frame appears; false, with nothing created,
// when the class is not an applet.
using ShowAppletFunction =
    std::function<bool(const std::string& class_name, const std::function<void()>& before_show)>;

// ShowAppletFunction in the process's VM: java.applet.Applet in a
// java.awt.Frame.
bool ShowAppletInFrame(const std::string& class_name, const std::function<void()>& before_show);

// False when the class is not an applet; otherwise shows it, tells the user
// how to close it, waits for the VM and returns true. With report, the
// status report comes before the frame is shown.
bool RunApplet(TJavaHost& java, const ShowAppletFunction& show_applet,
               const std::string& class_name, bool report);

// RunApplet, or, for a class that is not an applet either, two lines. The
// exit code: 0 after the applet, 1 for a class that is neither.
int RunAppletOrFail(TJavaHost& java, const ShowAppletFunction& show_applet,
                    const std::string& class_name, bool report);

}  // namespace tovik
