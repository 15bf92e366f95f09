// The installer. It speaks only through message boxes.
#include "common/exit.h"
#include "platform/dialog.h"
#include "platform/process.h"
#include "setup/setup_texts.h"
#include "setup/install.h"

int main(int argc, char** argv) {
  tovik::IgnoreBrokenPipes();
  tovik::SetProgramArguments(argc, argv);
  const auto& arguments = tovik::ProgramArguments();
  // The second callable turns an escaping Exception into an error message box and the failure exit
  // code.
  tovik::RunGuarded(
      [&] {
        // The program name is dropped, so SetupMain sees only the options, such as -u.
        return tovik::TExitStatus{.code =
                                      tovik::SetupMain({arguments.begin() + 1, arguments.end()})};
      },
      [](const tovik::Exception& error) {
        tovik::ShowMessageBox(tovik::kSetupErrorCaption, error.Message());
        return tovik::TExitStatus{.code = tovik::kFailureExitCode};
      });
}
