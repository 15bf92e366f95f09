#!/usr/bin/env bash
# setup.exe under Wine, answered through its message boxes on an Xvfb
# display: it copies the programs into the Windows directory and registers
# the Explorer commands of the installed runtime (the keys read back with
# Wine's reg); setup.exe -u removes both again. Both run from the build, then
# from a folder of a user profile named with letters outside the ANSI code
# page. Usage: setup.sh BUILD_DIR (the x86_64 cross build).
. "$(dirname "$0")/wine_case.sh" "$1"
start_display

windows=$WINEPREFIX/drive_c/windows
# The programs, and the class loader archive that the launchers find beside them.
installed=(tovik.exe tovikw.exe tovikc.exe tovikp.exe tovik-loader.jar)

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

# install_and_remove WHERE PACKAGE JRE JRE_WINDOWS: the Java 2 runtime at JRE
# (a host path, JRE_WINDOWS as Windows names it) is registered, then
# setup.exe of the PACKAGE directory installs and setup.exe -u removes again;
# the Windows user is the one that USER names.
install_and_remove() {
  local where=$1 package=$2 jre=$3 jre_windows=$4
  mkdir -p "$jre/bin/classic"
  cp "$fakevm/java2/bin/classic/jvm.dll" "$jre/bin/classic/"
  printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.3]\n"RuntimeLib"="%s"\n' \
    "$(regtext "$jre_windows\\bin\\classic\\jvm.dll")" | registry
  wine reg delete 'HKCR\.class' /f >/dev/null 2>&1
  wine reg delete 'HKCR\java_class_file' /f >/dev/null 2>&1

  case_start "setup.exe $where answered OK and Yes copies the programs and registers the commands"
  run_windowed setup 'Tovik [Ss]etup' "$work" "$package/setup.exe"
  expect_code 0
  expect_boxes 'Tovik setup: About to copy the Tovik files to your Windows Directory (C:\\windows) Is this OK?
Tovik setup: Would you like to set up TovikW to automatically launch java class files in the Windows Explorer?
Tovik Setup: Setup Complete. Enjoy. :-)'
  for file in "${installed[@]}"; do
    cmp -s "$package/$file" "$windows/$file" || fail "  $file was not copied"
  done
  for entry in "${command_keys[@]}"; do expect_default "${entry%%=*}" "${entry#*=}"; done
  case_end

  case_start "setup.exe -u $where answered OK removes the programs and the commands"
  run_windowed uninstall 'Tovik [Ss]etup' "$work" "$package/setup.exe" -u
  expect_code 0
  expect_boxes 'Tovik setup: About to remove the Tovik files from C:\\windows and the Explorer commands setup registered. Is this OK?
Tovik setup: Tovik has been removed.'
  for file in "${installed[@]}"; do
    [ ! -e "$windows/$file" ] || fail "  $file is still there"
  done
  for entry in "${command_keys[@]}"; do expect_default "${entry%%=*}" "(none)"; done
  case_end
}

install_and_remove "of the build" "$bin" "$work/jre" "$(win "$work/jre")"

# A user whose name, and so whose profile (Wine takes it from USER), holds
# letters outside the ANSI code page: é is in code page 1252, Ж is not.
# Setup runs from a folder of that profile, and the runtime is installed there.
user='Жанна Dupré'
profile=$WINEPREFIX/drive_c/users/$user
package="$profile/Téléchargements/Tovik é Ж"
mkdir -p "$package"
cp "$bin/setup.exe" "${installed[@]/#/$bin/}" "$package/"
USER=$user install_and_remove "in a profile named with é and Ж" "$package" \
  "$profile/Java/jré Ж" "C:\\users\\$user\\Java\\jré Ж"
rm -rf "$profile"

summary
