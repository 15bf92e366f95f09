#!/usr/bin/env bash
# Whole-process comparisons of the compile utility on a generated tree of
# 5,000 sources in 50 packages, each pair timed side by side in one run:
#   (a) nothing to do: `tovikc -nojikes tree` against a plain
#       `find tree -name '*.java' -newer STAMP` walk; with BASE_TOVIKC set to
#       another build's tovikc, also against that build, the two run in turn
#       so that a busy machine slows both alike, compared by wall time and by
#       the CPU time (user and system) each run took;
#   (b) a body-only change of one source: `tovikc -nojikes tree` against
#       compiling every source with `javac -d out`;
#   (c) an API change of a class that 50 others use: `tovikc -nojikes tree`,
#       which compiles the class and then its 50 dependents, against the
#       same full javac.
# Prints the medians and their ratios.
#   bench/compile_vs_javac.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/../scripts/require.sh"
require hyperfine hyperfine python3 python3 javac openjdk-17-jdk
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
tovikc=$build/bin/tovikc
base=${BASE_TOVIKC:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CLASSPATH= JARS_DIR=
cd "$work"

# Each class calls the class of the same number in the package before it, so
# that compiling one source reads class files of the tree; in p26 the classes
# C0 to C48 call p25.C50 instead, which C50 of p26 calls too: 50 dependents.
python3 - "$work/tree" <<'PY'
import os, sys
root = sys.argv[1]
for p in range(50):
    os.makedirs(f"{root}/p{p}")
    for c in range(100):
        callee = 50 if p == 26 and c < 49 else c
        call = f"new p{p - 1}.C{callee}().value()" if p else "0"
        with open(f"{root}/p{p}/C{c}.java", "w") as f:
            f.write(f"package p{p};\n\npublic class C{c} {{\n"
                    f"  public int value() {{ return {c} + {call}; }}\n}}\n")
PY
find tree -name '*.java' | sort >sources.txt
# The first run compiles everything and writes the build record.
"$tovikc" -nojikes tree >/dev/null
touch stamp

# Two versions of a source, written in turn before each timed run: one
# differs from the other in a method body only, the other in its API.
body=tree/p10/C10.java
api=tree/p25/C50.java
cat >toggle.sh <<'SH'
#!/bin/sh
# toggle.sh FILE KIND: rewrites FILE as the other of its two versions.
file=$1 kind=$2 class=$(basename "$1" .java) package=$(basename "$(dirname "$1")")
if [ -e "$file.odd" ]; then rm "$file.odd"; n=1; else touch "$file.odd"; n=2; fi
if [ "$kind" = body ]; then
  member="  public int value() { return $n; }"
else
  member="  public int value() { return 50; }
  public int extra$n() { return $n; }"
fi
printf 'package %s;\n\npublic class %s {\n%s\n}\n' "$package" "$class" "$member" >"$file"
SH
chmod +x toggle.sh

# The timings mean something only if the runs do what they are said to do.
"$tovikc" -nojikes tree | grep -qx 'No files are out of date. (Use -f option to force recompile.)'
./toggle.sh "$body" body
out=$("$tovikc" -nojikes tree)
grep -qx 'Compiling 1 file(s)' <<<"$out" && ! grep -q dependent <<<"$out"
./toggle.sh "$api" api
out=$("$tovikc" -nojikes tree)
grep -qx 'Compiling 1 file(s)' <<<"$out" && grep -qx 'Compiling 50 dependent file(s)' <<<"$out"
"$tovikc" -nojikes tree | grep -qx 'No files are out of date. (Use -f option to force recompile.)'

runs=${RUNS:-10}
hyperfine --style basic --warmup 3 --runs "$runs" --export-json noop.json \
  -n "tovikc, nothing to do" "$tovikc -nojikes tree" \
  -n "find -newer" "find tree -name '*.java' -newer stamp" >/dev/null
if [ -n "$base" ]; then
  "$base" -nojikes tree | grep -qx 'No files are out of date. (Use -f option to force recompile.)'
  python3 - "$tovikc" "$base" "$runs" >base.json <<'PY'
import json, os, statistics, sys, time
ours, base, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
wall, cpu = {ours: [], base: []}, {ours: [], base: []}
null = os.open(os.devnull, os.O_WRONLY)

def run(program):
    start = time.perf_counter()
    pid = os.posix_spawn(program, [program, "-nojikes", "tree"], os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, null, 1)])
    _, status, usage = os.wait4(pid, 0)
    assert os.waitstatus_to_exitcode(status) == 0, program
    wall[program].append(time.perf_counter() - start)
    cpu[program].append(usage.ru_utime + usage.ru_stime)

for i in range(2 * runs):
    for program in ((ours, base) if i % 2 == 0 else (base, ours)):
        run(program)
print(json.dumps({"results": [
    {"command": "tovikc, nothing to do, in turn", "median": statistics.median(wall[ours])},
    {"command": "base tovikc, nothing to do", "median": statistics.median(wall[base])},
    {"command": "tovikc, nothing to do, CPU", "median": statistics.median(cpu[ours])},
    {"command": "base tovikc, CPU", "median": statistics.median(cpu[base])}]}))
PY
fi
hyperfine --style basic --warmup 1 --runs "${FULL_RUNS:-5}" --export-json changed.json \
  -n "tovikc, body changed" --prepare "./toggle.sh $body body" "$tovikc -nojikes tree" \
  -n "tovikc, API changed" --prepare "./toggle.sh $api api" "$tovikc -nojikes tree" \
  -n "javac, all sources" --prepare "true" "javac -d out @sources.txt" >/dev/null

python3 - noop.json changed.json ${base:+base.json} <<'PY'
import json, sys
times = {}
for name in sys.argv[1:]:
    times.update({r["command"]: r["median"] for r in json.load(open(name))["results"]})
pairs = [("tovikc, nothing to do", "find -newer"),
         ("tovikc, nothing to do, in turn", "base tovikc, nothing to do"),
         ("tovikc, nothing to do, CPU", "base tovikc, CPU"),
         ("tovikc, body changed", "javac, all sources"),
         ("tovikc, API changed", "javac, all sources")]
for ours, theirs in pairs:
    if ours in times and theirs in times:
        print(f"{ours:30} {times[ours]*1000:8.1f} ms   {theirs:26} {times[theirs]*1000:8.1f} ms"
              f"   ratio {times[ours]/times[theirs]:.2f}")
PY
