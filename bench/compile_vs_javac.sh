#!/usr/bin/env bash
# Whole-process comparisons of the compile utility on a generated tree of
# 5,000 sources in 50 packages, each pair timed side by side in one run:
#   (a) nothing to do: `tovikc -nojikes tree` against a plain
#       `find tree -name '*.java' -newer STAMP` walk;
#   (b) one changed source: `tovikc -nojikes tree` against compiling every
#       source with `javac -d out`.
# Prints the medians and their ratios.
#   bench/compile_vs_javac.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
tovikc=$build/bin/tovikc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CLASSPATH= JARS_DIR=
cd "$work"

# Each class calls the class of the same number in the package before it, so
# that compiling one source reads class files of the tree.
python3 - "$work/tree" <<'PY'
import os, sys
root = sys.argv[1]
for p in range(50):
    os.makedirs(f"{root}/p{p}")
    for c in range(100):
        call = f"new p{p - 1}.C{c}().value()" if p else "0"
        with open(f"{root}/p{p}/C{c}.java", "w") as f:
            f.write(f"package p{p};\n\npublic class C{c} {{\n"
                    f"  public int value() {{ return {c} + {call}; }}\n}}\n")
PY
find tree -name '*.java' | sort >sources.txt
javac -d tree @sources.txt
touch stamp

# The timings mean something only if the runs do what they are said to do.
"$tovikc" -nojikes tree | grep -qx 'No files are out of date. (Use -f option to force recompile.)'
changed=tree/p25/C50.java
touch "$changed"
"$tovikc" -nojikes tree | grep -qx 'Compiling 1 file(s)'

runs=${RUNS:-10}
hyperfine --style basic --warmup 3 --runs "$runs" --export-json noop.json \
  -n "tovikc, nothing to do" "$tovikc -nojikes tree" \
  -n "find -newer" "find tree -name '*.java' -newer stamp" >/dev/null
hyperfine --style basic --warmup 1 --runs "${FULL_RUNS:-5}" --export-json changed.json \
  --prepare "touch $changed" \
  -n "tovikc, one changed" "$tovikc -nojikes tree" \
  -n "javac, all sources" "javac -d out @sources.txt" >/dev/null

python3 - noop.json changed.json <<'PY'
import json, sys
times = {}
for name in sys.argv[1:]:
    times.update({r["command"]: r["median"] for r in json.load(open(name))["results"]})
for ours, theirs in [("tovikc, nothing to do", "find -newer"),
                     ("tovikc, one changed", "javac, all sources")]:
    print(f"{ours:22} {times[ours]*1000:8.1f} ms   {theirs:19} {times[theirs]*1000:8.1f} ms"
          f"   ratio {times[ours]/times[theirs]:.2f}")
PY
