// Showing a class that has no main method but is an applet in a frame of its
// own.
#pragma once

#include <string>

namespace tovik {

// False when the class is not an applet; otherwise shows it in a frame,
// tells the user how to close it, waits for the VM and returns true. With
// report, the status report comes before the frame is shown.
bool RunApplet(const std::string& class_name, bool report);

// RunApplet, or, for a class that is not an applet either, two lines and the
// end of the process with code 1.
void RunAppletOrFail(const std::string& class_name, bool report);

}  // namespace tovik
