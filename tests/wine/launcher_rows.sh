#!/usr/bin/env bash
# The Windows launcher under Wine, against registry state written with Wine's
# reg and the stand-in VM built as jvm.dll, javai.dll and msjava.dll: which
# runtime each row of the search finds, what the VM is handed, and what the
# user sees. Usage: launcher_rows.sh BUILD_DIR (the x86_64 cross build).
. "$(dirname "$0")/wine_case.sh" "$1"

# Runtime trees of the stand-in VM, each library where its kind keeps it.
runtime() {  # runtime TREE RELATIVE_LIBRARY_PATH FAKEVM_LIBRARY
  mkdir -p "$work/$1/$(dirname "$2")"
  cp "$fakevm/$3" "$work/$1/$2"
}
jvm=java2/bin/classic/jvm.dll
javai=java11/bin/javai.dll
for tree in jre13 plugin13 jre12 plugin12 both; do runtime $tree bin/classic/jvm.dll $jvm; done
runtime both bin/hotspot/jvm.dll $jvm
runtime jdk11 bin/javai.dll $javai
runtime onpath bin/javai.dll $javai
mkdir -p "$work/app"
app=$(win "$work/app")
sysdir=$WINEPREFIX/drive_c/windows/system32

software='HKEY_LOCAL_MACHINE\SOFTWARE'
jre="$software\\JavaSoft\\Java Runtime Environment"
plugin="$software\\JavaSoft\\Java Plug-in"
jdk11key="$software\\JavaSoft\\Java Development Kit\\1.1"
key() {  # key KEY [NAME VALUE]...: one key and its values, as .reg lines
  printf '[%s]\n' "$1"
  shift
  while [ $# -ge 2 ]; do
    printf '"%s"="%s"\n' "$1" "$(regtext "$2")"
    shift 2
  done
  printf '\n'
}
classic() { win "$work/$1/bin/classic/jvm.dll"; }
java2_rows() {  # the original four Java 2 rows, each naming a tree of its own
  key "$jre\\1.3" RuntimeLib "$(classic jre13)"
  key "$plugin\\1.3" RuntimeLib "$(classic plugin13)"
  key "$jre\\1.2" RuntimeLib "$(classic jre12)"
  key "$plugin\\1.2" RuntimeLib "$(classic plugin12)"
}

banner="Tovik Java launcher version 0.53 (c) 2026 the Tovik developers, all rights reserved
Tovik runs Java programs with the runtime you have - https://quendle.com/tovik
"
# What "tovik Hello" shows, with no Hello.class in the directory, up to the
# status report naming VM, HOME and CLASS_PATH (by default the directory).
launched() {
  printf '%s\nCould not find file Hello.class\nwill attempt to launch class Hello\n\n' "$banner"
  printf 'launching class Hello\nusing the %s in: %s\nwith classpath: %s\n' "$1" "$2" "${3:-$app}"
}
java2_record="version 0x00010002
option -Djava.class.path=$app
ignoreUnrecognized 1
main Hello
destroy"

# Each Java 2 row in order: with the rows from N on installed, row N wins.
trees=(jre13 plugin13 jre12 plugin12)
for first in 0 1 2 3; do
  java2_rows | awk -v skip=$((3 * first)) 'NR > skip' | registry
  case_start "Java 2 row $((first + 1)) of 4 is taken before the rows after it"
  run "$work/app" tovik.exe Hello
  expect_code 0
  expect_output "$(launched "Sun java 1.2 Classic VM" "$(win "$work/${trees[first]}")")"
  expect_record "$java2_record"
  case_end
done

# An empty RuntimeLib: the classic VM below JavaHome; the Hotspot VM beside
# the classic one is chosen unless -classic, and -hotspot undoes -classic.
key "$jre\\1.3" RuntimeLib "" JavaHome "$(win "$work/both")" | registry
for options in "" "-classic" "-classic -hotspot"; do
  vm="1.2 Hotspot VM"
  [ "$options" = "-classic" ] && vm="1.2 Classic VM"
  case_start "an empty RuntimeLib and JavaHome with both VMs, options '$options': the $vm"
  # shellcheck disable=SC2086
  run "$work/app" tovik.exe $options Hello
  expect_code 0
  expect_output "$(launched "Sun java $vm" "$(win "$work/both")")"
  case_end
done

# Java 1.1 rows read through Home and through java_home; javai.dll on the
# library search path (here the current directory) wins over every key.
for value in Home java_home; do
  key "$jdk11key" "$value" "$(win "$work/jdk11")\\" | registry
  case_start "a Java 1.1 row with $value"
  run "$work/app" tovik.exe Hello
  expect_code 0
  expect_output "$(launched "Sun java 1.1 VM" "$(win "$work/jdk11")")"
  case_end
done
case_start "javai.dll on the search path wins over the Java 1.1 rows"
run "$work/onpath/bin" tovik.exe Hello
expect_code 0
expect_output "$(launched "Sun java 1.1 VM" "$(win "$work/onpath")" "$(win "$work/onpath/bin")")"
case_end

# The Java of today's Windows after the original rows: the newest version below
# JavaSoft\JDK, its server VM, named by its release file; a modular runtime
# (lib\modules) adds no archives of its lib directory.
for version in 11.0.2 17.0.9; do
  runtime "jdk$version" bin/server/jvm.dll $jvm
  mkdir -p "$work/jdk$version/lib"
  touch "$work/jdk$version/lib/modules" "$work/jdk$version/lib/jrt-fs.jar"
  printf 'IMPLEMENTOR="Eclipse Adoptium"\nJAVA_VERSION="%s"\n' $version >"$work/jdk$version/release"
done
{
  key "$software\\JavaSoft\\JDK\\11.0.2" JavaHome "$(win "$work/jdk11.0.2")"
  key "$software\\JavaSoft\\JDK\\17.0.9" JavaHome "$(win "$work/jdk17.0.9")"
} | registry
case_start "the newest JavaSoft\\JDK version, named by its release file"
run "$work/app" tovik.exe Hello
expect_code 0
expect_output "$(launched "Eclipse Adoptium java 17.0.9 VM" "$(win "$work/jdk17.0.9")")"
expect_record "version 0x00010002
option -Djava.class.path=$app
option -Dsun.java.command=Hello
option -Dsun.java.launcher=SUN_STANDARD
option exit
ignoreUnrecognized 0
main Hello
destroy"
case_end

# Today's other vendor keys, each alone in the registry: the home it names
# runs, below HKEY_LOCAL_MACHINE and, for an installation made for one user,
# below HKEY_CURRENT_USER.
vendor_home() {  # vendor_home TREE VM_DIRECTORY IMPLEMENTOR VERSION
  runtime "$1" "bin/$2/jvm.dll" $jvm
  printf 'IMPLEMENTOR="%s"\nJAVA_VERSION="%s"\n' "$3" "$4" >"$work/$1/release"
}
while IFS='|' read -r root subkey value tree vm implementor version; do
  vendor_home "$tree" "$vm" "$implementor" "$version"
  key "$root\\SOFTWARE\\$subkey" "$value" "$(win "$work/$tree")" | registry
  case_start "a runtime registered at $root\\SOFTWARE\\$subkey"
  run "$work/app" tovik.exe Hello
  expect_code 0
  expect_output "$(launched "$implementor java $version VM" "$(win "$work/$tree")")"
  case_end
done <<'ROWS'
HKEY_LOCAL_MACHINE|BellSoft\Liberica\jdk-21|InstallationPath|liberica|server|BellSoft|21.0.1
HKEY_LOCAL_MACHINE|Semeru\JDK\17.0.9.9\openj9\MSI|Path|semeru|j9vm|IBM Corporation|17.0.9
HKEY_LOCAL_MACHINE|Semeru\JRE\11.0.21.9\openj9\MSI|Path|semeru-jre|j9vm|IBM Corporation|11.0.21
HKEY_LOCAL_MACHINE|AdoptOpenJDK\JDK\16.0.2.7\hotspot\MSI|Path|adoptopenjdk|server|AdoptOpenJDK|16.0.2
HKEY_LOCAL_MACHINE|AdoptOpenJDK\JRE\11.0.11.9\hotspot\MSI|Path|adoptopenjdk-jre|server|AdoptOpenJDK|11.0.11
HKEY_LOCAL_MACHINE|Eclipse Foundation\JDK\17.0.1.12\hotspot\MSI|Path|foundation|server|Eclipse Adoptium|17.0.1
HKEY_LOCAL_MACHINE|Eclipse Foundation\JRE\17.0.1.12\hotspot\MSI|Path|foundation-jre|server|Eclipse Adoptium|17.0.1
HKEY_CURRENT_USER|JavaSoft\JDK\21|JavaHome|user-jdk|server|Oracle Corporation|21.0.1
HKEY_CURRENT_USER|Eclipse Adoptium\JDK\21.0.1.12\hotspot\MSI|Path|user-temurin|server|Eclipse Adoptium|21.0.1
HKEY_CURRENT_USER|Eclipse Foundation\JDK\17.0.1.12\hotspot\MSI|Path|user-foundation|server|Eclipse Adoptium|17.0.1
HKEY_CURRENT_USER|AdoptOpenJDK\JDK\11.0.11.9\hotspot\MSI|Path|user-adoptopenjdk|server|AdoptOpenJDK|11.0.11
HKEY_CURRENT_USER|Microsoft\JDK\17.0.9.8\hotspot\MSI|Path|user-microsoft|server|Microsoft|17.0.9
HKEY_CURRENT_USER|Azul Systems\Zulu\zulu-17|InstallationPath|user-zulu|server|Azul Systems, Inc.|17.0.9
HKEY_CURRENT_USER|BellSoft\Liberica\jdk-17|InstallationPath|user-liberica|server|BellSoft|17.0.9
HKEY_CURRENT_USER|Semeru\JDK\21.0.1.12\openj9\MSI|Path|user-semeru|j9vm|IBM Corporation|21.0.1
ROWS

# The machine's keys before the user's, however new the user's runtime; the
# newest version first among the user's.
{
  key "$software\\BellSoft\\Liberica\\jdk-21" InstallationPath "$(win "$work/liberica")"
  key "HKEY_CURRENT_USER\\SOFTWARE\\JavaSoft\\JDK\\21" JavaHome "$(win "$work/user-jdk")"
} | registry
case_start "a runtime of the machine before a newer one of the user"
run "$work/app" tovik.exe Hello
expect_code 0
expect_output "$(launched "BellSoft java 21.0.1 VM" "$(win "$work/liberica")")"
case_end
{
  key "HKEY_CURRENT_USER\\SOFTWARE\\Semeru\\JDK\\21.0.1.12\\openj9\\MSI" Path "$(win "$work/user-semeru")"
  key "HKEY_CURRENT_USER\\SOFTWARE\\Semeru\\JDK\\11.0.21.9\\openj9\\MSI" Path "$(win "$work/semeru-jre")"
} | registry
case_start "the user's newest version first"
run "$work/app" tovik.exe Hello
expect_code 0
expect_output "$(launched "IBM Corporation java 21.0.1 VM" "$(win "$work/user-semeru")")"
case_end

# The JNI 1.1 record and the exit hook: System.exit(3) ends the process
# through the launcher's exit, with its pause prompt.
key "$jdk11key" JavaHome "$(win "$work/jdk11")" | registry
case_start "the JNI 1.1 record as the stand-in receives it, and System.exit through the hook"
TOVIK_FAKEVM_EXIT=3 run "$work/app" tovik.exe -q -p -verbose -ms8m -mx64m -Dfoo=Bar -noclassgc Hello a
expect_code 3
expect_output "Press Enter to Continue..."
expect_record "version 0x00010001
property foo=Bar
checkSource 0
nativeStackSize 131072
javaStackSize 409600
minHeapSize 8388608
maxHeapSize 67108864
verifyMode 1
enableClassGC 0
enableVerboseGC 0
disableAsyncGC 0
verbose 1
debugging 0
debugPort 5005
classpath $app
vfprintf default
exit replaced
abort default
main Hello
arg [a]
exit 3"
case_end

{ java2_rows; key "$jdk11key" JavaHome "$(win "$work/jdk11")"; } | registry
case_start "the JNI 1.2 option strings as the stand-in receives them"
run "$work/app" tovik.exe -q -verbose -ms8m -mx64m -Dfoo=Bar -noclassgc -nojit Hello
expect_code 0
expect_output ''
expect_record "version 0x00010002
option -Djava.class.path=$app
option -Dfoo=Bar
option -Djava.compiler=
option -verbose
option -Xms8388608
option -Xmx67108864
option -Xnoclassgc
ignoreUnrecognized 1
main Hello
destroy"
case_end

# The Microsoft VM from the system directory, and the preference flags with
# every kind installed.
cp "$fakevm/microsoft/msjava.dll" "$sysdir/msjava.dll"
for flags in "-1:Sun java 1.1 VM:$work/jdk11" "-m:Sun java 1.1 VM:$work/jdk11" \
             "-2:Sun java 1.2 Classic VM:$work/jre13" "-m -2:Sun java 1.2 Classic VM:$work/jre13"; do
  IFS=: read -r option vm home <<<"$flags"
  case_start "option '$option' with every kind installed: the $vm"
  # shellcheck disable=SC2086
  run "$work/app" tovik.exe $option Hello
  expect_code 0
  expect_output "$(launched "$vm" "$(win "$home")")"
  case_end
done
registry </dev/null
# The Microsoft VM is never destroyed: the program ends by System.exit.
case_start "-m with only the Microsoft VM: msjava.dll from the system directory"
TOVIK_FAKEVM_EXIT=0 run "$work/app" tovik.exe -m Hello
expect_code 0
expect_output "$(launched "Microsoft java 1.1 VM" 'C:\windows\system32')"
case_end
rm -f "$sysdir/msjava.dll"

case_start "no runtime at all: where the search looked, and what to do"
JAVA_HOME= run "$work/app" tovik.exe -q Hello
expect_code 1
expect_output "$no_runtime_message"
case_end

case_start "no arguments: the usage text"
run "$work/app" tovik.exe
expect_code 0
[[ "$output" == "${banner}Usage: Tovik [-options] Classfile [arguments]"$'\n'* ]] &&
  grep -qx -- '  -q, -quiet          disable Tovik status info' <<<"$output" ||
  fail "  output:" "$output"
case_end

summary
