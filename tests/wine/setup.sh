#!/usr/bin/env bash
# setup.exe under Wine, answered through its message boxes on an Xvfb
# display: it copies the programs into the Windows directory and registers
# the Explorer commands of the installed runtime (the keys read back with
# Wine's reg); setup.exe -u removes both again. Usage: setup.sh BUILD_DIR
# (the x86_64 cross build).
. "$(dirname "$0")/wine_case.sh" "$1"
start_display

windows=$WINEPREFIX/drive_c/windows
# The programs, and the class loader archive that the launchers find beside them.
installed=(tovik.exe tovikw.exe tovikc.exe tovikp.exe tovik-loader.jar)
mkdir -p "$work/jre/bin/classic"
cp "$fakevm/java2/bin/classic/jvm.dll" "$work/jre/bin/classic/"
printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.3]\n"RuntimeLib"="%s"\n' \
  "$(regtext "$(win "$work/jre/bin/classic/jvm.dll")")" | registry
wine reg delete 'HKCR\.class' /f >/dev/null 2>&1
wine reg delete 'HKCR\java_class_file' /f >/dev/null 2>&1

# The default value of a key under HKEY_CLASSES_ROOT, as reg shows it;
# "(none)" when the key is missing.
classes_default() {
  if wine reg query "HKCR\\$1" /ve >"$work/reg" 2>/dev/null; then
    tr -d '\r' <"$work/reg" | sed -n 's/^    (Default)    REG_SZ    //p'
  else
    echo "(none)"
  fi
}
expect_default() {
  local value
  value=$(classes_default "$1")
  [ "$value" = "$2" ] || fail "  HKEY_CLASSES_ROOT\\$1: [$value], expected [$2]"
}
command_keys=(
  ".class=java_class_file"
  "java_class_file=java class"
  "java_class_file\\shell=launch_with_Java_2_VM"
  "java_class_file\\shell\\launch_with_Java_2_VM=launch with Java 2 VM"
  "java_class_file\\shell\\launch_with_Java_2_VM\\command=C:\\windows\\tovikw.exe \"%1\""
  "java_class_file\\shell\\open\\command=C:\\windows\\tovikw.exe \"%1\""
  "Folder\\shell\\compile_java=Recompile Java Source"
  "Folder\\shell\\compile_java\\command=tovikc.exe -p -v \"%1\""
)

case_start "setup.exe answered OK and Yes copies the programs and registers the commands"
run_windowed setup 'Tovik [Ss]etup' "$work" setup.exe
expect_code 0
expect_boxes 'Tovik setup: About to copy the Tovik files to your Windows Directory (C:\\windows) Is this OK?
Tovik setup: Would you like to set up TovikW to automatically launch java class files in the Windows Explorer?
Tovik Setup: Setup Complete. Enjoy. :-)'
for file in "${installed[@]}"; do
  cmp -s "$bin/$file" "$windows/$file" || fail "  $file was not copied"
done
for entry in "${command_keys[@]}"; do expect_default "${entry%%=*}" "${entry#*=}"; done
case_end

case_start "setup.exe -u answered OK removes the programs and the commands"
run_windowed uninstall 'Tovik [Ss]etup' "$work" setup.exe -u
expect_code 0
expect_boxes 'Tovik setup: About to remove the Tovik files from C:\\windows and the Explorer commands setup registered. Is this OK?
Tovik setup: Tovik has been removed.'
for file in "${installed[@]}"; do
  [ ! -e "$windows/$file" ] || fail "  $file is still there"
done
for entry in "${command_keys[@]}"; do expect_default "${entry%%=*}" "(none)"; done
case_end

summary
