#!/usr/bin/env bash
# What a Windows VM is handed. Its text is in the ANSI code page (1252 here):
# a class path or a property with 'é' reaches the stand-in VM with the byte
# E9, in the JNI 1.2 option strings and in the JNI 1.1 record; a class under
# a folder with a character outside the code page by the folder's short
# (8.3) name; a property with such a character ends the run with a message
# naming it. Usage: vm_handover.sh BUILD_DIR (the x86_64 cross build).
. "$(dirname "$0")/wine_case.sh" "$1"
require javac openjdk-17-jdk winepath wine

mkdir -p "$work/jre/bin/classic" "$work/jdk11/bin" "$work/app" "$work/hello"
cp "$fakevm/java2/bin/classic/jvm.dll" "$work/jre/bin/classic/"
cp "$fakevm/java11/bin/javai.dll" "$work/jdk11/bin/"
# runtime_row KEY VALUE PATH: the runtime keys replaced by the one below
# JavaSoft whose value names the path.
runtime_row() {
  printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\%s]\n"%s"="%s"\n' "$1" "$2" \
    "$(regtext "$(win "$3")")" | registry
}
java2_row() { runtime_row 'Java Runtime Environment\1.3' RuntimeLib "$work/jre/bin/classic/jvm.dll"; }
java2_row
printf 'public class Hello { public static void main(String[] a) {} }\n' >"$work/hello/Hello.java"
javac -d "$work/hello" "$work/hello/Hello.java"

# run_class_in FOLDER [OPTION]...: runs Hello from the folder of that name,
# which it makes; the run must end quietly with exit code 0.
run_class_in() {
  mkdir -p "$work/$1"
  cp "$work/hello/Hello.class" "$work/$1/"
  run "$work/app" tovik.exe -q "${@:2}" "$(win "$work/$1/Hello.class")"
  expect_code 0
  expect_output ''
}
# The text in the code page the stand-in VM is handed.
cp1252() { printf '%s\n' "$@" | iconv -f UTF-8 -t CP1252; }

acute="café"
case_start "a class under a folder named with 'é' and a property with it: the VM gets both in code page 1252"
run_class_in "$acute" "-Dplace=$acute"
expect_record "$(cp1252 "version 0x00010002" \
  "option -Djava.class.path=$(win "$work/$acute");$(win "$work/app")" "option -Dplace=$acute" \
  "ignoreUnrecognized 1" "main Hello" "destroy")"
case_end

case_start "a property with a character outside code page 1252: the run fails, naming it"
run "$work/app" tovik.exe -q -Dplace=Жук Hello
expect_code 1
expect_output 'Unexpected Error Occurred
The Java VM cannot be given "-Dplace=Жук": the code page 1252 of this system cannot hold its characters'
case_end

# The JNI 1.1 record: its class path (here the current folder) and its
# properties in the code page as well.
runtime_row 'Java Development Kit\1.1' JavaHome "$work/jdk11"
case_start "the JNI 1.1 record with a class path and a property with 'é', in code page 1252"
run "$work/$acute" tovik.exe -q "-Dplace=$acute" Hello
expect_code 0
expect_output ''
[ "$(grep -a '^property \|^classpath ' "$record" | tr -d '\r')" = \
  "$(cp1252 "property place=$acute" "classpath $(win "$work/$acute")")" ] ||
  fail "  the record's property and class path are not those of code page 1252"
case_end
java2_row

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

# The stand-in VM made a 32-bit DLL in name: the machine field of its PE
# header, which is all the launcher reads before loading, says i386.
mkdir -p "$work/jre32/bin/classic"
dll=$work/jre32/bin/classic/jvm.dll
cp "$fakevm/java2/bin/classic/jvm.dll" "$dll"
pe=$(od -An -tu4 -j60 -N4 "$dll" | tr -d ' ')
printf '\x4c\x01' | dd of="$dll" bs=1 seek=$((pe + 4)) conv=notrunc 2>/dev/null
runtime_row 'Java Runtime Environment\1.3' RuntimeLib "$dll"
case_start "a 32-bit jvm.dll is passed over, and the message names it"
run "$work/app" tovik.exe -q Hello
expect_code 1
expect_output "MS Java runtime not found; passed over, as built for another machine: $(win "$dll") (32-bit). Use the build of the program for that machine"
case_end

summary
