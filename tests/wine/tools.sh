#!/usr/bin/env bash
# The windowed launcher's message boxes and its usage box on an Xvfb
# display, the compile utility through jikes.dll and through the JDK route,
# the JPython launcher finding its root on drive C:, and an archive target
# with lib\, each under Wine. Usage: tools.sh BUILD_DIR (the x86_64 cross build).
. "$(dirname "$0")/wine_case.sh" "$1"
require javac openjdk-17-jdk zip zip

start_display

jvm="$fakevm/java2/bin/classic/jvm.dll"
java2() {  # the registry with one Java 2 row, whose home is TREE
  mkdir -p "$work/$1/bin/classic" "$work/$1/lib"
  cp "$jvm" "$work/$1/bin/classic/jvm.dll"
  printf '[HKEY_LOCAL_MACHINE\\SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.3]\n"RuntimeLib"="%s"\n' \
    "$(regtext "$(win "$work/$1/bin/classic/jvm.dll")")" | registry
}

mkdir -p "$work/app"
registry </dev/null
case_start "tovikw with no runtime: one message box, exit code 1"
JAVA_HOME= run_windowed no-runtime 'Tovik Java Launcher' "$work/app" tovikw.exe Hello
expect_code 1
# The trace cuts a long text short: one box of the caption, whose text
# begins with these lines.
[ "$(grep -c 'Call user32\.MessageBoxW(' "$work/relay")" -eq 1 ] &&
  grep -qF 'L"\r\nMS Java runtime not found\r\nLooked at JAVA_HOME (not set),\r\nthe registry keys of Java 1.1' "$work/relay" &&
  grep -qF 'L"Tovik Java Launcher"' "$work/relay" ||
  fail "  message boxes:" "$(grep 'MessageBoxW(' "$work/relay")"
case_end

# The usage in its own box, whose text field shows it in fixed columns so
# that they line up: the same lines that tovik.exe writes, and no MessageBox.
case_start "tovikw with no arguments: the usage in a box of fixed columns, closed by Return"
run "$work/app" tovik.exe
usage=$output
read_boxes=1 run_windowed usage 'Tovik Java Launcher' "$work/app" tovikw.exe
expect_code 0
[[ $usage == *$'\n''Usage: Tovik [-options] Classfile [arguments]'$'\n'* ]] ||
  fail "  tovik.exe's usage:" "$usage"
[ "${#box_fields[@]}" -eq 1 ] && [ "${box_fields[0]}" = "columns: fixed
fits: yes

$usage" ] || fail "  the boxes' text fields:" "${box_fields[@]}" "  expected one of:" "columns: fixed
fits: yes

$usage"
[ -z "$boxes" ] || fail "  message boxes:" "$boxes"
case_end

# A fixed-width box with each set of buttons: Return presses the first,
# Tab moves to the second; Escape cancels where there is a Cancel, closes a
# box with only OK as OK, and leaves a Yes/No box open.
while IFS='|' read -r buttons keys chosen; do
  case_start "a fixed-width box with '$buttons', answered with '$keys': $chosen"
  read_boxes=1 box_keys=$keys run_windowed "fixed-$buttons" 'Fixed Box' "$work/app" \
    "$build/tests/fixtures/show_fixed_width_box.exe" "$buttons"
  expect_code 0
  [ "$(tr -d '\r' <"$work/stdout")" = "$chosen" ] ||
    fail "  chosen: $(cat "$work/stdout")" "  expected: $chosen"
  [ "${box_fields[*]}" = "columns: fixed
fits: yes
a  b
ccc d
e" ] || fail "  the boxes' text fields:" "${box_fields[@]}"
  case_end
done <<'ROWS'
ok|Return|ok
ok|Escape|ok
okcancel|Return|ok
okcancel|Escape|cancel
okcancel|Tab Return|cancel
yesno|Return|yes
yesno|Escape Return|yes
yesno|Tab Return|no
ROWS

# The compile utility and the JPython launcher say the same, after tovikc's
# banner.
mkdir -p "$work/none/src"
printf 'public class A {}\n' >"$work/none/src/A.java"
printf "print 'hello'\n" >"$work/none/hello.py"
for tool in "tovikc.exe src" "tovikp.exe -q hello.py"; do
  case_start "${tool%% *} with no runtime: where it looked, and what to do"
  # shellcheck disable=SC2086
  JAVA_HOME= run "$work/none" $tool
  expect_code 1
  [[ $output == *"$no_runtime_message" ]] || fail "  output:" "$output" "  expected at its end:" "$no_runtime_message"
  case_end
done

java2 jre
# An archive target: its manifest names the class, and the archives in lib\
# beside it join the class path.
mkdir -p "$work/hello/src" "$work/archive/lib" "$work/archive/META-INF"
printf 'public class Hello { public static void main(String[] a) {} }\n' >"$work/hello/src/Hello.java"
javac -d "$work/archive" "$work/hello/src/Hello.java"
printf 'Manifest-Version: 1.0\nMain-Class: Hello\n' >"$work/archive/META-INF/MANIFEST.MF"
(cd "$work/archive" && zip -q app.jar META-INF/MANIFEST.MF Hello.class && zip -q lib/extra.jar Hello.class)
case_start "an archive target with lib\\: the archive and lib\\extra.jar first on the class path"
run "$work/app" tovik.exe -q "$(win "$work/archive/app.jar")"
expect_code 0
expect_output ''
expect_record "version 0x00010002
option -Djava.class.path=$(win "$work/archive/app.jar");$(win "$work/archive/lib/extra.jar");$(win "$work/app")
ignoreUnrecognized 1
main Hello
destroy"
case_end

# The compile utility: through jikes.dll when the library search finds it
# (here in the current directory), else through the JDK's compiler class in
# the VM.
mkdir -p "$work/compile/src"
printf 'public class A {}\n' >"$work/compile/src/A.java"
tovikc_banner="TovikC Java compilation utility, version 0.53
Copyright (c) 1998-2001 the Tovik developers, all rights reserved
Suggestions and feedback are welcome at tovik@quendle.com

Compiling 1 file(s)"
cp "$build/tests/fixtures/fake_jikes/engine/jikes.dll" "$work/compile/"
case_start "tovikc compiles through jikes.dll"
TOVIK_FAKEJIKES_RECORD=$(win "$work/jikes.txt") run "$work/compile" tovikc.exe src
expect_code 0
expect_output "$tovikc_banner
The Jikes compilation engine is (c) 1997-2001 International Business Machines Corp.
For more information about Jikes, please visit the following URL:
https://jikes.sourceforge.net/
fake jikes compiled 3 argument(s)"
[ "$(tr -d '\r' <"$work/jikes.txt")" = "argc 4
$(win "$bin/tovikc.exe")
-classpath
$(win "$work/compile/src");$(win "$work/compile")
$(win "$work/compile/src/A.java")
(end)" ] || fail "  jikes.dll was given:" "$(cat "$work/jikes.txt")"
case_end
rm "$work/compile/jikes.dll"
case_start "tovikc without jikes.dll runs the JDK's compiler class in the VM"
run "$work/compile" tovikc.exe src
expect_code 0
expect_output "$tovikc_banner"
expect_record "version 0x00010002
option -Djava.class.path=$(win "$work/compile/src");$(win "$work/compile")
option -Xms16777216
option -Xmx33554432
ignoreUnrecognized 1
main sun/tools/javac/Main
arg [$(win "$work/compile/src/A.java")]
destroy"
case_end

# The JPython launcher finds an installation named jpython* at the root of
# drive C: when JPYTHON_HOME is not set.
jpython_home=$WINEPREFIX/drive_c/jpython-1.1
mkdir -p "$jpython_home" "$work/scripts"
touch "$jpython_home/jpython.jar"
printf "print 'hello'\n" >"$work/scripts/hello.py"
case_start "tovikp finds C:\\jpython-1.1 and runs the script"
JPYTHON_HOME= run "$work/scripts" tovikp.exe -q hello a
expect_code 0
expect_output ''
expect_record "version 0x00010002
option -Djava.class.path=C:\\jpython-1.1\\jpython.jar;$(win "$work/scripts")
option -Dpython.home=C:\\jpython-1.1
option -Dinstall.root=C:\\jpython-1.1
ignoreUnrecognized 1
main org/python/util/jpython
arg [hello.py]
arg [a]
destroy"
case_end
rm -rf "$jpython_home"

(cd "$work/archive" && zip -q other.jar META-INF/MANIFEST.MF)
case_start "tovikw on an archive without the class: two lines in one box, exit code 1"
run_windowed no-class 'Tovik Java Launcher' "$work/app" tovikw.exe "$(win "$work/archive/other.jar")"
expect_code 1
expect_boxes "Tovik Java Launcher: \\r\\nCannot find any class named other\\r\\nin archive file: $(regtext "$(win "$work/archive/other.jar")")"
case_end

summary
