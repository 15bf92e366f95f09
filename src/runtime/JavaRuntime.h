// The process's Java runtime: which kind the user prefers, where it is
// installed, and its class path.
#pragma once

namespace tovik {

class TJavaRuntime {
 public:
  // The user's wishes, read when the runtime is chosen. All are false until
  // a tool's command line sets them; RequireJDK cannot be undone.
  static void SetPreferJava11(bool value);
  static void SetPreferMicrosoft(bool value);
  // True: never switch to the Hotspot VM.
  static void SetUseClassicVM(bool value);
  static void RequireJDK();

  static bool Java11First();
  static bool MicrosoftFirst();
  static bool ClassicOnly();
  static bool JDKRequired();
};

}  // namespace tovik
