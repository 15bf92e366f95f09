#!/usr/bin/env bash
# Whole-process start-up of the launcher against the JDK's own launcher, side
# by side in one run: a class file, an archive, an argument file, an archive
# that loads 2,000 of its classes at start (from its start-up archive, and
# without one), and source files that a first run has put in the launcher's
# cache: a hello-world against its compiled class and against
# `java Hello.java`, and a program of 20 sources against its compiled
# classes. Prints the median wall times and their ratios, then the
# median peak memory of each pair.
#   bench/launcher_vs_java.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/../scripts/require.sh"
source "$(dirname "$0")/big_app.sh"
require hyperfine hyperfine python3 python3 java openjdk-17-jdk javac openjdk-17-jdk \
  jar openjdk-17-jdk
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
tovik=$build/bin/tovik
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CACHE_HOME=$work/cache CLASSPATH= JARS_DIR=

mkdir -p "$work/classes" "$work/src" "$work/tree/app" "$work/tree/parts" "$work/tree-classes"
cat >"$work/src/Hello.java" <<'JAVA'
public class Hello {
  public static void main(String[] args) { System.out.println("Hello"); }
}
JAVA
javac -d "$work/classes" "$work/src/Hello.java"
jar --create --file "$work/hello.jar" --main-class Hello -C "$work/classes" Hello.class

printf -- '-cp %s Hello\n' "$work/classes" >"$work/hello.args"

make_big_app "$work/big" "$work/big.jar"

# 20 sources: app/Main.java and the chain parts/Part01 ... Part19 it uses.
for i in $(seq 1 19); do
  name=$(printf 'Part%02d' "$i")
  next=$([ "$i" -lt 19 ] && printf ' + Part%02d.value()' $((i + 1)) || true)
  printf 'package parts;\npublic class %s {\n  public static int value() { return %d%s; }\n}\n' \
    "$name" "$i" "$next" >"$work/tree/parts/$name.java"
done
cat >"$work/tree/app/Main.java" <<'JAVA'
package app;
import parts.Part01;
public class Main {
  public static void main(String[] args) { System.out.println(Part01.value()); }
}
JAVA
javac -d "$work/tree-classes" -sourcepath "$work/tree" "$work/tree/app/Main.java"

# The first runs fill the cache; the benchmark measures the cached runs.
[ "$("$tovik" -q "$work/big.jar")" = 2000 ]
[ "$("$tovik" -q "$work/src/Hello.java")" = Hello ]
[ "$("$tovik" -q "$work/tree/app/Main.java")" = 190 ]
[ "$(find "$work/cache" -name entry | wc -l)" -eq 2 ]

commands=(
  "tovik class" "$tovik -q $work/classes/Hello.class"
  "java -cp" "java -cp $work/classes Hello"
  "tovik jar" "$tovik -q $work/hello.jar"
  "java -jar" "java -jar $work/hello.jar"
  "tovik @file" "$tovik -q @$work/hello.args"
  "java @file" "java @$work/hello.args"
  "tovik 2000-class jar" "$tovik -q $work/big.jar"
  "tovik 2000, no archive" "$tovik -q --no-archive $work/big.jar"
  "java -jar 2000 classes" "java -jar $work/big.jar"
  "tovik Hello.java" "$tovik -q $work/src/Hello.java"
  "java Hello.java" "java $work/src/Hello.java"
  "tovik 20 sources" "$tovik -q $work/tree/app/Main.java"
  "java -cp 20 classes" "java -cp $work/tree-classes app.Main"
)
named=()
for ((i = 0; i < ${#commands[@]}; i += 2)); do named+=(-n "${commands[i]}" "${commands[i + 1]}"); done
runs=${RUNS:-20}
hyperfine --style basic --warmup 3 --runs "$runs" --export-json "$work/times.json" \
  "${named[@]}" >/dev/null

python3 - "$work/times.json" "${commands[@]}" <<'PY'
import json, os, shlex, statistics, subprocess, sys

times = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
commands = dict(zip(sys.argv[2::2], sys.argv[3::2]))
pairs = [("tovik class", "java -cp"), ("tovik jar", "java -jar"), ("tovik @file", "java @file"),
         ("tovik 2000-class jar", "java -jar 2000 classes"),
         ("tovik 2000, no archive", "java -jar 2000 classes"),
         ("tovik Hello.java", "java -cp"), ("tovik Hello.java", "java Hello.java"),
         ("tovik 20 sources", "java -cp 20 classes")]

def peak_mib(name, runs=9):
    """The median of the process's peak resident memory."""
    peaks = []
    for _ in range(runs):
        child = subprocess.Popen(shlex.split(commands[name]), stdout=subprocess.DEVNULL)
        _, _, usage = os.wait4(child.pid, 0)
        peaks.append(usage.ru_maxrss / 1024)
    return statistics.median(peaks)

print("wall time, median of the runs")
for ours, theirs in pairs:
    print(f"  {ours:20} {times[ours]*1000:7.1f} ms   {theirs:22} {times[theirs]*1000:7.1f} ms"
          f"   ratio {times[ours]/times[theirs]:.2f}")
print("peak memory, median of 9 runs")
for ours, theirs in pairs:
    a, b = peak_mib(ours), peak_mib(theirs)
    print(f"  {ours:18} {a:7.1f} MiB  {theirs:20} {b:7.1f} MiB  difference {a - b:+.1f} MiB")
PY
