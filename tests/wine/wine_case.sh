# Sourced by the Wine end-to-end suites: runs the Windows programs of the
# cross build as a user would, compares their exact output and exit code,
# and on a failure prints what the stand-in VM recorded.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/require.sh"
require wine wine iconv libc-bin

build=$(cd "$1" && pwd)
bin=$build/bin
fakevm=$build/tests/fixtures/fakevm
probe=$build/tests/fixtures/dialog_probe.exe
export WINEDEBUG=-all WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
record=$work/record.txt
export TOVIK_FAKEVM_RECORD="Z:${record//\//\\}"
# The stand-in VM makes no start-up archives, and the options that would ask
# it for one would only stand in the records.
export TOVIK_NO_ARCHIVE=1
passed=0
failed=0

# The path as a Windows program sees it (Wine's drive Z: is the host's root).
win() { printf 'Z:%s' "${1//\//\\}"; }
# A value as a .reg file writes it: backslashes doubled.
regtext() { printf '%s' "${1//\\/\\\\}"; }

# The keys below SOFTWARE where Java runtimes are registered, of the machine
# and of the user.
runtime_vendor_keys=(JavaSoft IBM 'Eclipse Adoptium' 'Eclipse Foundation' AdoptOpenJDK
  'Microsoft\JDK' 'Azul Systems' BellSoft Semeru)

# Replaces the runtime keys of the registry with the .reg lines on standard
# input (a UTF-16 file, so that any name survives), through Wine's reg.
registry() {
  {
    printf 'Windows Registry Editor Version 5.00\n\n'
    for root in HKEY_LOCAL_MACHINE HKEY_CURRENT_USER; do
      for vendor in "${runtime_vendor_keys[@]}"; do
        printf '[-%s\\SOFTWARE\\%s]\n\n' "$root" "$vendor"
      done
    done
    cat
  } | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16 >"$work/state.reg"
  wine reg import "$(win "$work/state.reg")" >/dev/null 2>&1 ||
    { echo "reg import failed" >&2; exit 1; }
}

# An Xvfb display for the message boxes, ended with the suite. Screenshots
# of the boxes are kept in BUILD_DIR/tests/wine/screenshots. Wine's desktop
# belongs to the session of its wineserver, which a program without a display
# may have started: the suite waits for that session to end, so that its
# own programs start one on this display.
start_display() {
  require Xvfb xvfb xdotool xdotool import imagemagick wineserver wine
  wineserver -w
  screenshots=$build/tests/wine/screenshots
  mkdir -p "$screenshots"
  Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb; rm -rf "$work"' EXIT
  until [ -s "$work/display" ]; do sleep 0.1; done
  export DISPLAY=:$(cat "$work/display")
  wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /d user32.MessageBoxW /f \
    >/dev/null 2>&1
}

# run_windowed NAME CAPTION DIR PROGRAM ARGS...: runs a windowed program (of
# the build, or at the host path PROGRAM) with Wine's trace of MessageBoxW;
# each box of that caption is kept as a screenshot and answered with the keys
# of $box_keys (by default Return), which must close it within 15 s. Sets
# $boxes to one "caption: text" line per box of MessageBoxW (the text as the
# trace escapes it), $box_styles to their styles (hexadecimal) and $code.
# With $read_boxes set, each box is first read by dialog_probe: $box_fields
# holds what it read from each box's text field (empty for a box without
# one). A Wine program started while a box is shown was seen to keep a
# program that then ends with an error tail from ending, so only the boxes
# that need it are read.
run_windowed() {
  local name=$1 caption=$2 dir=$3 program=$4
  shift 4
  [[ $program = /* ]] || program=$bin/$program
  (cd "$dir" && WINEDEBUG=-all,+relay exec wine "$program" "$@" </dev/null \
    >"$work/stdout" 2>"$work/relay") &
  local pid=$! shown=0 window tenths
  box_fields=()
  while kill -0 $pid 2>/dev/null; do
    window=$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -1)
    if [ -n "$window" ]; then
      shown=$((shown + 1))
      sleep 0.5  # mapped is not yet painted
      import -window root "$screenshots/$name-$shown.png"
      if [ -n "${read_boxes:-}" ]; then
        wine "$probe" "$caption" </dev/null >"$work/probe" 2>/dev/null
        box_fields+=("$(tr -d '\r' <"$work/probe")")
      fi
      # shellcheck disable=SC2086
      xdotool windowfocus --sync "$window" key ${box_keys:-Return} 2>/dev/null
      for ((tenths = 0; tenths < 150; tenths++)); do
        xdotool getwindowname "$window" >/dev/null 2>&1 || break
        sleep 0.1
      done
      if [ "$tenths" -eq 150 ]; then
        fail "  box $shown of '$caption' stayed open after ${box_keys:-Return}"
        kill $pid
      fi
    fi
    sleep 0.1
  done
  wait $pid
  code=$?
  boxes=$(sed -n 's/^.*Call user32\.MessageBoxW([0-9a-f]*,[0-9a-f]* L"\(.*\)",[0-9a-f]* L"\(.*\)",[0-9a-f]*) ret=.*$/\2: \1/p' \
    "$work/relay")
  box_styles=$(sed -n 's/^.*Call user32\.MessageBoxW(.*,\([0-9a-f]*\)) ret=.*$/\1/p' "$work/relay")
}
expect_boxes() {
  [ "$boxes" = "$1" ] || fail "  message boxes:" "$boxes" "  expected:" "$1"
}

# What a tool says when it finds no Java runtime at all, with JAVA_HOME unset.
no_runtime_message='MS Java runtime not found
Looked at JAVA_HOME (not set),
the registry keys of Java 1.1 to 1.3 below HKEY_LOCAL_MACHINE\SOFTWARE\JavaSoft and HKEY_LOCAL_MACHINE\SOFTWARE\IBM,
the registry keys below HKEY_LOCAL_MACHINE\SOFTWARE, then HKEY_CURRENT_USER\SOFTWARE: JavaSoft\JDK, JavaSoft\JRE, JavaSoft\Java Runtime Environment, Eclipse Adoptium\JDK, Eclipse Adoptium\JRE, Eclipse Foundation\JDK, Eclipse Foundation\JRE, AdoptOpenJDK\JDK, AdoptOpenJDK\JRE, Microsoft\JDK, Azul Systems\Zulu, BellSoft\Liberica, Semeru\JDK, Semeru\JRE,
javai.dll on the library search path and msjava.dll in the system directory.
Install a JDK, or set JAVA_HOME to the directory of one.'

case_name=
case_failed=0
case_start() {
  case_name=$1
  case_failed=0
  rm -f "$record"
}

# run DIR PROGRAM ARGS...: runs the program in DIR with no input; sets
# $output (line ends as Unix ones) and $code. $output is what the tool says:
# the launcher speaks on standard error, leaving standard output to the
# program it runs; the other tools speak on standard output.
run() {
  local dir=$1 program=$2
  shift 2
  (cd "$dir" && wine "$bin/$program" "$@" </dev/null >"$work/stdout" 2>"$work/stderr")
  code=$?
  spoken=$work/stdout
  [ "$program" = tovik.exe ] && spoken=$work/stderr
  output=$(tr -d '\r' <"$spoken")
}

fail() {
  [ "$case_failed" -eq 0 ] && echo "FAILED: $case_name" >&2
  case_failed=1
  printf '%s\n' "$@" >&2
}

expect_code() {
  [ "$code" -eq "$1" ] || fail "  exit code $code, expected $1"
}
expect_output() {
  [ "$output" = "$1" ] ||
    fail "  output:" "$output" "  expected:" "$1" "  standard output:" "$(cat "$work/stdout")" \
      "  standard error:" "$(cat "$work/stderr")"
}
expect_record() {
  local recorded
  recorded=$(tr -d '\r' <"$record" 2>/dev/null)
  [ "$recorded" = "$1" ] || fail "  the stand-in VM recorded:" "$recorded" "  expected:" "$1"
}

case_end() {
  if [ "$case_failed" -eq 0 ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    [ -f "$record" ] && fail "  (record)" "$(cat "$record")"
  fi
}

summary() {
  echo "$(basename "$0"): $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
