#!/usr/bin/env bash
# What a Windows VM is handed. Its text is in the ANSI code page (1252 here):
# a class under a folder named with 'é' reaches the stand-in VM with the byte
# E9, one under a folder with a character outside the code page by the
# folder's short (8.3) name. Usage: vm_handover.sh BUILD_DIR (the x86_64
# cross build).
. "$(dirname "$0")/wine_case.sh" "$1"
require javac openjdk-17-jdk winepath wine

mkdir -p "$work/jre/bin/classic" "$work/app" "$work/hello"
cp "$fakevm/java2/bin/classic/jvm.dll" "$work/jre/bin/classic/"
printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.3]\n"RuntimeLib"="%s"\n' \
  "$(regtext "$(win "$work/jre/bin/classic/jvm.dll")")" | registry
printf 'public class Hello { public static void main(String[] a) {} }\n' >"$work/hello/Hello.java"
javac -d "$work/hello" "$work/hello/Hello.java"

# run_class_in FOLDER: runs Hello from the folder of that name, which it
# makes; the run must end quietly with exit code 0.
run_class_in() {
  mkdir -p "$work/$1"
  cp "$work/hello/Hello.class" "$work/$1/"
  run "$work/app" tovik.exe -q "$(win "$work/$1/Hello.class")"
  expect_code 0
  expect_output ''
}

acute="café"
case_start "a class under a folder named with 'é': the VM gets the class path in code page 1252"
run_class_in "$acute"
expect_record "$(printf '%s\n' "version 0x00010002" \
  "option -Djava.class.path=$(win "$work/$acute");$(win "$work/app")" "ignoreUnrecognized 1" "main Hello" "destroy" |
  iconv -f UTF-8 -t CP1252)"
case_end

outside="Жук-long-name"
case_start "a class under a folder named with 'Ж': the VM gets the folder's short name"
run_class_in "$outside"
# Every folder of the path that has no 8.3 name of its own is given by its
# short name; Wine maps the short form back to the folder.
class_root=$(sed -n 's/^option -Djava.class.path=\(.*\);.*$/\1/p' "$record")
short_name=${class_root##*\\}
[ -n "$class_root" ] && ! LC_ALL=C grep -q '[^ -~]' <<<"$class_root" &&
  [[ "$short_name" =~ ^[A-Z0-9_~-]{1,8}$ ]] &&
  [ "$(winepath -u "$class_root" 2>/dev/null)" = "$work/$outside" ] ||
  fail "  class root [$class_root] is not the short form of $(win "$work/$outside")"
case_end

summary
